#include "report/printer.h"

#include "platform/codepage.h"
#include "platform/rounding.h"
#include "report/locale.h"

namespace {

constexpr int kVirtualPrinterNameId = 55007;
// Row i of PaperTable takes its name from this id plus i, row 4 for instance from 55012, so the
// texts must keep the table's order.
constexpr int kFirstPaperNameId = 55008;
constexpr int kDefaultBinNameId = 55435;

// The virtual printer's printable area starts 5 mm in from every edge.
constexpr double kVirtualOffsetTenthsOfMillimetre = 50.0;

// An inch is 254 tenths of a millimetre, so 2540 gives ten times kReportUnitsPerInch.
std::int32_t ReportUnits(std::int32_t tenthsOfMillimetre)
{
    return RoundHalfEven32(tenthsOfMillimetre * kReportUnitsPerInch / 254.0);
}

// Looks at the low 16 bits, so -1 held in 32 bits and 65535 both count as the default bin.
bool IsDefaultBin(std::int32_t bin)
{
    return (bin & 0xFFFF) == 0xFFFF;
}

} // namespace

TfrPrinter::TfrPrinter()
{
    for (std::size_t i = 0; i < PaperTable.size(); ++i) {
        PaperTable[i].Code = kVirtualPaperSizes[i].Code;
        PaperTable[i].Width = kVirtualPaperSizes[i].Width;
        PaperTable[i].Height = kVirtualPaperSizes[i].Height;
    }
    LoadPaperNames();
}

// Stores the platform without attaching it; AttachPrinter has to follow before the printer list is
// filled.
TfrPrinter::TfrPrinter(std::unique_ptr<PrinterSystem> platformPrinter) : TfrPrinter()
{
    ownedPlatform_ = std::move(platformPrinter);
}

TfrPrinter::~TfrPrinter() = default;

void TfrPrinter::LoadPaperNames()
{
    for (std::size_t i = 0; i < PaperTable.size(); ++i)
        PaperTable[i].Name = ResourceText(kFirstPaperNameId + static_cast<int>(i));
    // The constructor comes here before any printer is listed. Later the last entry is the virtual
    // printer, the one name in the list taken from the resources.
    if (!Printers.empty())
        Printers.back() = ResourceText(kVirtualPrinterNameId);
}

void TfrPrinter::AttachPrinter(PrinterSystem* printer)
{
    Printers.clear();
    PrinterIndex = 0;
    PlatformPrinter = printer;
    const bool listsPrinters = printer != nullptr && printer->PrinterCount() > 0;
    if (listsPrinters) {
        Printers = printer->PrinterNames();
        PrinterIndex = printer->PrinterIndex();
    }
    Printers.push_back(ResourceText(kVirtualPrinterNameId));
    // Two platform printers get indexes 0 and 1 and the virtual one 2; with none it is 0, which
    // PrinterIndex already holds.
    VirtualPrinterIndex = static_cast<std::int32_t>(Printers.size()) - 1;
    if (listsPrinters)
        ReadDeviceSettings();
    else
        WriteDeviceSettings();
}

void TfrPrinter::SelectPrinter(std::int32_t index)
{
    if (index == PrinterIndex)
        return;
    if (index < 0 || index >= static_cast<std::int32_t>(Printers.size()))
        throw std::out_of_range("Printer index " + std::to_string(index) + " is out of range (" +
                                std::to_string(Printers.size()) + " printers)");
    PrinterIndex = index;
    if (index == VirtualPrinterIndex) {
        WriteDeviceSettings();
    } else if (PlatformPrinter != nullptr && PlatformPrinter->PrinterCount() > 0) {
        PlatformPrinter->SetPrinterIndex(index);
        ReadDeviceSettings();
    }
}

