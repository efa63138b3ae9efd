// 100,000 records of a master data band output into prepared pages: four text objects per record
// (two bracketed fields, a number formatted by its suffix, a running SUM), pages started when the band
// does not fit. Baseline in the same run: the same four texts expanded through the report values for
// the same records without any band (the running sum kept in a script variable). Printed last: the
// ratio of CPU times (target at most 4) and the heap the prepared pages hold against the bytes of
// their page streams (target at most 1.5).
#include "building/band_aggregates.h"
#include "building/engine_start.h"
#include "building/report_values.h"
#include "building/run_band.h"
#include "building/run_time_state.h"
#include "building/script/variables.h"
#include "platform/dataset_memory.h"
#include "report/band_view.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/memo.h"
#include "report/prepared_pages.h"
#include "report/report.h"
#include "report/report_values.h"

#include "bench/bench_ratios.h"
#include "start/start.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRecords = 100'000;

// The order matters: the baseline takes the first three by index and replaces the fourth, whose
// SUM names a band.
const char* const kTexts[] = {
    "[Table1.\"name\"]",
    "[Table1.\"city\"]",
    "[Table1.\"amount\" #N#,##0.00]",
    "[SUM([Table1.\"amount\"], MasterData1)]",
};

// What the aggregate functions read of the bands while they are output.
class State : public TfrRunTimeState {
public:
    explicit State(TfrGlobals& engine) : engine_(engine) {}
    std::int32_t LineNo() override { return 0; }
    std::int32_t LineThroughNo() override { return 0; }
    std::int32_t ColumnNo() override { return 1; }
    std::int32_t RecordNo() override { return 0; }
    std::int32_t CurY() override { return engine_.ActivePage->CurY; }
    std::int32_t PageBottomY() override { return engine_.ActivePage->PageBottomY; }
    TDataSet* DefaultDataSet() override { return nullptr; }
    void RequestNewPage() override {}
    void RequestNewColumn() override {}
    void OutputBandByName(const std::string&) override {}
    TfrAggregateBand* ActiveBand() override { return ActiveRunBand(engine_); }

private:
    TfrGlobals& engine_;
};

// A report of one design page over an in-memory table, with the page side a band needs: pages of
// 1,000 units started plainly, no columns.
class Build : public TfrBandHost {
public:
    Build()
    {
        report = new TfrReport(&owner);
        table = new TMemoryTable(&owner);
        table->setObjectName("Table1");
        table->AddFieldDef("name", ftString);
        table->AddFieldDef("city", ftString);
        table->AddFieldDef("amount", ftFloat);
        for (int row = 0; row < kRecords; ++row)
            table->AppendRow({Variant("Customer " + std::to_string(row)), Variant(row % 2 ? "Kazan" : "Omsk"),
                              Variant(row * 12.25 + 0.5)});
        table->Open();
        page = &report->DesignPages->Add(std::make_unique<TfrPage>(9, 2100, 2970, -1, 0));
        page->MarginMode = 0;
        page->Columns = 1;
        engine.ActiveReport = engine.TopReport = report;
        engine.ActivePage = page;
        engine.RenderMode = rmPrint;
        engine.RunTimeState = &state;
        ConnectReportValues(engine, *report);
        for (int kind = 0; kind < kBandKindCount; ++kind)
            bands[static_cast<std::size_t>(kind)] =
                std::make_unique<TfrBand>(engine, static_cast<TfrBandKind>(kind), *page, *this);
        page->Objects.push_back(std::make_unique<TfrBandView>());
        TfrView* view = page->Objects.back().get();
        view->Name = "MasterData1";
        view->FrameTyp = bkMasterData;
        data = bands[bkMasterData].get();
        data->View = static_cast<TfrBandView*>(view);
        data->BandName = "MasterData1";
        data->Height = 20;
        view->ParentBand = data;
        std::int32_t left = 0;
        for (const char* text : kTexts) {
            page->Objects.push_back(std::make_unique<TfrMemoView>());
            auto* memo = static_cast<TfrMemoView*>(page->Objects.back().get());
            memo->SetBounds(left, 0, 170, 20);
            memo->Memo = StringList{text};
            memo->PreparedMode = 1;
            memo->ParentBand = data;
            data->Objects.push_back(memo);
            left += 175;
        }
        // The band's own SUM registers in its own store and keeps running from record to record.
        state.Aggregates = {true, data};
        data->RegisterAggregates();
        state.Aggregates = {};
        data->KeepAggregates = true;
    }
    ~Build() override
    {
        for (auto& band : bands)
            band.reset();
        DisconnectReportValues(engine, *report);
        engine.ActiveReport = engine.TopReport = nullptr;
        engine.ActivePage = nullptr;
        engine.ActiveBand = nullptr;
        engine.ActiveObject = nullptr;
        engine.RunTimeState = nullptr;
    }

