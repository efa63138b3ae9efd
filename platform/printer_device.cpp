/*
 * Checks the sheet a device reports, and runs the list of installed printers as a small state
 * machine around one printing flag. Each job call checks that flag first and then goes to
 * whichever device Current returns, so BeginDocument must come before NewPage, EndDocument or
 * Abort. An open document also pins the current printer.
 */
#include "platform/printer_device.h"

#include "platform/printer_virtual.h"

#include <QPainter>

void CheckPrinterSheet(const PrinterSheet& sheet, const std::string& printerName)
{
    // The sums are made in 64 bits, so a huge offset plus page size cannot wrap round and pass. A
    // 4961-pixel width with offset 100 and page width 4761 passes, since 4861 is within 4961.
    const bool fits = sheet.PixelsPerInchX > 0 && sheet.PixelsPerInchY > 0 && sheet.PhysicalWidth > 0 &&
                      sheet.PhysicalHeight > 0 && sheet.PhysicalOffsetX >= 0 && sheet.PhysicalOffsetY >= 0 &&
                      sheet.PageWidth > 0 && sheet.PageHeight > 0 &&
                      std::int64_t{sheet.PhysicalOffsetX} + sheet.PageWidth <= sheet.PhysicalWidth &&
                      std::int64_t{sheet.PhysicalOffsetY} + sheet.PageHeight <= sheet.PhysicalHeight;
    if (!fits)
        throw PrinterError("Printer \"" + printerName + "\" reports an invalid sheet: " +
                           std::to_string(sheet.PhysicalWidth) + "x" + std::to_string(sheet.PhysicalHeight) +
                           " pixels at " + std::to_string(sheet.PixelsPerInchX) + "x" +
                           std::to_string(sheet.PixelsPerInchY) + " dpi, printable " +
                           std::to_string(sheet.PageWidth) + "x" + std::to_string(sheet.PageHeight) + " at " +
                           std::to_string(sheet.PhysicalOffsetX) + "," + std::to_string(sheet.PhysicalOffsetY));
}

PrinterSystem::PrinterSystem(std::vector<std::unique_ptr<PrinterDevice>> devices, int defaultIndex)
    : devices_(std::move(devices)), virtualDevice_(std::make_unique<VirtualPrinterDevice>())
{
    if (defaultIndex >= 0 && defaultIndex < PrinterCount())
        index_ = defaultIndex;
}

PrinterSystem::~PrinterSystem()
{
    if (printing_) {
        try {
            Current().Abort();
        } catch (...) {
            // Nothing can be reported from here; the document is lost either way.
        }
    }
}

std::vector<std::string> PrinterSystem::PrinterNames() const
{
    std::vector<std::string> names;
    names.reserve(devices_.size());
    for (const auto& device : devices_)
        names.push_back(device->Name());
    return names;
}

void PrinterSystem::SetPrinterIndex(int index)
{
    if (index < 0 || index >= PrinterCount())
        throw std::out_of_range("Printer index " + std::to_string(index) + " is out of range (" +
                                std::to_string(PrinterCount()) + " printers)");
    // Choosing the current printer again is allowed even while printing. A real change would send
    // the rest of the job to a device that never began it.
    if (index != index_)
        CheckPrinting(false);
    index_ = index;
}

PrinterDevice& PrinterSystem::Current()
{
    // This test must come first: index_ is 0 even when the list is empty.
    if (devices_.empty())
        return *virtualDevice_;
    return *devices_[static_cast<std::size_t>(index_)];
}

void PrinterSystem::CheckPrinting(bool expected) const
{
    if (printing_ && !expected)
        throw PrinterError("Printing in progress");
    if (!printing_ && expected)
        throw PrinterError("Printer is not currently printing");
}

void PrinterSystem::BeginDocument()
{
    CheckPrinting(false);
    Current().BeginDocument(Title, Copies < 1 ? 1 : Copies);
    // Set only after the device has accepted the job, so a throw above leaves the system idle and
    // able to begin again.
    printing_ = true;
}

void PrinterSystem::NewPage()
{
    CheckPrinting(true);
    Current().NewPage();
}

void PrinterSystem::EndDocument()
{
    CheckPrinting(true);
    // The job is over even when sending it fails.
    printing_ = false;
    Current().EndDocument();
}

void PrinterSystem::Abort()
{
    CheckPrinting(true);
    // Cleared before the call, so a device that throws does not leave the system stuck in printing
    // or make the destructor abort a second time.
    printing_ = false;
    Current().Abort();
}

QPainter* PrinterSystem::Painter()
{
    return printing_ ? Current().Painter() : nullptr;
}