void TfrPrinter::ReadDeviceSettings()
{
    // Everything is read before anything is changed, so a failing printer leaves no half-read lists.
    try {
        if (PlatformPrinter == nullptr)
            throw PrinterError("No printer is attached");
        PrinterDevice& device = PlatformPrinter->Current();
        std::optional<PrinterDeviceMode> mode = device.DeviceMode();
        if (!mode)
            mode = device.DeviceMode();
        if (!mode) {
            SelectPrinter(VirtualPrinterIndex);
            return;
        }
        const PrinterSheet sheet = device.Sheet();
        CheckPrinterSheet(sheet, device.Name());
        const std::vector<PrinterPaper> papers = device.Papers();
        const std::vector<PrinterBin> bins = device.Bins();

        StringList paperNames;
        std::vector<std::uint16_t> paperCodes;
        paperNames.reserve(papers.size());
        paperCodes.reserve(papers.size());
        for (const PrinterPaper& paper : papers) {
            paperCodes.push_back(paper.Code);
            paperNames.push_back(paper.Name);
        }
        StringList binNames{ResourceText(kDefaultBinNameId)};
        std::vector<std::int16_t> binCodes{kDefaultBinCode};
        for (const PrinterBin& bin : bins) {
            binCodes.push_back(bin.Code);
            binNames.push_back(bin.Name);
        }

        DeviceName = device.Name();
        DriverName = device.DriverName();
        PortName = device.PortName();
        PaperSize = mode->PaperSize;
        // The printer's real sheet, in 0.1 mm.
        PaperWidth = RoundHalfEven32(static_cast<double>(sheet.PhysicalWidth) / sheet.PixelsPerInchX * 254.0);
        PaperHeight = RoundHalfEven32(static_cast<double>(sheet.PhysicalHeight) / sheet.PixelsPerInchY * 254.0);
        PaperCodes = std::move(paperCodes);
        PaperNames = std::move(paperNames);
        Bin = mode->DefaultSource;
        BinCodes = std::move(binCodes);
        BinNames = std::move(binNames);
        Orientation = mode->Orientation == kPortraitMode ? 0 : 1;
    } catch (const TalwickError&) {
        // A printer that fails is replaced by the virtual printer without a message.
        SelectPrinter(VirtualPrinterIndex);
    }
}

void TfrPrinter::WriteDeviceSettings()
{
    if (IsVirtualPrinter()) {
        PaperNames.clear();
        PaperCodes.clear();
        for (const TfrPaperEntry& row : PaperTable) {
            PaperNames.push_back(row.Name);
            PaperCodes.push_back(static_cast<std::uint16_t>(row.Code));
        }
        // A custom size keeps the width and height given. A known code takes them from the table,
        // swapped for landscape: 2100 by 2970 becomes 2970 by 2100. A code not in the table leaves
        // them as they were.
        if (PaperSize != kCustomPaperCode) {
            for (const TfrPaperEntry& row : PaperTable) {
                if (row.Code != PaperSize)
                    continue;
                PaperWidth = Orientation == 1 ? row.Height : row.Width;
                PaperHeight = Orientation == 1 ? row.Width : row.Height;
                break;
            }
        }
        return;
    }
    const std::optional<PrinterDeviceMode> current =
        PlatformPrinter != nullptr ? PlatformPrinter->Current().DeviceMode() : std::nullopt;
    if (!current) {
        // No settings to write into: reading fails the same way and falls back to the virtual printer.
        ReadDeviceSettings();
        return;
    }
    // Starting from the device's present mode keeps the settings that are not changed below; a
    // member is written just where its bit in Fields is set.
    PrinterDeviceMode mode = *current;
    const std::uint32_t customSizeFields = kModePaperLength | kModePaperWidth;
    if (PaperSize == kCustomPaperCode) {
        mode.Fields |= customSizeFields;
        mode.PaperLength = static_cast<std::int16_t>(PaperHeight);
        mode.PaperWidth = static_cast<std::int16_t>(PaperWidth);
    } else {
        // Without this, the length and width of an earlier custom size would still be marked as
        // valid beside the paper code.
        mode.Fields &= ~customSizeFields;
    }
    if (mode.Fields & kModePaperSize)
        mode.PaperSize = static_cast<std::int16_t>(PaperSize);
    if (mode.Fields & kModeOrientation)
        mode.Orientation = Orientation == 0 ? kPortraitMode : kLandscapeMode;
    if (mode.Fields & kModeCopies)
        mode.Copies = 1;
    // The default bin leaves the paper source as the device has it.
    if ((mode.Fields & kModeDefaultSource) && !IsDefaultBin(Bin))
        mode.DefaultSource = static_cast<std::int16_t>(Bin);
    // The printer may put what it supports in place of what was asked; the fields then say what it took.
    PlatformPrinter->Current().SetDeviceMode(mode);
    ReadDeviceSettings();
}

