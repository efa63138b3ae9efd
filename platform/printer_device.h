#pragma once
// The printer-device layer under the report's printer wrapper. A PrinterDevice is one installed
// printer: its document settings, the paper sizes and bins it offers, its sheet in device pixels for
// the current settings, and the job calls. A PrinterSystem holds the installed printers and the one
// that is current; printing always goes to that one.
#include "platform/talwick_error.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPainter;

class PrinterError : public TalwickError {
public:
    using TalwickError::TalwickError;
};

// The fields of a PrinterDeviceMode that a device honours (its Fields mask).
enum PrinterModeField : std::uint32_t {
    kModeOrientation = 0x0001,
    kModePaperSize = 0x0002,
    kModePaperLength = 0x0004,
    kModePaperWidth = 0x0008,
    kModeCopies = 0x0100,
    kModeDefaultSource = 0x0200,
};

// Orientation values of a PrinterDeviceMode.
constexpr std::int16_t kPortraitMode = 1;
constexpr std::int16_t kLandscapeMode = 2;
// Paper code of a size given by its width and length.
constexpr std::int16_t kCustomPaperCode = 256;
// Bin code of the printer's own default bin.
constexpr std::int16_t kDefaultBinCode = -1;

// A printer's document settings: the part of them the report runtime reads and writes. Sizes are in
// 0.1 mm; codes are Windows paper and bin codes, which report files store.
struct PrinterDeviceMode {
    std::uint32_t Fields = 0;
    std::int16_t Orientation = kPortraitMode;
    std::int16_t PaperSize = 9;
    std::int16_t PaperLength = 0;
    std::int16_t PaperWidth = 0;
    std::int16_t Copies = 1;
    std::int16_t DefaultSource = kDefaultBinCode;

    bool operator==(const PrinterDeviceMode&) const = default;
};

// One paper size a printer offers; Width and Height in 0.1 mm, portrait. Name in the program code page.
struct PrinterPaper {
    std::uint16_t Code = 0;
    std::string Name;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};

// One paper source (input slot) of a printer. Name in the program code page.
struct PrinterBin {
    std::int16_t Code = 0;
    std::string Name;
};

// What a printer reports about its sheet for the current settings, in device pixels.
struct PrinterSheet {
    std::int32_t PhysicalWidth = 0;
    std::int32_t PhysicalHeight = 0;
    std::int32_t PhysicalOffsetX = 0;
    std::int32_t PhysicalOffsetY = 0;
    std::int32_t PixelsPerInchX = 0;
    std::int32_t PixelsPerInchY = 0;
    // The printable area that drawing may use.
    std::int32_t PageWidth = 0;
    std::int32_t PageHeight = 0;

    bool operator==(const PrinterSheet&) const = default;
};

// Raises PrinterError unless the sheet has a resolution and a sheet and printable area that fit.
void CheckPrinterSheet(const PrinterSheet& sheet, const std::string& printerName);

class PrinterDevice {
public:
    virtual ~PrinterDevice() = default;

    // Queue name, driver (make and model) and port (device address), in the program code page.
    virtual std::string Name() const = 0;
    virtual std::string DriverName() const = 0;
    virtual std::string PortName() const = 0;

    // The current document settings; nothing when the device has none to give.
    virtual std::optional<PrinterDeviceMode> DeviceMode() = 0;
    // Takes new document settings. Like a driver, the device keeps its current value for whatever
    // it does not support, so DeviceMode afterwards says what it really uses.
    virtual void SetDeviceMode(const PrinterDeviceMode& mode) = 0;
    // The sheet for the current settings; raises PrinterError when the device cannot tell.
    virtual PrinterSheet Sheet() = 0;
    // As many entries as the device offers, in its own order.
    virtual std::vector<PrinterPaper> Papers() = 0;
    virtual std::vector<PrinterBin> Bins() = 0;

    // A job with the current settings. Between BeginDocument and EndDocument or Abort, Painter draws
    // on the current page with its origin at the top-left of the printable area, in device pixels.
    virtual void BeginDocument(const std::string& title, int copies) = 0;
    virtual void NewPage() = 0;
    virtual void EndDocument() = 0;
    // Discards the document: nothing of it is printed.
    virtual void Abort() = 0;
    virtual QPainter* Painter() = 0;
};

// The installed printers and the current one, with the job state. With no printer installed, the
// virtual device stands in: it has no settings and refuses to print.
class PrinterSystem {
public:
    // devices in list order; defaultIndex is the system's default printer (-1 or out of range: the first).
    explicit PrinterSystem(std::vector<std::unique_ptr<PrinterDevice>> devices, int defaultIndex = -1);
    ~PrinterSystem();
    PrinterSystem(const PrinterSystem&) = delete;
    PrinterSystem& operator=(const PrinterSystem&) = delete;

    // The installed printers' names in the program code page.
    std::vector<std::string> PrinterNames() const;
    int PrinterCount() const { return static_cast<int>(devices_.size()); }
    // The current printer; the default until another is chosen. 0 when none is installed.
    int PrinterIndex() const { return index_; }
    // Raises std::out_of_range for an index outside the list and PrinterError while printing.
    void SetPrinterIndex(int index);
    PrinterDevice& Current();

    // Job settings, taken by the next BeginDocument. Title in the program code page.
    std::string Title;
    int Copies = 1;

    void BeginDocument();
    void NewPage();
    void EndDocument();
    void Abort();
    bool Printing() const { return printing_; }
    // The current page's painter while printing, else nullptr.
    QPainter* Painter();

private:
    void CheckPrinting(bool expected) const;

    std::vector<std::unique_ptr<PrinterDevice>> devices_;
    std::unique_ptr<PrinterDevice> virtualDevice_;
    int index_ = 0;
    bool printing_ = false;
};
