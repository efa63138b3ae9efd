#pragma once
// Printer wrappers over recording printers, for the tests of the wrapper and of the viewer's printer
// settings dialog.
#include "platform/printer_recording.h"
#include "report/printer.h"

#include <memory>
#include <string>
#include <vector>

namespace printer_fixture {

inline RecordingPrinterSetup LaserSetup(const std::string& name = "Laser")
{
    RecordingPrinterSetup setup;
    setup.Name = name;
    setup.Papers = {{9, "A4", 2100, 2970}, {1, "Letter", 2159, 2794}, {11, "A5", 1480, 2100}};
    setup.Bins = {{7, "Auto"}, {15, "Tray 1"}, {260, "Manual"}};
    setup.Mode.PaperSize = 9;
    setup.Mode.DefaultSource = 7;
    return setup;
}

// A wrapper started over recording printers, with the devices kept at hand.
struct Printers {
    explicit Printers(std::vector<RecordingPrinterSetup> setups, int defaultIndex = -1)
    {
        std::vector<std::unique_ptr<PrinterDevice>> owned;
        for (RecordingPrinterSetup& setup : setups) {
            auto device = std::make_unique<RecordingPrinterDevice>(std::move(setup));
            devices.push_back(device.get());
            owned.push_back(std::move(device));
        }
        printer = StartReportPrinter(std::make_unique<PrinterSystem>(std::move(owned), defaultIndex), defaultPaperSize);
    }

    TfrPrinterGeometry Geometry()
    {
        TfrPrinterGeometry geometry;
        printer->GetGeometry(geometry);
        return geometry;
    }

    std::vector<RecordingPrinterDevice*> devices;
    std::int32_t defaultPaperSize = 0;
    std::unique_ptr<TfrPrinter> printer;
};

inline std::string PaperState(const TfrPrinter& printer)
{
    return "paper " + std::to_string(printer.PaperSize) + " " + std::to_string(printer.PaperWidth) + "x" +
           std::to_string(printer.PaperHeight) + " bin " + std::to_string(printer.Bin) + " orientation " +
           std::to_string(printer.Orientation);
}

} // namespace printer_fixture
