#pragma once
// The installed printers of this machine: the CUPS queues, seen through Qt print support. Paper sizes,
// the sheet and its printable area come from Qt; the input slots and the resolution a queue is set to
// come from the queue's PPD, which Qt does not expose. A document is painted into a PDF file by Qt and
// handed to the queue by libcups when it ends, so that an aborted document never becomes a job.
#include "platform/printer_device.h"

#include <QPageSize>
#include <QPainter>
#include <QPrinterInfo>
#include <QTemporaryFile>

class QPrinter;

class CupsPrinterDevice final : public PrinterDevice {
public:
    explicit CupsPrinterDevice(const QPrinterInfo& queue);
    ~CupsPrinterDevice() override;

    std::string Name() const override;
    std::string DriverName() const override;
    std::string PortName() const override { return port_; }
    std::optional<PrinterDeviceMode> DeviceMode() override { return mode_; }
    // Paper codes the queue does not offer (and custom sizes where it takes none) keep the current
    // paper. Any bin code is kept; only the codes of the queue's own slots choose a slot.
    void SetDeviceMode(const PrinterDeviceMode& mode) override;
    PrinterSheet Sheet() override;
    std::vector<PrinterPaper> Papers() override { return papers_; }
    std::vector<PrinterBin> Bins() override;
    void BeginDocument(const std::string& title, int copies) override;
    void NewPage() override;
    void EndDocument() override;
    void Abort() override;
    QPainter* Painter() override;

    // The resolution the queue prints at (its PPD's chosen resolution, else 300 dpi).
    int Resolution() const { return resolution_; }

private:
    struct Slot {
        std::int16_t Code;
        std::string Keyword;
        std::string Name;
    };

    void ReadDriverOptions();
    QPageSize CurrentPageSize() const;
    // The page layout of the current settings with the queue's own unprintable margins.
    QPageLayout CurrentLayout();
    // The queue's options for a job with the current settings.
    std::vector<std::pair<std::string, std::string>> JobOptions(int copies) const;
    void SubmitDocument();

    QPrinterInfo queue_;
    std::string port_;
    std::vector<QPageSize> pageSizes_;
    std::vector<PrinterPaper> papers_;
    std::vector<Slot> slots_;
    int resolution_ = 300;
    PrinterDeviceMode mode_;
    // Asked for the queue's unprintable margins.
    std::unique_ptr<QPrinter> queuePrinter_;
    // The document being painted, and the file it goes to.
    std::unique_ptr<QPrinter> document_;
    std::unique_ptr<QTemporaryFile> documentFile_;
    std::string title_;
    std::vector<std::pair<std::string, std::string>> jobOptions_;
    QPainter painter_;
};

// The CUPS queues in Qt's order, the system default current (the first when there is none).
std::unique_ptr<PrinterSystem> CreateCupsPrinterSystem();
