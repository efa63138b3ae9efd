#pragma once
// Bands output on a page that the test sets up: a started engine building a report, a design page
// whose content runs from y 0 to Bottom, run-time bands of every kind, and a page side that starts
// columns and pages the plain way (no headers repeated) and counts what it was asked to do.
#include "building/band_aggregates.h"
#include "building/data/report_dataset.h"
#include "building/engine_start.h"
#include "building/report_values.h"
#include "building/run_band.h"
#include "building/run_time_state.h"
#include "building/script/interpreter.h"
#include "building/script/parser.h"
#include "building/script/variables.h"
#include "report/band_view.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/memo.h"
#include "report/prepared_pages.h"
#include "report/report.h"
#include "report/report_values.h"

#include <QObject>
#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// What the values read of the bands: the active band's counters and the page's position.
class BandsRunTimeState : public TfrRunTimeState {
public:
    explicit BandsRunTimeState(TfrGlobals& engine) : engine_(engine) {}

    std::int32_t LineNo() override { return ActiveRunBand(engine_) ? ActiveRunBand(engine_)->LineNo : 0; }
    std::int32_t LineThroughNo() override { return ActiveRunBand(engine_) ? ActiveRunBand(engine_)->LineThroughNo : 0; }
    std::int32_t ColumnNo() override { return engine_.ActivePage ? engine_.ActivePage->ColumnNo : 0; }
    std::int32_t RecordNo() override { return engine_.ActivePage ? engine_.ActivePage->RecordNo : 0; }
    std::int32_t CurY() override { return engine_.ActivePage ? engine_.ActivePage->CurY : 0; }
    std::int32_t PageBottomY() override { return engine_.ActivePage ? engine_.ActivePage->PageBottomY : 0; }
    TDataSet* DefaultDataSet() override { return nullptr; }
    void RequestNewPage() override
    {
        if (TfrBand* band = ActiveRunBand(engine_))
            ++band->PendingNewPages;
    }
    void RequestNewColumn() override
    {
        if (TfrBand* band = ActiveRunBand(engine_))
            ++band->PendingNewColumns;
    }
    void OutputBandByName(const std::string&) override {}
    TfrAggregateBand* ActiveBand() override { return ActiveRunBand(engine_); }

private:
    TfrGlobals& engine_;
};

// "line 1" to "line count".
inline StringList NumberedLines(int count)
{
    StringList lines;
    for (int i = 1; i <= count; ++i)
        lines.push_back("line " + std::to_string(i));
    return lines;
}

class Bands : public ::testing::Test, public TfrBandHost {
protected:
    static constexpr std::int32_t Bottom = 1000;

    Bands()
    {
        StartBuildingEngine(engine);
        report->setObjectName("frReport1");
        page = &report->DesignPages->Add(std::make_unique<TfrPage>(9, 2100, 2970, -1, 0));
        page->MarginMode = 0; // content from 0 to the sheet's edges
        engine.ActiveReport = report;
        engine.TopReport = report;
        engine.ActivePage = page;
        engine.RenderMode = rmPrint;
        engine.RunTimeState = &state;
        ConnectReportValues(engine, *report);
        for (int kind = 0; kind < kBandKindCount; ++kind) {
            owned.push_back(std::make_unique<TfrBand>(engine, static_cast<TfrBandKind>(kind), *page, *this));
            chains[static_cast<std::size_t>(kind)] = owned.back().get();
        }
        page->Columns = 1;
        AdvancePage();
        pagesStarted = 0;
    }
    ~Bands() override
    {
        owned.clear();
        engine.ActiveReport = engine.TopReport = nullptr;
        engine.ActivePage = nullptr;
        engine.ActiveBand = nullptr;
        engine.ActiveObject = nullptr;
        engine.RunTimeState = nullptr;
        DisconnectReportValues(engine, *report);
    }

    // TfrBandHost.
    TfrBand* FirstBand(TfrBandKind kind) const override { return chains[kind]; }
    TfrBand* LastOutputBand() const override { return lastOutput; }
    void SetLastOutputBand(TfrBand* band) override { lastOutput = band; }
    void AdvanceColumn(TfrBand&) override
    {
        // Counts each request, also one that ends in a new page. With two columns of 340 and a gap
        // of 20, the first request shifts output by 360 and the second starts a page.
        ++columnMoves;
        if (page->ColumnIndex < page->Columns - 1) {
            ++page->ColumnIndex;
            page->ColumnShiftX += page->ColumnWidth + page->ColumnGap;
            page->CurY = page->ColumnTopY;
        } else {
            AdvancePage();
        }
    }
    void AdvancePage() override
    {
        ++pagesStarted;
        // The prepared page has to be added first, because its number is taken from the count.
        report->PreparedPages->Add(*page);
        engine.PreparedPageNo = report->PreparedPages->Count() - 1;
        page->ColumnIndex = 0;
        page->ColumnShiftX = page->ContentLeft();
        page->CurY = page->ContentTop();
        // AdvanceColumn returns to this position, so later columns start level with the first.
        page->ColumnTopY = page->CurY;
        page->PageBottomY = Bottom;
    }

