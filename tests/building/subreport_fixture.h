/*
 * Lays out a report in memory, drives the subreports of one band and reads the resulting texts
 * back from the prepared pages. A test first adds pages and objects, then calls SetUpPages, which
 * makes the run-time bands and starts prepared page 0; after that RunBand finds a band,
 * OutputSubreports draws from it and PlacedOn returns what was written. The steps share one
 * engine, one build state and the main page's current height, so calling them in another order
 * would work on bands or pages not yet made. The constructor links these to the engine and the
 * destructor unlinks them.
 */
#pragma once
// Design pages the test makes, each given its run-time bands by the page set-up as a build does: for
// subreports in bands (the first page's band holding subreport objects that name the other pages,
// its subreport output driven directly) and for the set-up of cross bands.
#include "building/band_subreports.h"
#include "building/engine_start.h"
#include "building/page_build.h"
#include "building/report_values.h"
#include "building/run_band.h"
#include "building/run_time_state_impl.h"
#include "building/script/variables.h"
#include "report/band_view.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/memo.h"
#include "report/prepared_pages.h"
#include "report/report.h"
#include "report/subreport.h"
#include "tests/building/placed_text.h"

#include <QObject>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

class BuiltPages : public ::testing::Test {
protected:
    // A band may end exactly here: with rows 20 high from y 60, the seventh ends at 200 and stays,
    // while the eighth goes to the next page.
    static constexpr std::int32_t Bottom = 200;

    // The main page is added before a test can add others, so it has index 0, and a subreport
    // whose PageIndex is 0 names the page it lies on.
    BuiltPages()
    {
        StartBuildingEngine(engine);
        report->setObjectName("frReport1");
        engine.ActiveReport = report;
        engine.TopReport = report;
        engine.RenderMode = rmPrint;
        engine.BuildState = &state;
        engine.RunTimeState = &runTime;
        ConnectReportValues(engine, *report);
        main = &AddPage();
    }
    // The engine outlives state and runTime, so its pointers to them and to the report are cleared
    // here, before the members are destroyed.
    ~BuiltPages() override
    {
        state.Clear();
        engine.BuildState = nullptr;
        engine.RunTimeState = nullptr;
        engine.ActiveReport = engine.TopReport = nullptr;
        engine.ActivePage = nullptr;
        engine.ActiveBand = nullptr;
        engine.ActiveObject = nullptr;
        DisconnectReportValues(engine, *report);
    }

    // A report page whose content runs from (0, 0) to (700, Bottom).
    TfrPage& AddPage()
    {
        TfrPage& page = report->DesignPages->Add(std::make_unique<TfrPage>(9, 2100, 2970, -1, 0));
        page.MarginMode = 0;
        page.Geometry.PaperW = 700;
        page.Geometry.PaperH = Bottom;
        return page;
    }
    // Pages are compared by address, and a page that does not belong to this report gives -1.
    int IndexOf(const TfrPage& page) const
    {
        for (std::size_t i = 0; i < report->DesignPages->Count(); ++i) {
            if (&report->DesignPages->Page(i) == &page)
                return static_cast<int>(i);
        }
        return -1;
    }
    // The name joins the view's prefix, its position on the page counted from 1 and the page
    // index, so the first object of page 0 ends in "1_0" and names do not clash between pages. The
    // reference stays valid when more objects are added, because the list holds pointers.
    template <typename View>
    View& Add(TfrPage& page, std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height)
    {
        page.Objects.push_back(std::make_unique<View>());
        View& view = static_cast<View&>(*page.Objects.back());
        view.SetBounds(left, top, width, height);
        view.Name = view.NamePrefix + std::to_string(page.Objects.size()) + "_" + std::to_string(IndexOf(page));
        return view;
    }
    // The kind is kept in FrameTyp and the source in FormatText. A number as the source gives that
    // many records: "3" prints rows 1 to 3.
    TfrBandView& AddBand(TfrPage& page, TfrBandKind kind, std::int32_t top, std::int32_t height,
                         const std::string& source = "")
    {
        TfrBandView& band = Add<TfrBandView>(page, 0, top, 700, height);
        band.FrameTyp = kind;
        band.FormatText = source;
        return band;
    }
    TfrMemoView& AddText(TfrPage& page, std::int32_t left, std::int32_t top, const std::string& text)
    {
        TfrMemoView& memo = Add<TfrMemoView>(page, left, top, 100, 20);
        memo.Memo = StringList{text};
        return memo;
    }
    // A page printed through a subreport: a master-data band 20 high over rows, with a text.
    TfrPage& AddRowsPage(const std::string& rows, const std::string& text, std::int32_t height = 20)
    {
        TfrPage& page = AddPage();
        // The text lies at the band's top, so it is written at the y of each record. A height
        // above Bottom, such as 300, makes a band that fits on no page.
        AddBand(page, bkMasterData, 0, height, rows);
        AddText(page, 0, 0, text);
        return page;
    }
    // The printed page must already be in the report, as its index is looked up here.
    TfrSubReportView& AddSubreport(TfrPage& page, std::int32_t left, std::int32_t top, const TfrPage& printed)
    {
        TfrSubReportView& subreport = Add<TfrSubReportView>(page, left, top, 200, 20);
        subreport.PageIndex = IndexOf(printed);
        return subreport;
    }

