// The rebuild road: pages built from a template in this run are built again for the printer chosen
// in the print dialog, when the report asks for it, and printed on that printer's paper.
#include "platform/printer_recording.h"
#include "report/printer.h"
#include "tests/building/forming_fixture.h"
#include "tests/viewer/scripted_viewer.h"
#include "viewer/preview_form.h"

namespace {

// Two printers whose unprintable margins differ: 100 and 400 pixels at 600 dpi.
std::unique_ptr<PrinterSystem> TwoPrinters(std::vector<RecordingPrinterDevice*>& devices)
{
    std::vector<std::unique_ptr<PrinterDevice>> owned;
    for (int margin : {100, 400}) {
        RecordingPrinterSetup setup;
        setup.Name = "Printer" + std::to_string(margin);
        setup.Papers = {{9, "A4", 2100, 2970}};
        setup.Mode.PaperSize = 9;
        setup.Margin = margin;
        owned.push_back(std::make_unique<RecordingPrinterDevice>(setup));
        devices.push_back(static_cast<RecordingPrinterDevice*>(owned.back().get()));
    }
    return std::make_unique<PrinterSystem>(std::move(owned));
}

class RebuildRoad : public ::testing::Test {
protected:
    RebuildRoad() : engine(TwoPrinters(devices)), viewer(InstallScriptedViewer(engine))
    {
        StartBuildingEngine(engine);
        engine.ReportPrinter->SelectPrinter(0);
        report.ShowProgress = false;
        report.ShowPrintDialog = true;
        report.OnBeginDoc = [this] { ++builds; };
        // Margins of 0 are the printable area's edges, so the content starts where the printer can print.
        TfrPage& page = report.DesignPages->Add(std::make_unique<TfrPage>(9, 2100, 2970, -1, 0));
        auto band = std::make_unique<TfrBandView>();
        band->Name = "ReportTitle1";
        band->FrameTyp = bkReportTitle;
        band->SetBounds(0, 0, 700, 40);
        page.Objects.push_back(std::move(band));
        auto memo = std::make_unique<TfrMemoView>();
        memo->SetBounds(0, 0, 100, 20);
        memo->Memo = {"Top"};
        page.Objects.push_back(std::move(memo));
        viewer.AskHook = [this](TfrReport&, int, TfrPrintChoice&) {
            engine.ReportPrinter->SelectPrinter(1);
            return true;
        };
    }

    // Where the text lies on the page the window shows.
    std::int32_t ShownTextTop()
    {
        form.Pages->LoadPageObjects(0);
        const std::int32_t top = form.Pages->Items(0).BuiltPage->Objects.front()->Top;
        form.Pages->Items(0).BuiltPage.reset();
        return top;
    }

    std::vector<RecordingPrinterDevice*> devices;
    TfrGlobals engine;
    ScriptedViewer& viewer;
    TfrReport report;
    TfrPreviewForm form;
    int builds = 0;
};

} // namespace

TEST_F(RebuildRoad, AnotherPrinterInThePrintDialogRebuildsThePagesForItsPaper)
{
    for (bool rebuild : {false, true}) {
        SCOPED_TRACE(rebuild);
        engine.ReportPrinter->SelectPrinter(0);
        builds = 0;
        report.RebuildPrinter = rebuild;
        ASSERT_TRUE(report.BuildFromTemplate());
        form.TakePages(&report);
        form.Init(true);
        // 100 pixels at 600 dpi are 15 report units.
        EXPECT_EQ(ShownTextTop(), 15);
        devices[1]->Log.clear();

        form.PrintBtnClick();
        EXPECT_EQ(builds, rebuild ? 2 : 1);
        EXPECT_EQ(ShownTextTop(), rebuild ? 61 : 15) << "400 pixels: 61 units";
        EXPECT_EQ(devices[1]->Pages().size(), rebuild ? 2u : 1u) << "one page printed in each run so far";
        ASSERT_FALSE(devices[1]->Log.empty());
        EXPECT_EQ(devices[1]->Log.back(), "end");
    }
}