void TfrPrinter::GetGeometry(TfrPrinterGeometry& geometry)
{
    // This branch fills the report-unit members; the Dev members, which are in device pixels, keep
    // their values.
    if (IsVirtualPrinter() || PlatformPrinter == nullptr) {
        geometry.PaperW = ReportUnits(PaperWidth);
        geometry.PaperH = ReportUnits(PaperHeight);
        geometry.OffsetX = RoundHalfEven32(kVirtualOffsetTenthsOfMillimetre * kReportUnitsPerInch / 254.0);
        geometry.OffsetY = geometry.OffsetX;
        geometry.PrintW = geometry.PaperW - 2 * geometry.OffsetX;
        geometry.PrintH = geometry.PaperH - 2 * geometry.OffsetY;
        return;
    }
    PrinterDevice& device = PlatformPrinter->Current();
    const PrinterSheet sheet = device.Sheet();
    CheckPrinterSheet(sheet, device.Name());
    // Report units per pixel, one factor for each axis because the two resolutions may differ:
    // 1200 pixels at 600 per inch are two inches, so twice kReportUnitsPerInch.
    const double kx = kReportUnitsPerInch / sheet.PixelsPerInchX;
    const double ky = kReportUnitsPerInch / sheet.PixelsPerInchY;
    geometry.DevPaperW = sheet.PhysicalWidth;
    geometry.DevPaperH = sheet.PhysicalHeight;
    geometry.DevOffsetX = sheet.PhysicalOffsetX;
    geometry.DevOffsetY = sheet.PhysicalOffsetY;
    geometry.DevPrintW = sheet.PageWidth;
    geometry.DevPrintH = sheet.PageHeight;
    geometry.PaperW = RoundHalfEven32(geometry.DevPaperW * kx);
    geometry.PaperH = RoundHalfEven32(geometry.DevPaperH * ky);
    geometry.OffsetX = RoundHalfEven32(geometry.DevOffsetX * kx);
    geometry.OffsetY = RoundHalfEven32(geometry.DevOffsetY * ky);
    geometry.PrintW = RoundHalfEven32(geometry.DevPrintW * kx);
    geometry.PrintH = RoundHalfEven32(geometry.DevPrintH * ky);
}

bool TfrPrinter::SamePaperSettings(std::int32_t size, std::int32_t width, std::int32_t height, std::int32_t bin,
                                   std::uint8_t orientation) const
{
    // For custom paper the measured size decides and the bin is not compared: against a width of
    // 2100, 2099 matches and 2098 does not.
    if (size == PaperSize && size == kCustomPaperCode) {
        // Sizes read back from a printer's pixels may be off by one tenth of a millimetre.
        return std::abs(std::int64_t{PaperWidth} - width) <= 1 && std::abs(std::int64_t{PaperHeight} - height) <= 1 &&
               orientation == Orientation;
    }
    // Width and height are ignored, as the code stands for them. Asking for the default bin
    // matches whatever bin is current, but a specific bin does not match a current default.
    return size == PaperSize && orientation == Orientation && (bin == Bin || IsDefaultBin(bin));
}

void TfrPrinter::ApplyPaperSettings(std::int32_t size, std::int32_t width, std::int32_t height, std::int32_t bin,
                                    std::uint8_t orientation, bool force)
{
    // During a document the request is dropped, so callers must end the document before changing
    // paper.
    if (PlatformPrinter != nullptr && PlatformPrinter->Printing())
        return;
    if (!force && SamePaperSettings(size, width, height, bin, orientation))
        return;
    PaperSize = size;
    PaperWidth = width;
    PaperHeight = height;
    Orientation = orientation;
    Bin = bin;
    WriteDeviceSettings();
}

void TfrPrinter::ShowPropertiesDialog()
{
    if (PlatformPrinter == nullptr)
        return;
    PrinterDevice& device = PlatformPrinter->Current();
    std::optional<PrinterDeviceMode> mode = device.DeviceMode();
    if (!mode || SettingsDialog == nullptr)
        return;
    if (SettingsDialog->EditDeviceMode(device.Name(), device.Papers(), device.Bins(), *mode))
        device.SetDeviceMode(*mode);
}

void TfrPrinter::Refresh()
{
    ReadDeviceSettings();
}

std::unique_ptr<TfrPrinter> StartReportPrinter(std::unique_ptr<PrinterSystem> platformPrinter,
                                               std::int32_t& defaultPaperSize)
{
    auto printer = std::make_unique<TfrPrinter>(std::move(platformPrinter));
    try {
        printer->AttachPrinter(printer->Platform());
        // The caller's value stays as it was when attaching throws; the printer object is returned
        // either way.
        defaultPaperSize = printer->PaperSize;
    } catch (const std::exception&) {
        // The runtime starts with whatever printers could be listed.
    }
    return printer;
}
