// The print dialog offscreen: its texts, the printer list and the printer given back on cancel, the
// copies spin buttons and the check of the copies on OK, and what it hands to printing.
#include "viewer/print_dialog.h"

#include "platform/codepage.h"
#include "platform/printer_recording.h"
#include "report/engine.h"
#include "viewer/preview_errors.h"
#include "viewer/toolbar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<PrinterSystem> TwoPrinters()
{
    std::vector<std::unique_ptr<PrinterDevice>> devices;
    for (const char* name : {"Laser", "Inkjet"}) {
        RecordingPrinterSetup setup;
        setup.Name = name;
        setup.Papers = {{9, "A4", 2100, 2970}};
        devices.push_back(std::make_unique<RecordingPrinterDevice>(setup));
    }
    return std::make_unique<PrinterSystem>(std::move(devices), 0);
}

std::string Utf8(const QString& text)
{
    return text.toStdString();
}

class PrintDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousBox = SetErrorBox([this](const QString& message) { errors.push_back(message); });
    }
    void TearDown() override { SetErrorBox(previousBox); }

    // Shows the dialog modally and lets act press its buttons.
    int Exec(TfrPrintForm& dialog, std::function<void()> act)
    {
        QTimer::singleShot(0, &dialog, std::move(act));
        return dialog.exec();
    }

    ErrorBoxFunction previousBox;
    std::vector<QString> errors;
    TfrGlobals engine{TwoPrinters()};
};

} // namespace

TEST_F(PrintDialog, CaptionsAndTheInstalledPrinters)
{
    TfrPrintForm dialog;
    const std::pair<QString, const char*> texts[] = {
        {dialog.windowTitle(), "Печать"},       {dialog.GroupBox1->title(), "Принтер"},
        {dialog.PropButton->text(), "Свойства..."}, {dialog.GroupBox3->title(), "Копии"},
        {dialog.GroupBox2->title(), "Страницы"}, {dialog.RB1->text(), "&Все"},
        {dialog.RB2->text(), "&Текущая"},        {dialog.RB3->text(), "&Номера:"},
        {dialog.Label4->text(), "&Имя:"},        {dialog.Label1->text(), "Число &копий:"},
        {dialog.Label3->text(), "&Разобрать по копиям"}, {dialog.Label5->text(), "Вывести на &печать:"},
        {dialog.Button1->text(), "ОК"},          {dialog.Button2->text(), "Отмена"},
        {dialog.CB2->itemText(0), "Все страницы диапазона"}, {dialog.CB2->itemText(1), "Нечетные страницы"},
        {dialog.CB2->itemText(2), "Четные страницы"},
    };
    for (const auto& [shown, expected] : texts)
        EXPECT_EQ(Utf8(shown), expected);
    EXPECT_TRUE(Utf8(dialog.Label2->text()).ends_with("Например, 1,3,5-12"));
    // The virtual printer is not offered.
    ASSERT_EQ(dialog.CB1->count(), 2);
    EXPECT_EQ(Utf8(dialog.CB1->itemText(0)), "Laser");
    EXPECT_EQ(Utf8(dialog.CB1->itemText(1)), "Inkjet");
    EXPECT_EQ(dialog.CB1->currentIndex(), 0);
    EXPECT_EQ(dialog.CB2->currentIndex(), 0);
    EXPECT_TRUE(dialog.RB1->isChecked());
    EXPECT_TRUE(dialog.CollateCB->isChecked());
    EXPECT_EQ(dialog.CB2->x(), dialog.Label5->x() + dialog.Label5->width() + 11);
}

