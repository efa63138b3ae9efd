#pragma once
// A printer device for tests: it behaves like a simple driver over a configured list of papers and bins
// and writes every setting and job call it receives into its log. Each page is recorded as a picture.
#include "platform/printer_device.h"

#include <QPainter>
#include <QPicture>
#include <deque>

struct RecordingPrinterSetup {
    std::string Name = "Recorder";
    std::vector<PrinterPaper> Papers;
    std::vector<PrinterBin> Bins;
    // Fields the device honours; the length and width bits also allow custom sizes.
    std::uint32_t Fields = kModeOrientation | kModePaperSize | kModePaperLength | kModePaperWidth | kModeCopies |
                           kModeDefaultSource;
    std::int32_t Resolution = 600;
    // Unprintable margin on every side, in device pixels.
    std::int32_t Margin = 100;
    PrinterDeviceMode Mode;
};

class RecordingPrinterDevice final : public PrinterDevice {
public:
    explicit RecordingPrinterDevice(RecordingPrinterSetup setup);

    std::string Name() const override { return setup_.Name; }
    std::string DriverName() const override { return "Recording driver"; }
    std::string PortName() const override { return "record:"; }
    std::optional<PrinterDeviceMode> DeviceMode() override;
    // A paper code it does not offer and an orientation other than 1 or 2 keep the current value;
    // copies below 1 become 1; the bin is kept as given.
    void SetDeviceMode(const PrinterDeviceMode& mode) override;
    // From the paper in use at the configured resolution and margin, unless FixedSheet is set.
    PrinterSheet Sheet() override;
    std::vector<PrinterPaper> Papers() override;
    std::vector<PrinterBin> Bins() override;
    void BeginDocument(const std::string& title, int copies) override;
    void NewPage() override;
    void EndDocument() override;
    void Abort() override;
    QPainter* Painter() override;

    // One line per call: "mode paper=9 orientation=1 copies=1 bin=-1" (with " custom=WxL" after the
    // paper when the custom size fields are set), "begin \"Title\" copies=2", "page", "end", "abort".
    std::vector<std::string> Log;
    // How often the settings were read.
    int ModeReads = 0;
    // Failures to act out: no settings to give, or a paper list that cannot be read.
    bool FailModeReads = false;
    bool FailPaperReads = false;
    std::optional<PrinterSheet> FixedSheet;
    // The pages of every document since the device was made, in order.
    const std::deque<QPicture>& Pages() const { return pages_; }

private:
    void StartPage();

    RecordingPrinterSetup setup_;
    std::deque<QPicture> pages_;
    QPainter painter_;
};

// The mode as the recording device logs it.
std::string DescribeDeviceMode(const PrinterDeviceMode& mode);