    // A band configured from a new band object at design y top; the first of a kind configures the
    // chain head, the next ones are appended.
    TfrBand& AddBand(TfrBandKind kind, const std::string& name, std::int32_t top, std::int32_t height,
                     std::uint16_t flags = 0)
    {
        page->Objects.push_back(std::make_unique<TfrBandView>());
        auto* view = static_cast<TfrBandView*>(page->Objects.back().get());
        view->Name = name;
        view->FrameTyp = kind;
        view->SetBounds(0, top, 700, height);
        view->Flags = flags;
        TfrBand* band = chains[kind];
        if (band->View) {
            while (band->NextBand)
                band = band->NextBand;
            owned.push_back(std::make_unique<TfrBand>(engine, kind, *page, *this));
            owned.back()->PrevBand = band;
            band->NextBand = owned.back().get();
            band = owned.back().get();
        }
        band->View = view;
        band->BandName = name;
        band->Top = top;
        band->Height = height;
        band->Flags = flags;
        band->Stretched = (flags & band_flag::kStretched) != 0;
        band->Breaked = (flags & band_flag::kBreaked) != 0;
        band->FormNewPage = (flags & band_flag::kFormNewPage) != 0;
        band->PrintChildIfInvisible = (flags & band_flag::kPrintChildIfInvisible) != 0;
        view->ParentBand = band;
        return *band;
    }

    // A text object in band at band-relative (left, top); its record is the prepared one.
    TfrMemoView& AddMemo(TfrBand& band, std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height,
                         const std::string& text)
    {
        page->Objects.push_back(std::make_unique<TfrMemoView>());
        auto* memo = static_cast<TfrMemoView*>(page->Objects.back().get());
        // The count includes band objects: the first text after one band is "Memo2". Nothing is
        // taken from the list, so the names stay unique.
        memo->Name = "Memo" + std::to_string(page->Objects.size());
        memo->SetBounds(left, top, width, height);
        memo->Memo = StringList{text};
        memo->PreparedMode = 1;
        memo->ParentBand = &band;
        // The order of this list is the order of output.
        band.Objects.push_back(memo);
        return *memo;
    }

    // The objects written so far onto prepared page index.
    const std::vector<std::unique_ptr<TfrView>>& Written(int index)
    {
        TfrEMFPages& pages = *report->PreparedPages;
        // Dropping the loaded objects makes the next call read the page afresh, with everything
        // written since. References from an earlier call for the same index are invalid after
        // that.
        pages.Items(index).BuiltPage.reset();
        pages.LoadPageObjects(index);
        // Later output needs the design page to be active, whatever the load has left there.
        engine.ActivePage = page;
        return pages.Items(index).BuiltPage->Objects;
    }
    // The first line of each text written onto page index, paragraph marks left out.
    std::vector<std::string> Texts(int index)
    {
        std::vector<std::string> texts;
        for (const auto& view : Written(index)) {
            // An object without text gives an empty string, which keeps the result as long as
            // Written's list.
            std::string text = view->Memo.empty() ? std::string() : view->Memo.front();
            std::erase(text, ParagraphMark);
            texts.push_back(text);
        }
        return texts;
    }
    int PageCount() const { return report->PreparedPages->Count(); }
    void SetVariable(const std::string& name, const Variant& value) { engine.ScriptVariables->SetValueByName(name, value); }

    // Declared first and so destroyed last: it outlives the state that refers to it and owner,
    // which deletes the report as its parent.
    TfrGlobals engine;
    QObject owner;
    TfrReport* report = new TfrReport(&owner);
    TfrPage* page = nullptr;
    BandsRunTimeState state{engine};
    std::vector<std::unique_ptr<TfrBand>> owned;
    std::array<TfrBand*, kBandKindCount> chains{};
    TfrBand* lastOutput = nullptr;
    int columnMoves = 0;
    int pagesStarted = 0;
};