TEST_F(PrintDialog, SpinButtonsKeepCopiesAWholeNumberFromOne)
{
    TfrPrintForm dialog;
    const struct {
        const char* text;
        bool up;
        const char* after;
        bool error;
    } rows[] = {
        {"1", false, "1", false},  {"0", false, "1", false},   {"-5", false, "1", false},
        {"5", false, "4", false},  {"5", true, "6", false},    {"-5", true, "-4", false},
        {"2147483647", true, "2147483647", false}, {"abc", true, "abc", true}, {"", false, "", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.text) + (row.up ? " up" : " down"));
        errors.clear();
        dialog.E1->setText(QString::fromLatin1(row.text));
        (row.up ? dialog.frSpeedButton1 : dialog.frSpeedButton2)->click();
        EXPECT_EQ(Utf8(dialog.E1->text()), row.after);
        EXPECT_EQ(errors.size(), row.error ? 1u : 0u);
    }
}

TEST_F(PrintDialog, OkWantsAWholeNumberOfCopiesFromOne)
{
    for (const char* copies : {"0", "-2", "x", "1.5"}) {
        SCOPED_TRACE(copies);
        TfrPrintForm dialog;
        errors.clear();
        dialog.E1->setText(QString::fromLatin1(copies));
        dialog.Button1->click();
        EXPECT_EQ(errors.size(), 1u);
        EXPECT_EQ(dialog.result(), 0) << "the dialog stays";
    }
    TfrPrintForm dialog;
    dialog.SetDefaults(3, false);
    EXPECT_EQ(Exec(dialog, [&] { dialog.Button1->click(); }), TfrPrintForm::kOkResult);
    const TfrPrintChoice choice = dialog.Choice(0);
    EXPECT_EQ(choice.Copies, 3);
    EXPECT_FALSE(choice.Collate);
}

TEST_F(PrintDialog, CancelGivesBackThePrinterAndOkKeepsTheChosenOne)
{
    TfrPrinter& printer = *engine.ReportPrinter;
    const struct {
        const char* how;
        std::function<void(TfrPrintForm&)> close;
        int result;
        std::int32_t printerAfter;
    } rows[] = {
        {"OK", [](TfrPrintForm& d) { d.Button1->click(); }, TfrPrintForm::kOkResult, 1},
        {"Cancel", [](TfrPrintForm& d) { d.Button2->click(); }, TfrPrintForm::kCancelResult, 0},
        {"Esc", [](TfrPrintForm& d) { QTest::keyClick(&d, Qt::Key_Escape); }, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.how);
        printer.SelectPrinter(0);
        TfrPrintForm dialog;
        const int result = Exec(dialog, [&] {
            dialog.CB1->setCurrentIndex(1);
            emit dialog.CB1->activated(1);
            // The choice applies at once, while the dialog is still open.
            EXPECT_EQ(printer.PrinterIndex, 1);
            row.close(dialog);
        });
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(printer.PrinterIndex, row.printerAfter);
    }
}

TEST_F(PrintDialog, PagesPageSetAndCollateAsChosen)
{
    TfrPrintForm dialog;
    dialog.show();
    // Entering the list edit chooses the numbers; choosing them puts the focus in the edit.
    dialog.E2->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.RB3->isChecked());
    dialog.RB1->click();
    dialog.RB3->click();
    EXPECT_TRUE(dialog.E2->hasFocus());

    dialog.E2->setText(QStringLiteral("1,3,5-12"));
    dialog.CB2->setCurrentIndex(2);
    TfrPrintChoice choice = dialog.Choice(4);
    EXPECT_EQ(choice.PageList, "1,3,5-12");
    EXPECT_EQ(choice.PageSet, parEven);
    dialog.RB2->click();
    EXPECT_EQ(dialog.Choice(4).PageList, "4");
    dialog.RB1->click();
    EXPECT_EQ(dialog.Choice(4).PageList, "");

    // A click on the collate label toggles the box, and so does its double-click.
    QTest::mouseClick(dialog.Label3, Qt::LeftButton);
    EXPECT_FALSE(dialog.CollateCB->isChecked());
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(5, 5), dialog.Label3->mapToGlobal(QPointF(5, 5)),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog.Label3, &doubleClick);
    EXPECT_TRUE(dialog.CollateCB->isChecked());
    const QImage collated = dialog.PB1->grab().toImage();
    dialog.CollateCB->toggle();
    EXPECT_NE(dialog.PB1->grab().toImage(), collated) << "the picture follows the box";
}
