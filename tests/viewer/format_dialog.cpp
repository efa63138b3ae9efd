// The display-format dialog under the offscreen platform: its captions and lists, which editors a
// category and type enable, and the format word OK gives back.
#include "viewer/format_dialog.h"

#include "platform/codepage.h"
#include "report/engine.h"
#include "tests/viewer/named_part.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using preview_fixture::Named;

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
        Named<QPushButton>(&dialog, "Button1")->click();
        EXPECT_EQ(dialog.result(), TfrFmtForm::kOkResult);
        return dialog.FormatCode;
    }

    // The dialog's controls by their form names.
    QListWidget& Categories() { return *Named<QListWidget>(&dialog, "CatLB"); }
    QListWidget& Types() { return *Named<QListWidget>(&dialog, "TypeLB"); }
    QLineEdit& Decimals() { return *Named<QLineEdit>(&dialog, "DecEdit"); }
    QLineEdit& Separator() { return *Named<QLineEdit>(&dialog, "SplEdit"); }
    QLineEdit& Pattern() { return *Named<QLineEdit>(&dialog, "FormatEdit"); }

    TfrGlobals engine;
    TfrFmtForm dialog;
};

} // namespace

TEST_F(FormatDialog, CaptionsListsAndEditors)
{
    Open(0x0101022C);
    EXPECT_EQ(dialog.size(), QSize(276, 217));
    EXPECT_EQ(dialog.windowTitle(), QString()) << "the caption's text is not in the string table";
    EXPECT_EQ(Named<QLabel>(&dialog, "Label1")->text(), QString());
    EXPECT_EQ(Named<QPushButton>(&dialog, "Button1")->text(), QString::fromUtf8("ОК"));
    EXPECT_EQ(Named<QPushButton>(&dialog, "Button2")->text(), QString::fromUtf8("Отмена"));
    EXPECT_TRUE(Named<QPushButton>(&dialog, "Button1")->isDefault());
    EXPECT_EQ(Items(Categories()), QString::fromUtf8("Текст|Число|Дата|Время|Логическая").split('|'));
    EXPECT_EQ(Categories().currentRow(), 1);
    EXPECT_EQ(Items(Types()), QString::fromUtf8("1234,5|1234,50|1 234,5|1 234,50|Другой").split('|'));
    EXPECT_EQ(Types().currentRow(), 1);
    EXPECT_TRUE(Decimals().isEnabled());
    EXPECT_EQ(Decimals().text(), "2");
    EXPECT_EQ(Separator().text(), ",");
    EXPECT_FALSE(Pattern().isEnabled());

    Click(Categories(), 0);
    EXPECT_EQ(Items(Types()), QStringList{QString::fromUtf8("[Нет]")}) << "only the types with a text";
    EXPECT_FALSE(Decimals().isEnabled());
    EXPECT_EQ(Decimals().text(), QString());
    Click(Categories(), 4);
    EXPECT_EQ(Items(Types()), QString::fromUtf8("0;1|Нет;Да|_;x|False;True|Другой").split('|'));
    EXPECT_EQ(Types().currentRow(), 0);
    dialog.reject();
}

TEST_F(FormatDialog, OkGivesTheWordOfTheChoice)
{
    Open(0x0101022C);
    Separator().clear();
    Decimals().setText("3");
    EXPECT_EQ(Ok(), 0x0101032C) << "an emptied separator becomes \",\"";

    Open(0x0101022E);
    Decimals().setText("300");
    EXPECT_EQ(Ok(), 0x0101FF2E) << "decimals are clamped to their 8 bits";

    Open(0x01040000, "old");
    Click(Categories(), 2);
    Click(Types(), 4);
    EXPECT_TRUE(Pattern().isEnabled());
    EXPECT_EQ(Pattern().text(), "old");
    Pattern().setText("dd.mm.yyyy");
    EXPECT_EQ(Ok(), 0x0204002C);
    EXPECT_EQ(dialog.FormatText, "dd.mm.yyyy");

    Open(0x03020000, "kept");
    Click(Types(), 3);
    EXPECT_EQ(Ok(), 0x0303002C);
    EXPECT_EQ(dialog.FormatText, "kept") << "the pattern changes only with a custom type";

    Open(0x0101022C);
    Click(Categories(), 3);
    Named<QPushButton>(&dialog, "Button2")->click();
    EXPECT_EQ(dialog.result(), TfrFmtForm::kCancelResult);
    EXPECT_EQ(dialog.FormatCode, 0x0101022C) << "Cancel changes nothing";
}
