// The print dialog offscreen: its texts, the printer list and the printer given back on cancel, the
// copies spin buttons, the checks of the copies and the pages on OK, and what it hands to printing.
#include "viewer/print_dialog.h"

#include "platform/codepage.h"
#include "platform/printer_cups.h"
#include "platform/printer_recording.h"
#include "report/engine.h"
#include "report/printer.h"
#include "report/report.h"
#include "tests/viewer/preview_fixture.h"
#include "viewer/toolbar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using preview_fixture::Named;

// The order of the names gives the indexes used below: Laser is 0 and Inkjet is 1.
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

// toStdString yields UTF-8, which matches the Russian literals in the tests and reads well in
// failure messages.
std::string Utf8(const QString& text)
{
    return text.toStdString();
}

class PrintDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine.ErrorBoxHandler = [this](const std::string& text, const std::string&) {
            errors.push_back(FromProgramText(text));
        };
    }

    // Shows the dialog modally and lets act press its buttons.
    int Exec(TfrPrintForm& dialog, std::function<void()> act)
    {
        // The timer is queued first and fires once exec runs its event loop. act must end by
        // closing the dialog, or exec does not return.
        QTimer::singleShot(0, &dialog, std::move(act));
        return dialog.exec();
    }

    // A dialog for a report of five pages whose preview shows page 4.
    std::unique_ptr<TfrPrintForm> FivePages()
    {
        auto dialog = std::make_unique<TfrPrintForm>(*engine.ReportPrinter);
        dialog->SetPages(5, 4);
        return dialog;
    }

    std::vector<QString> errors;
    // The dialogs are built without being handed an engine, yet they list its printers, so it has
    // to exist before the first dialog and outlive the last.
    TfrGlobals engine{TwoPrinters()};
};

} // namespace

TEST_F(PrintDialog, CaptionsAndTheInstalledPrinters)
{
    TfrPrintForm dialog(*engine.ReportPrinter);
    const std::pair<QString, const char*> texts[] = {
        {dialog.windowTitle(), "Печать"},
        {Named<QGroupBox>(&dialog, "GroupBox1")->title(), "Принтер"},
        {Named<QPushButton>(&dialog, "PropButton")->text(), "Свойства..."},
        {Named<QGroupBox>(&dialog, "GroupBox3")->title(), "Копии"},
        {Named<QGroupBox>(&dialog, "GroupBox2")->title(), "Страницы"},
        {Named<QRadioButton>(&dialog, "RB1")->text(), "&Все"},
        {Named<QRadioButton>(&dialog, "RB2")->text(), "&Текущая"},
        {Named<QRadioButton>(&dialog, "RB3")->text(), "&Номера:"},
        {Named<QLabel>(&dialog, "Label4")->text(), "&Имя:"},
        {Named<QLabel>(&dialog, "Label1")->text(), "Число &копий:"},
        {Named<QLabel>(&dialog, "Label3")->text(), "&Разобрать по копиям"},
        {Named<QLabel>(&dialog, "Label5")->text(), "Вывести на &печать:"},
        {Named<QPushButton>(&dialog, "Button1")->text(), "ОК"},
        {Named<QPushButton>(&dialog, "Button2")->text(), "Отмена"},
        {Named<QComboBox>(&dialog, "CB2")->itemText(0), "Все страницы диапазона"},
        {Named<QComboBox>(&dialog, "CB2")->itemText(1), "Нечетные страницы"},
        {Named<QComboBox>(&dialog, "CB2")->itemText(2), "Четные страницы"},
    };
    for (const auto& [shown, expected] : texts)
        EXPECT_EQ(Utf8(shown), expected);
    EXPECT_TRUE(Utf8(Named<QLabel>(&dialog, "Label2")->text()).ends_with("Например, 1,3,5-12"));
    // The virtual printer is not offered.
    ASSERT_EQ(Named<QComboBox>(&dialog, "CB1")->count(), 2);
    EXPECT_EQ(Utf8(Named<QComboBox>(&dialog, "CB1")->itemText(0)), "Laser");
    EXPECT_EQ(Utf8(Named<QComboBox>(&dialog, "CB1")->itemText(1)), "Inkjet");
    EXPECT_EQ(Named<QComboBox>(&dialog, "CB1")->currentIndex(), 0);
    EXPECT_EQ(Named<QComboBox>(&dialog, "CB2")->currentIndex(), 0);
    EXPECT_TRUE(Named<QRadioButton>(&dialog, "RB1")->isChecked());
    EXPECT_TRUE(Named<QCheckBox>(&dialog, "CollateCB")->isChecked());
    const QLabel& pageSetLabel = *Named<QLabel>(&dialog, "Label5");
    EXPECT_EQ(Named<QComboBox>(&dialog, "CB2")->x(), pageSetLabel.x() + pageSetLabel.width() + 11);
}