    // Every page set up for the build, as the passes do, then the first prepared page started.
    void SetUpPages()
    {
        // Two separate loops: binding starts only when each page has been begun, so it does not
        // meet a page without run-time state.
        for (std::size_t i = 0; i < report->DesignPages->Count(); ++i)
            state.PageOf(report->DesignPages->Page(i)).BeginBuild();
        for (std::size_t i = 0; i < report->DesignPages->Count(); ++i)
            state.PageOf(report->DesignPages->Page(i)).BindFieldReferences();
        report->PreparedPages->Add(*main);
        engine.PreparedPageNo = 0;
        engine.ActivePage = main;
        main->CurY = 0;
        main->PageBottomY = Bottom;
        main->ColumnShiftX = 0;
    }
    // The run-time band of a band object.
    static TfrBand& RunBand(const TfrView& view) { return *static_cast<TfrBand*>(view.ParentBand); }
    // The band's subreport output as the band's output at y would start it.
    void OutputSubreports(TfrBand& band, std::int32_t y)
    {
        // DrawSubReports starts at the band's first subreport object; in a band without one the
        // index equals the object count.
        std::size_t first = 0;
        while (first < band.Objects.size() && band.Objects[first]->ObjectType != tcSubReportView)
            ++first;
        // The top is moved to the output height for the drawing and then put back. With y 50, a
        // subreport designed 10 below the band's top starts at 60.
        const std::int32_t designTop = band.Top;
        main->CurY = y;
        band.Top = y;
        band.Completed = true;
        band.MeasuredHeight = band.Height;
        engine.ActiveBand = &band;
        DrawSubReports(band, first);
        band.Top = designTop;
    }

    std::vector<PlacedText> PlacedOn(int index)
    {
        TfrEMFPages& pages = *report->PreparedPages;
        // Dropping the built page makes LoadPageObjects read the objects from the stored page
        // again, so the test sees what was really written.
        pages.Items(index).BuiltPage.reset();
        pages.LoadPageObjects(index);
        engine.ActivePage = main;
        std::vector<PlacedText> placed;
        for (const auto& view : pages.Items(index).BuiltPage->Objects) {
            // Only the first memo line is compared, without its paragraph marks; a view without
            // text gives an empty string.
            std::string text = view->Memo.empty() ? std::string() : view->Memo.front();
            std::erase(text, ParagraphMark);
            placed.push_back({text, view->Left, view->Top});
        }
        return placed;
    }
    int PageCount() const { return report->PreparedPages->Count(); }

    // Members are destroyed from the last to the first: runTime and state go before owner, which
    // deletes the report as its child, and the engine they refer to goes last. Keep this order.
    TfrGlobals engine;
    QObject owner;
    TfrReport* report = new TfrReport(&owner);
    TfrBuildState state{engine};
    TfrBuildRunTimeState runTime{engine};
    TfrPage* main = nullptr;
};
