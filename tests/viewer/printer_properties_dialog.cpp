// The printer's settings dialog as the printer wrapper shows it once the viewer has installed it.
#include "viewer/printer_properties_dialog.h"

#include "report/printer.h"
#include "tests/report/printer_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

using printer_fixture::LaserSetup;
using printer_fixture::PaperState;
using printer_fixture::Printers;

TEST(PrinterProperties, DialogResultGoesToThePrinterOnlyOnOk)
{
    for (const bool confirm : {true, false}) {
        Printers printers({LaserSetup()});
        TfrPrinter& printer = *printers.printer;
        InstallPrinterSettingsDialog(printer);
        RecordingPrinterDevice& device = *printers.devices[0];
        device.Log.clear();
        QTimer::singleShot(0, [confirm] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* paper = dialog->findChild<QComboBox*>(QStringLiteral("PaperBox"));
            auto* orientation = dialog->findChild<QComboBox*>(QStringLiteral("OrientationBox"));
            auto* bin = dialog->findChild<QComboBox*>(QStringLiteral("BinBox"));
            ASSERT_TRUE(paper && orientation && bin);
            EXPECT_EQ(paper->currentText(), "A4");
            EXPECT_EQ(bin->currentText(), "Auto");
            paper->setCurrentIndex(paper->findText(QStringLiteral("A5")));
            orientation->setCurrentIndex(1);
            bin->setCurrentIndex(bin->findText(QStringLiteral("Manual")));
            confirm ? dialog->accept() : dialog->reject();
        });
        printer.ShowPropertiesDialog();
        if (confirm)
            EXPECT_EQ(device.Log, std::vector<std::string>{"mode paper=11 orientation=2 copies=1 bin=260"});
        else
            EXPECT_TRUE(device.Log.empty());
        EXPECT_EQ(PaperState(printer), "paper 9 2100x2970 bin 7 orientation 0") << "the wrapper is not re-read here";
        printer.Refresh();
        EXPECT_EQ(PaperState(printer), confirm ? "paper 11 2100x1480 bin 260 orientation 1"
                                               : "paper 9 2100x2970 bin 7 orientation 0");
    }
}
