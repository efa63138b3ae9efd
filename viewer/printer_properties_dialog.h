#pragma once
// The document settings of one printer in a small dialog: paper size, orientation and paper source,
// each offered only when the printer honours it. It edits a copy; the caller hands the copy to the
// printer when the dialog is confirmed. The printer wrapper reaches it through the settings dialog
// the viewer installs in it.
#include "platform/printer_device.h"
#include "report/printer.h"

#include <QDialog>

class QComboBox;

class PrinterPropertiesDialog : public QDialog {
public:
    PrinterPropertiesDialog(const QString& printerName, std::vector<PrinterPaper> papers, std::vector<PrinterBin> bins,
                            const PrinterDeviceMode& mode, QWidget* parent = nullptr);

    // The settings as the dialog shows them; what it does not show is kept from the mode it was given.
    PrinterDeviceMode Mode() const;

private:
    std::vector<PrinterPaper> papers_;
    std::vector<PrinterBin> bins_;
    PrinterDeviceMode mode_;
    QComboBox* paperBox_ = nullptr;
    QComboBox* orientationBox_ = nullptr;
    QComboBox* binBox_ = nullptr;
};

// Gives the printer wrapper this dialog as its settings dialog (InstallViewerServices does so for the
// engine's printer).
void InstallPrinterSettingsDialog(TfrPrinter& printer);