TEST_F(PrintDialog, TheCollateCaptionsAmpersandIsItsMnemonic)
{
    TfrPrintForm dialog(*engine.ReportPrinter);
    EXPECT_EQ(Named<QLabel>(&dialog, "Label3")->buddy(), Named<QCheckBox>(&dialog, "CollateCB"))
        << "a label without a buddy shows its \"&\" as it stands";
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ASSERT_TRUE(Named<QCheckBox>(&dialog, "CollateCB")->isChecked());
    QTest::sendKeyEvent(QTest::Click, &dialog, static_cast<Qt::Key>(QChar(u'Р').unicode()), QStringLiteral("р"),
                        Qt::AltModifier);
    // The mnemonic clicks the box the way a mouse would, which takes a moment.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Named<QCheckBox>(&dialog, "CollateCB")->isChecked(); }));
}

TEST_F(PrintDialog, SpinButtonsKeepCopiesAWholeNumberFromOne)
{
    TfrPrintForm dialog(*engine.ReportPrinter);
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
        Named<QLineEdit>(&dialog, "E1")->setText(QString::fromLatin1(row.text));
        Named<TfrSpeedButton>(&dialog, row.up ? "frSpeedButton1" : "frSpeedButton2")->click();
        EXPECT_EQ(Utf8(Named<QLineEdit>(&dialog, "E1")->text()), row.after);
        EXPECT_EQ(errors.size(), row.error ? 1u : 0u);
    }
}

TEST_F(PrintDialog, OkWantsAWholeNumberOfCopiesFromOne)
{
    for (const char* copies : {"0", "-2", "x", "1.5"}) {
        SCOPED_TRACE(copies);
        auto dialog = FivePages();
        errors.clear();
        Named<QLineEdit>(dialog.get(), "E1")->setText(QString::fromLatin1(copies));
        Named<QPushButton>(dialog.get(), "Button1")->click();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(Utf8(errors[0]), "Неверное число копий «" + std::string(copies) + "»: нужно целое число от 1.");
        EXPECT_EQ(dialog->result(), 0) << "the dialog stays";
    }
    auto shown = FivePages();
    TfrPrintForm& dialog = *shown;
    dialog.SetDefaults(3, false);
    EXPECT_EQ(Exec(dialog, [&] { Named<QPushButton>(&dialog, "Button1")->click(); }), TfrPrintForm::kOkResult);
    const TfrPrintChoice choice = dialog.Choice();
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
        {"OK", [](TfrPrintForm& d) { Named<QPushButton>(&d, "Button1")->click(); }, TfrPrintForm::kOkResult, 1},
        {"Cancel", [](TfrPrintForm& d) { Named<QPushButton>(&d, "Button2")->click(); }, TfrPrintForm::kCancelResult, 0},
        {"Esc", [](TfrPrintForm& d) { QTest::keyClick(&d, Qt::Key_Escape); }, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.how);
        printer.SelectPrinter(0);
        auto shown = FivePages();
        TfrPrintForm& dialog = *shown;
        const int result = Exec(dialog, [&] {
            Named<QComboBox>(&dialog, "CB1")->setCurrentIndex(1);
            emit Named<QComboBox>(&dialog, "CB1")->activated(1);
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
    auto shown = FivePages();
    TfrPrintForm& dialog = *shown;
    dialog.show();
    // Entering the list edit chooses the numbers; choosing them puts the focus in the edit.
    Named<QLineEdit>(&dialog, "E2")->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Named<QRadioButton>(&dialog, "RB3")->isChecked());
    Named<QRadioButton>(&dialog, "RB1")->click();
    Named<QRadioButton>(&dialog, "RB3")->click();
    EXPECT_TRUE(Named<QLineEdit>(&dialog, "E2")->hasFocus());

    Named<QLineEdit>(&dialog, "E2")->setText(QStringLiteral("1,3,5-12"));
    Named<QComboBox>(&dialog, "CB2")->setCurrentIndex(2);
    TfrPrintChoice choice = dialog.Choice();
    EXPECT_EQ(choice.PageList, "1,3,5-12");
    EXPECT_EQ(choice.PageSet, parEven);
    Named<QRadioButton>(&dialog, "RB2")->click();
    EXPECT_EQ(dialog.Choice().PageList, "4");
    Named<QRadioButton>(&dialog, "RB1")->click();
    EXPECT_EQ(dialog.Choice().PageList, "");

    // The label acts for the box: a click toggles it, and a double-click (a second event) too.
    QTest::mouseClick(Named<QLabel>(&dialog, "Label3"), Qt::LeftButton);
    EXPECT_FALSE(Named<QCheckBox>(&dialog, "CollateCB")->isChecked());
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(5, 5),
                            Named<QLabel>(&dialog, "Label3")->mapToGlobal(QPointF(5, 5)),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Named<QLabel>(&dialog, "Label3"), &doubleClick);
    EXPECT_TRUE(Named<QCheckBox>(&dialog, "CollateCB")->isChecked());
    const QImage collated = Named<QWidget>(&dialog, "PB1")->grab().toImage();
    Named<QCheckBox>(&dialog, "CollateCB")->toggle();
    EXPECT_NE(Named<QWidget>(&dialog, "PB1")->grab().toImage(), collated) << "the picture follows the box";
}

