// The installed-printer list and its job state, over recording devices and with no printer at all.
#include "platform/printer_device.h"
#include "platform/printer_recording.h"
#include "platform/printer_virtual.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Sets up a system of two recording devices with the second as the default, so a call that wrongly
// goes to the first printer in the list shows up in its log. The system owns the devices; the
// struct keeps plain pointers beside it for reading what they recorded.
struct TwoPrinters {
    TwoPrinters()
    {
        std::vector<std::unique_ptr<PrinterDevice>> devices;
        for (const char* name : {"First", "Second"}) {
            RecordingPrinterSetup setup;
            setup.Name = name;
            setup.Papers = {{9, "A4", 2100, 2970}};
            auto device = std::make_unique<RecordingPrinterDevice>(setup);
            // The pointer has to be taken before the move on the next line, which leaves device
            // null.
            recorders.push_back(device.get());
            devices.push_back(std::move(device));
        }
        system = std::make_unique<PrinterSystem>(std::move(devices), 1);
    }

    // Not owning, and usable only while system lives. The order is that of the system's indexes,
    // so recorders[1] is the default printer.
    std::vector<RecordingPrinterDevice*> recorders;
    std::unique_ptr<PrinterSystem> system;
};

} // namespace

TEST(PrinterSystem, JobCallsGoToTheCurrentPrinterInOrder)
{
    TwoPrinters printers;
    PrinterSystem& system = *printers.system;
    EXPECT_EQ(system.PrinterNames(), (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(system.PrinterIndex(), 1) << "the default printer";
    EXPECT_EQ(system.Painter(), nullptr);

    system.Title = "Report";
    system.Copies = 3;
    system.BeginDocument();
    // An assertion rather than an expectation, because the painter is dereferenced right after. It
    // is asked for again after NewPage instead of being kept across pages.
    ASSERT_NE(system.Painter(), nullptr);
    system.Painter()->drawRect(10, 10, 100, 50);
    system.NewPage();
    ASSERT_NE(system.Painter(), nullptr);
    system.Painter()->drawLine(0, 0, 20, 20);
    system.EndDocument();
    EXPECT_FALSE(system.Printing());
    EXPECT_EQ(system.Painter(), nullptr);

    // A count below one reaches the device as one: the log shows copies=1 for this job. The title
    // set before the first job still holds.
    system.Copies = 0;
    system.BeginDocument();
    system.Abort();

    RecordingPrinterDevice& second = *printers.recorders[1];
    EXPECT_EQ(second.Log, (std::vector<std::string>{"begin \"Report\" copies=3", "page", "end",
                                                    "begin \"Report\" copies=1", "abort"}));
    // Two pages come from the first job, one opened by BeginDocument and one by NewPage, and the
    // third from the aborted job. Only NewPage logs "page"; the page that BeginDocument opens has
    // no entry of its own.
    ASSERT_EQ(second.Pages().size(), 3u);
    EXPECT_GT(second.Pages()[0].size(), 0u) << "the first page recorded its drawing";
    EXPECT_TRUE(printers.recorders[0]->Log.empty());
}

TEST(PrinterSystem, JobStateIsChecked)
{
    TwoPrinters printers;
    PrinterSystem& system = *printers.system;
    EXPECT_THROW(system.NewPage(), PrinterError);
    EXPECT_THROW(system.EndDocument(), PrinterError);
    EXPECT_THROW(system.Abort(), PrinterError);
    // A bad index raises out_of_range, while a call at the wrong time raises PrinterError. With
    // two printers the valid indexes are 0 and 1, and a refused index leaves the current one in
    // place.
    EXPECT_THROW(system.SetPrinterIndex(2), std::out_of_range);
    EXPECT_THROW(system.SetPrinterIndex(-1), std::out_of_range);
    EXPECT_EQ(system.PrinterIndex(), 1);

    system.BeginDocument();
    EXPECT_THROW(system.BeginDocument(), PrinterError) << "one job at a time";
    EXPECT_THROW(system.SetPrinterIndex(0), PrinterError) << "no other printer while printing";
    // Choosing the printer that is already current changes nothing, so it is allowed even during a
    // job.
    EXPECT_NO_THROW(system.SetPrinterIndex(1));
    system.EndDocument();
    system.SetPrinterIndex(0);
    EXPECT_EQ(&system.Current(), printers.recorders[0]);
}

TEST(PrinterSystem, DefaultOutsideTheListTakesTheFirst)
{
    // One index below the list and one above it; with two devices only 0 and 1 exist.
    for (const int defaultIndex : {-1, 5}) {
        std::vector<std::unique_ptr<PrinterDevice>> devices;
        devices.push_back(std::make_unique<RecordingPrinterDevice>(RecordingPrinterSetup{}));
        devices.push_back(std::make_unique<RecordingPrinterDevice>(RecordingPrinterSetup{}));
        EXPECT_EQ(PrinterSystem(std::move(devices), defaultIndex).PrinterIndex(), 0) << defaultIndex;
    }
}

TEST(PrinterSystem, WithoutPrintersTheVirtualPrinterStandsInAndCannotPrint)
{
    PrinterSystem system({});
    EXPECT_EQ(system.PrinterCount(), 0);
    EXPECT_TRUE(system.PrinterNames().empty());
    EXPECT_THROW(system.SetPrinterIndex(0), std::out_of_range);
    // Current() gives a usable device even with an empty list, so papers can be asked for without
    // a printer. Its sheet and its jobs raise PrinterError instead.
    PrinterDevice& device = system.Current();
    EXPECT_FALSE(device.DeviceMode().has_value());
    EXPECT_THROW(device.Sheet(), PrinterError);
    const std::vector<PrinterPaper> papers = device.Papers();
    // Stops the test here if the list is shorter, since papers[8] is read next.
    ASSERT_EQ(papers.size(), 67u);
    EXPECT_EQ(papers[8].Code, 9);
    EXPECT_EQ(papers[8].Width, 2100);
    EXPECT_EQ(papers[8].Height, 2970);
    EXPECT_EQ(papers.back().Code, kCustomPaperCode);
    // A start that fails must leave no half-open job behind: the system is not printing and has no
    // painter.
    EXPECT_THROW(system.BeginDocument(), PrinterError);
    EXPECT_FALSE(system.Printing());
    EXPECT_EQ(system.Painter(), nullptr);
}

TEST(RecordingPrinter, ActsLikeADriver)
{
    RecordingPrinterSetup setup;
    setup.Papers = {{9, "A4", 2100, 2970}, {11, "A5", 1480, 2100}};
    setup.Fields = kModeOrientation | kModePaperSize | kModeCopies;
    setup.Resolution = 300;
    // In pixels, taken off on each side: 2480 - 2 * 50 = 2380 across and 1748 - 2 * 50 = 1648 down
    // in the sheet expected below.
    setup.Margin = 50;
    RecordingPrinterDevice device(setup);

    // A copy of the mode, so the edits below reach the device only through SetDeviceMode. The mode
    // is then read back, because the device may take some values and replace others.
    PrinterDeviceMode request = *device.DeviceMode();
    request.PaperSize = 11;
    request.Orientation = kLandscapeMode;
    request.Copies = -4;
    request.DefaultSource = 15;
    device.SetDeviceMode(request);
    PrinterDeviceMode taken = *device.DeviceMode();
    EXPECT_EQ(taken.PaperSize, 11);
    EXPECT_EQ(taken.Orientation, kLandscapeMode);
    EXPECT_EQ(taken.Copies, 1);
    EXPECT_EQ(taken.DefaultSource, kDefaultBinCode) << "a device without bins keeps its own";
    // A5 landscape at 300 dpi: 2100 and 1480 tenths of a millimetre are 2480.3 and 1748.0 pixels.
    EXPECT_EQ(device.Sheet(), (PrinterSheet{2480, 1748, 50, 50, 300, 300, 2380, 1648}));

    // The request now names its own size, 1000 by 1000 tenths of a millimetre, with the field bits
    // for length and width. The device's own Fields have neither bit, so the A5 taken before
    // stays.
    request.PaperSize = kCustomPaperCode;
    request.Fields |= kModePaperLength | kModePaperWidth;
    request.PaperWidth = 1000;
    request.PaperLength = 1000;
    request.Orientation = 7;
    device.SetDeviceMode(request);
    taken = *device.DeviceMode();
    EXPECT_EQ(taken.PaperSize, 11) << "no custom sizes on this device";
    EXPECT_EQ(taken.Orientation, kLandscapeMode) << "an unknown orientation keeps the current one";
}
