/*
 * Stands in when no printer is installed: it still offers a fixed table of paper sizes, while
 * changing settings, asking for the sheet and each job call raise the same PrinterError.
 */
#include "platform/printer_virtual.h"

namespace {

// Being noreturn lets Sheet call this and end without a return value.
[[noreturn]] void NoPrinterInstalled()
{
    throw PrinterError("No printer is installed");
}

} // namespace

void VirtualPrinterDevice::SetDeviceMode(const PrinterDeviceMode&)
{
    NoPrinterInstalled();
}

PrinterSheet VirtualPrinterDevice::Sheet()
{
    NoPrinterInstalled();
}

std::vector<PrinterPaper> VirtualPrinterDevice::Papers()
{
    std::vector<PrinterPaper> papers;
    papers.reserve(kVirtualPaperSizes.size());
    // The names stay empty; code, width and height come from the table row.
    for (const VirtualPaperSize& row : kVirtualPaperSizes)
        papers.push_back({static_cast<std::uint16_t>(row.Code), {}, row.Width, row.Height});
    return papers;
}

void VirtualPrinterDevice::BeginDocument(const std::string&, int)
{
    NoPrinterInstalled();
}

void VirtualPrinterDevice::NewPage()
{
    NoPrinterInstalled();
}

void VirtualPrinterDevice::EndDocument()
{
    NoPrinterInstalled();
}

void VirtualPrinterDevice::Abort()
{
    NoPrinterInstalled();
}