TEST_F(PrintDialog, OkWantsAPageChoiceThatSelectsAPage)
{
    const std::string none = "Не выбрано ни одной страницы для печати (страниц в отчете: 5).";
    const std::string badList = "\nВведите номера и/или диапазоны страниц, разделенные запятыми. Например, 1,3,5-12";
    const struct {
        const char* choice;
        const char* list;
        TfrPageParity pageSet;
        std::int32_t pageCount;
        std::string error; // empty: OK closes the dialog
    } rows[] = {
        {"RB3", "1,3", parAll, 5, ""},
        {"RB3", "4-", parEven, 5, ""},
        {"RB3", "20-30", parAll, 5, none},
        {"RB3", "3-1", parAll, 5, none},
        {"RB3", "2", parOdd, 5, none},
        {"RB3", "1,,3", parAll, 5, "Неверный список страниц «1,,3»." + badList},
        {"RB3", "abc", parAll, 5, "Неверный список страниц «abc»." + badList},
        {"RB3", "99999999999", parAll, 5, "Неверный список страниц «99999999999»." + badList},
        {"RB2", "", parEven, 5, ""},
        {"RB2", "", parOdd, 5, none},
        {"RB1", "", parEven, 1, "Не выбрано ни одной страницы для печати (страниц в отчете: 1)."},
        {"RB1", "", parAll, 0, "В отчете нет страниц для печати."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.list) + " of " + std::to_string(row.pageCount));
        TfrPrintForm dialog(*engine.ReportPrinter);
        dialog.SetPages(row.pageCount, 4);
        Named<QRadioButton>(&dialog, row.choice)->setChecked(true);
        Named<QLineEdit>(&dialog, "E2")->setText(QString::fromUtf8(row.list));
        Named<QComboBox>(&dialog, "CB2")->setCurrentIndex(row.pageSet);
        errors.clear();
        Named<QPushButton>(&dialog, "Button1")->click();
        if (row.error.empty()) {
            EXPECT_TRUE(errors.empty());
            EXPECT_EQ(dialog.result(), TfrPrintForm::kOkResult);
        } else {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(Utf8(errors[0]), row.error);
            EXPECT_EQ(dialog.result(), 0) << "the dialog stays";
        }
    }
}

TEST_F(PrintDialog, APageListThatSelectsNothingKeepsTheDialogAndItsSettingsOpen)
{
    auto shown = FivePages();
    TfrPrintForm& dialog = *shown;
    bool stayedOpen = false;
    bool listFocused = false;
    const int result = Exec(dialog, [&] {
        Named<QRadioButton>(&dialog, "RB3")->click();
        Named<QLineEdit>(&dialog, "E2")->setText(QStringLiteral("9"));
        Named<QLineEdit>(&dialog, "E1")->setText(QStringLiteral("2"));
        Named<QCheckBox>(&dialog, "CollateCB")->setChecked(false);
        Named<QPushButton>(&dialog, "Button1")->click();
        stayedOpen = dialog.isVisible();
        listFocused = dialog.focusWidget() == Named<QLineEdit>(&dialog, "E2");
        Named<QLineEdit>(&dialog, "E2")->setText(QStringLiteral("1-2"));
        Named<QPushButton>(&dialog, "Button1")->click();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(listFocused);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(result, TfrPrintForm::kOkResult);
    const TfrPrintChoice choice = dialog.Choice();
    EXPECT_EQ(choice.PageList, "1-2");
    EXPECT_EQ(choice.Copies, 2);
    EXPECT_FALSE(choice.Collate);
}

// The machine's CUPS queue; without it the test skips.
TEST(PrintDialogOnCups, AFileNamingTheVirtualPrinterShowsThePlatformsCurrentPrinter)
{
    const QString defaultQueue = QPrinterInfo::defaultPrinterName();
    if (defaultQueue.isEmpty())
        GTEST_SKIP() << "CUPS is not running or has no default queue";
    TfrGlobals engine(CreateCupsPrinterSystem());
    TfrPrinter& printer = *engine.ReportPrinter;
    ASSERT_GT(printer.VirtualPrinterIndex, 0);
    const std::string virtualPrinter = printer.Printers.back();
    EXPECT_EQ(FromProgramText(virtualPrinter), QStringLiteral("Виртуальный принтер"));

    TfrReport report;
    const std::vector<std::uint8_t> file = preview_fixture::PreparedFile({{2100, 2970}}, virtualPrinter);
    preview_fixture::Load(*report.PreparedPages, file);
    ASSERT_TRUE(printer.IsVirtualPrinter()) << "the file chose the virtual printer";

    TfrPrintForm dialog(*engine.ReportPrinter);
    EXPECT_EQ(Named<QComboBox>(&dialog, "CB1")->currentIndex(), printer.PlatformPrinter->PrinterIndex());
    EXPECT_EQ(Named<QComboBox>(&dialog, "CB1")->currentText(), defaultQueue);
    EXPECT_EQ(Named<QComboBox>(&dialog, "CB1")->currentText(), QStringLiteral("TalwickPDF"))
        << "the queue the start-up script makes default";
    // Cancelled, the dialog leaves the report on the printer it had.
    Named<QPushButton>(&dialog, "Button2")->click();
    EXPECT_TRUE(printer.IsVirtualPrinter());
}
