// The display-format dialog under the offscreen platform: its captions and lists, which editors a
// category and type enable, and the format word OK gives back.
#include "viewer/format_dialog.h"

#include "platform/codepage.h"
#include "report/engine.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Opens the format dialog on a format word and a pattern, works its lists and editors as a user
// would, and checks both what it shows and the word OK gives back. Open stores the word and
// pattern in the dialog before showing it, and Ok clicks the button and returns the word; one
// dialog object is reopened for several words in a row. Click stands for a mouse click on a list
// row, and Items reads a list's texts for comparison.
QStringList Items(const QListWidget& list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.item(i)->text();
    return items;
}

void Click(QListWidget& list, int row)
{
    list.setCurrentRow(row);
    // Setting the current row does not emit itemClicked, so the signal is sent by hand, as a mouse
    // click would after the row changes.
    emit list.itemClicked(list.item(row));
}

class FormatDialog : public ::testing::Test {
protected:
    // Shows the dialog for the word and pattern, as a designer would.
    void Open(std::int32_t word, const std::string& pattern = {})
    {
        dialog.FormatCode = word;
        dialog.FormatText = pattern;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    std::int32_t Ok()
    {
        dialog.Button1->click();
        EXPECT_EQ(dialog.result(), TfrFmtForm::kOkResult);
        return dialog.FormatCode;
    }

    TfrGlobals engine;
    TfrFmtForm dialog;
};

} // namespace

TEST_F(FormatDialog, CaptionsListsAndEditors)
{
    // The bytes of the word, from the top, are category 1, type 1, 2 decimals and the separator,
    // 0x2C being the comma; the rows and editors checked below show each of them.
    Open(0x0101022C);
    EXPECT_EQ(dialog.size(), QSize(276, 217));
    EXPECT_EQ(dialog.windowTitle(), QString()) << "the caption's text is not in the string table";
    EXPECT_EQ(dialog.Label1->text(), QString());
    EXPECT_EQ(dialog.Button1->text(), QString::fromUtf8("ОК"));
    EXPECT_EQ(dialog.Button2->text(), QString::fromUtf8("Отмена"));
    EXPECT_TRUE(dialog.Button1->isDefault());
    EXPECT_EQ(Items(*dialog.CatLB), QString::fromUtf8("Текст|Число|Дата|Время|Логическая").split('|'));
    EXPECT_EQ(dialog.CatLB->currentRow(), 1);
    EXPECT_EQ(Items(*dialog.TypeLB), QString::fromUtf8("1234,5|1234,50|1 234,5|1 234,50|Другой").split('|'));
    EXPECT_EQ(dialog.TypeLB->currentRow(), 1);
    EXPECT_TRUE(dialog.DecEdit->isEnabled());
    EXPECT_EQ(dialog.DecEdit->text(), "2");
    EXPECT_EQ(dialog.SplEdit->text(), ",");
    EXPECT_FALSE(dialog.FormatEdit->isEnabled());

    Click(*dialog.CatLB, 0);
    EXPECT_EQ(Items(*dialog.TypeLB), QStringList{QString::fromUtf8("[Нет]")}) << "only the types with a text";
    EXPECT_FALSE(dialog.DecEdit->isEnabled());
    EXPECT_EQ(dialog.DecEdit->text(), QString());
    Click(*dialog.CatLB, 4);
    EXPECT_EQ(Items(*dialog.TypeLB), QString::fromUtf8("0;1|Нет;Да|_;x|False;True|Другой").split('|'));
    EXPECT_EQ(dialog.TypeLB->currentRow(), 0);
    dialog.reject();
}

TEST_F(FormatDialog, OkGivesTheWordOfTheChoice)
{
    Open(0x0101022C);
    dialog.SplEdit->clear();
    dialog.DecEdit->setText("3");
    EXPECT_EQ(Ok(), 0x0101032C) << "an emptied separator becomes \",\"";

    Open(0x0101022E);
    dialog.DecEdit->setText("300");
    EXPECT_EQ(Ok(), 0x0101FF2E) << "decimals are clamped to their 8 bits";

    // Category 1 with the custom type 4, no decimals and separator 0. The result below is category
    // 2, type 4 and 0x2C: a zero separator comes back as the comma.
    Open(0x01040000, "old");
    // The category goes first, since choosing one refills the type list.
    Click(*dialog.CatLB, 2);
    Click(*dialog.TypeLB, 4);
    EXPECT_TRUE(dialog.FormatEdit->isEnabled());
    EXPECT_EQ(dialog.FormatEdit->text(), "old");
    dialog.FormatEdit->setText("dd.mm.yyyy");
    EXPECT_EQ(Ok(), 0x0204002C);
    EXPECT_EQ(dialog.FormatText, "dd.mm.yyyy");

    Open(0x03020000, "kept");
    Click(*dialog.TypeLB, 3);
    EXPECT_EQ(Ok(), 0x0303002C);
    EXPECT_EQ(dialog.FormatText, "kept") << "the pattern changes only with a custom type";

    Open(0x0101022C);
    Click(*dialog.CatLB, 3);
    dialog.Button2->click();
    EXPECT_EQ(dialog.result(), TfrFmtForm::kCancelResult);
    EXPECT_EQ(dialog.FormatCode, 0x0101022C) << "Cancel changes nothing";
}
