/*
 * Acts as a printer driver held in memory: settings calls change a stored mode, Sheet computes
 * pixels from that mode, and job calls paint into pictures. Here setup_ is both configuration and
 * live state: its Fields stay the fixed mask of what is honoured, while its Mode changes. Each
 * page gets its own picture, and the one painter moves from each to the next.
 */
#include "platform/printer_recording.h"

#include "platform/rounding.h"

#include <algorithm>

RecordingPrinterDevice::RecordingPrinterDevice(RecordingPrinterSetup setup) : setup_(std::move(setup))
{
    // Replaces any mask the caller put into Mode, so the first read reports just the fields the
    // device honours.
    setup_.Mode.Fields = setup_.Fields;
}

std::string DescribeDeviceMode(const PrinterDeviceMode& mode)
{
    const std::uint32_t customBits = kModePaperLength | kModePaperWidth;
    std::string text = "mode paper=" + std::to_string(mode.PaperSize);
    if ((mode.Fields & customBits) == customBits)
        text += " custom=" + std::to_string(mode.PaperWidth) + "x" + std::to_string(mode.PaperLength);
    return text + " orientation=" + std::to_string(mode.Orientation) + " copies=" + std::to_string(mode.Copies) +
           " bin=" + std::to_string(mode.DefaultSource);
}

std::optional<PrinterDeviceMode> RecordingPrinterDevice::DeviceMode()
{
    ++ModeReads;
    if (FailModeReads)
        return std::nullopt;
    return setup_.Mode;
}

void RecordingPrinterDevice::SetDeviceMode(const PrinterDeviceMode& mode)
{
    Log.push_back(DescribeDeviceMode(mode));
    PrinterDeviceMode& current = setup_.Mode;
    const std::uint32_t customBits = kModePaperLength | kModePaperWidth;
    // A custom size needs code 256, both size bits in the request, both bits honoured by the
    // device, and positive sizes. A request that fails this falls through to the paper list, and
    // if the code is not there either, the paper stays as it was.
    const bool custom = mode.PaperSize == kCustomPaperCode && (mode.Fields & customBits) == customBits &&
                        (setup_.Fields & customBits) == customBits && mode.PaperWidth > 0 && mode.PaperLength > 0;
    const bool offered = std::any_of(setup_.Papers.begin(), setup_.Papers.end(),
                                     [&](const PrinterPaper& paper) { return paper.Code == mode.PaperSize; });
    if (setup_.Fields & kModePaperSize) {
        if (custom) {
            current.PaperSize = kCustomPaperCode;
            current.PaperWidth = mode.PaperWidth;
            current.PaperLength = mode.PaperLength;
        } else if (offered) {
            current.PaperSize = mode.PaperSize;
        }
    }
    // The mask follows the paper now in use, not the request. With paper 9 the length and width
    // bits are dropped, so sizes left over from an earlier custom paper are not reported as valid.
    current.Fields = current.PaperSize == kCustomPaperCode ? setup_.Fields : setup_.Fields & ~customBits;
    if ((setup_.Fields & kModeOrientation) &&
        (mode.Orientation == kPortraitMode || mode.Orientation == kLandscapeMode))
        current.Orientation = mode.Orientation;
    if (setup_.Fields & kModeCopies)
        current.Copies = std::max<std::int16_t>(mode.Copies, 1);
    if (setup_.Fields & kModeDefaultSource)
        current.DefaultSource = mode.DefaultSource;
}

PrinterSheet RecordingPrinterDevice::Sheet()
{
    // Returned as it stands, so even a sheet that CheckPrinterSheet refuses can be reported.
    if (FixedSheet)
        return *FixedSheet;
    const PrinterDeviceMode& mode = setup_.Mode;
    std::int64_t width = mode.PaperWidth;
    std::int64_t height = mode.PaperLength;
    if (mode.PaperSize != kCustomPaperCode) {
        const auto paper = std::find_if(setup_.Papers.begin(), setup_.Papers.end(),
                                        [&](const PrinterPaper& p) { return p.Code == mode.PaperSize; });
        // The configured starting mode is not checked against the list, so its paper may be
        // missing here.
        if (paper == setup_.Papers.end())
            throw PrinterError("Printer \"" + setup_.Name + "\" has no paper " + std::to_string(mode.PaperSize));
        width = paper->Width;
        height = paper->Height;
    }
    if (mode.Orientation == kLandscapeMode)
        std::swap(width, height);
    // An inch is 254 tenths of a millimetre: a width of 2100 at 600 dpi gives 1260000 / 254 =
    // 4960.63, so 4961 pixels.
    const auto pixels = [&](std::int64_t tenthsOfMillimetre) {
        return RoundHalfEven32(static_cast<double>(tenthsOfMillimetre * setup_.Resolution) / 254.0);
    };
    PrinterSheet sheet;
    sheet.PhysicalWidth = pixels(width);
    sheet.PhysicalHeight = pixels(height);
    sheet.PhysicalOffsetX = setup_.Margin;
    sheet.PhysicalOffsetY = setup_.Margin;
    sheet.PixelsPerInchX = setup_.Resolution;
    sheet.PixelsPerInchY = setup_.Resolution;
    // The margin comes off both sides: 4961 pixels with a margin of 100 leave 4761. Too large a
    // margin gives a negative size, which is left to CheckPrinterSheet to refuse.
    sheet.PageWidth = sheet.PhysicalWidth - 2 * setup_.Margin;
    sheet.PageHeight = sheet.PhysicalHeight - 2 * setup_.Margin;
    return sheet;
}

std::vector<PrinterPaper> RecordingPrinterDevice::Papers()
{
    if (FailPaperReads)
        throw PrinterError("Printer \"" + setup_.Name + "\" does not answer");
    return setup_.Papers;
}

std::vector<PrinterBin> RecordingPrinterDevice::Bins()
{
    return setup_.Bins;
}

void RecordingPrinterDevice::StartPage()
{
    // A deque does not move its elements when it grows at the end, so the painter's target and the
    // pictures seen through Pages stay in place.
    pages_.emplace_back();
    painter_.begin(&pages_.back());
}

void RecordingPrinterDevice::BeginDocument(const std::string& title, int copies)
{
    Log.push_back("begin \"" + title + "\" copies=" + std::to_string(copies));
    StartPage();
}

void RecordingPrinterDevice::NewPage()
{
    Log.push_back("page");
    // The painter must leave the finished picture first, because begin fails on a painter that is
    // still active.
    painter_.end();
    StartPage();
}

void RecordingPrinterDevice::EndDocument()
{
    Log.push_back("end");
    painter_.end();
}

void RecordingPrinterDevice::Abort()
{
    // The pages painted so far stay in pages_; the log line is what tells an aborted document from
    // a finished one.
    Log.push_back("abort");
    painter_.end();
}

QPainter* RecordingPrinterDevice::Painter()
{
    return painter_.isActive() ? &painter_ : nullptr;
}