    TfrBand* FirstBand(TfrBandKind kind) const override { return bands[kind].get(); }
    TfrBand* LastOutputBand() const override { return last; }
    void SetLastOutputBand(TfrBand* band) override { last = band; }
    // With a single column, the next column is the next page.
    void AdvanceColumn(TfrBand&) override { AdvancePage(); }
    // Run calls this for the first page; after that the band asks for a page when it no longer
    // fits. Resetting CurY and PageBottomY gives it the full 1,000 units again.
    void AdvancePage() override
    {
        report->PreparedPages->Add(*page);
        // Page numbers count from 0: after the third page is added this is 2.
        engine.PreparedPageNo = report->PreparedPages->Count() - 1;
        page->CurY = 0;
        page->PageBottomY = 1000;
    }

    void Run()
    {
        report->PreparedPages->Clear();
        // Entry 0 is the SUM, the only aggregate among the four texts. KeepAggregates leaves it
        // running, so without this reset a second run would start from the first one's total.
        data->Totals.SetValueByIndex(0, Variant(0));
        // A page must be open before the first record is drawn.
        AdvancePage();
        for (table->First(); !table->Eof(); table->Next())
            data->Draw();
    }
    // The size of the object streams of all prepared pages, which the benchmark divides the heap
    // growth by.
    std::int64_t StreamBytes() const
    {
        std::int64_t bytes = 0;
        for (int i = 0; i < report->PreparedPages->Count(); ++i)
            bytes += report->PreparedPages->Items(i).ObjectStream->Size();
        return bytes;
    }

    StartedEngine engine{{.Barcode = false}};
    QObject owner;
    TfrReport* report = nullptr;
    TMemoryTable* table = nullptr;
    TfrPage* page = nullptr;
    State state{engine};
    std::array<std::unique_ptr<TfrBand>, kBandKindCount> bands;
    TfrBand* data = nullptr;
    TfrBand* last = nullptr;
};

// Counts bytes handed out by malloc and not yet freed, so freed memory that the allocator keeps
// for reuse is left out.
std::size_t HeapInUse() { return mallinfo2().uordblks; }

void BM_BandsIntoPreparedPages(benchmark::State& state)
{
    Build build;
    double heapRatio = 0;
    for (auto _ : state) {
        // Run clears the pages too, but the pages of the previous iteration must be gone before
        // the first heap reading, or their release would hide part of the growth.
        build.report->PreparedPages->Clear();
        const std::size_t before = HeapInUse();
        build.Run();
        const std::size_t after = HeapInUse();
        // Growth of 30 MB for 20 MB of streams gives 1.5. Each iteration overwrites the value, so
        // the last one is reported.
        heapRatio = static_cast<double>(after - before) / static_cast<double>(build.StreamBytes());
    }
    state.counters["pages"] = build.report->PreparedPages->Count();
    state.counters["heap_per_stream_byte"] = heapRatio;
    // Bands 20 units high on a page of 1,000 units go 50 to a page, so 100,000 records must fill
    // 2,000 pages.
    if (build.report->PreparedPages->Count() != kRecords / 50)
        state.SkipWithError("wrong page count");
}
BENCHMARK(BM_BandsIntoPreparedPages)->Unit(benchmark::kMillisecond);

void BM_SameTextsWithoutBands(benchmark::State& state)
{
    Build build;
    std::vector<std::unique_ptr<TfrMemoView>> memos;
    for (const char* text : {kTexts[0], kTexts[1], kTexts[2], "[RUNNINGSUM]"}) {
        memos.push_back(std::make_unique<TfrMemoView>());
        memos.back()->Memo = StringList{text};
    }
    TfrVariables& variables = *build.engine.ScriptVariables;
    const TfrMemoExpressionEvaluator evaluate = ActiveReportEvaluator(build.engine);
    std::size_t bytes = 0;
    for (auto _ : state) {
        double sum = 0;
        for (build.table->First(); !build.table->Eof(); build.table->Next()) {
            variables.SetValueByName("RUNNINGSUM", Variant(sum));
            for (auto& memo : memos) {
                build.engine.ActiveObject = memo.get();
                memo->ExpandText(evaluate);
                bytes += memo->ExpandedMemo.front().size();
            }
            sum += build.table->FieldByName("amount").Value().ToDouble();
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_SameTextsWithoutBands)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    PrepareProcessEnvironment();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.PrintRatio("100,000 band records into prepared pages / the same texts without bands",
                        "BM_BandsIntoPreparedPages", "BM_SameTextsWithoutBands", "target at most 4");
    std::printf("prepared-page heap / page stream bytes: %.2f (target at most 1.5)\n",
                reporter.Counter("BM_BandsIntoPreparedPages", "heap_per_stream_byte"));
    benchmark::Shutdown();
    return 0;
}
