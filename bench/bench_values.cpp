// A text object's line "[Table1."amount" #N#,##0.00] руб." expanded 1,000,000 times while an in-memory
// dataset of 1,000 rows is walked (back to its first row at the end): the field found through the
// report's dictionary, its value formatted by the suffix, the text put together. Baseline in the
// same run: the same numbers printed by snprintf("%.2f") with the thousands grouped by hand and the
// same text appended. Beside it, FormatFloat alone with the pattern. Ratios of CPU times printed
// last; target for the memo line at most 3.
#include "building/engine_start.h"
#include "building/report_values.h"
#include "platform/codepage.h"
#include "platform/dataset_memory.h"
#include "platform/format.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/memo.h"
#include "report/report.h"
#include "report/report_values.h"

#include "bench/bench_ratios.h"
#include "start/start.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kEvaluations = 1'000'000;
constexpr int kRows = 1'000;

double Amount(int row)
{
    return row * 1234.567 + 0.5;
}

FormatSettings PointSettings()
{
    FormatSettings settings = DefaultFormatSettings();
    settings.DecimalSeparator = '.';
    return settings;
}

// "#,##0.00" the plain way: two decimals from snprintf, a separator put before every third integer digit.
std::string GroupedBySnprintf(double value, char thousands)
{
    char printed[64];
    const int length = std::snprintf(printed, sizeof printed, "%.2f", value);
    const int sign = printed[0] == '-' ? 1 : 0;
    const int integers = length - 3 - sign;
    std::string text(printed, static_cast<std::size_t>(sign));
    for (int i = 0; i < integers; ++i) {
        if (i > 0 && (integers - i) % 3 == 0)
            text += thousands;
        text += printed[sign + i];
    }
    text.append(printed + length - 3, 3);
    return text;
}

std::string Rubles()
{
    return ToProgramText(QString::fromUtf8(" руб."));
}

void BM_MemoLineOverDataset(benchmark::State& state)
{
    StartedEngine engine({.Barcode = false});
    QObject owner;
    auto* report = new TfrReport(&owner);
    auto* table = new TMemoryTable(&owner);
    table->setObjectName("Table1");
    table->AddFieldDef("amount", ftFloat);
    for (int row = 0; row < kRows; ++row)
        table->AppendRow({Variant(Amount(row))});
    table->Open();
    TfrPage& page = report->DesignPages->Add(std::make_unique<TfrPage>(9, 2100, 2970, -1, 0));
    page.Objects.push_back(std::make_unique<TfrMemoView>());
    auto& memo = static_cast<TfrMemoView&>(*page.Objects.back());
    memo.Memo = {"[Table1.\"amount\" #N#,##0.00]" + Rubles()};
    engine.ActiveReport = engine.TopReport = report;
    engine.ActivePage = &page;
    engine.ActiveObject = &memo;
    ConnectReportValues(engine, *report);
    const TfrMemoExpressionEvaluator evaluate = ActiveReportEvaluator(engine);
    std::size_t bytes = 0;
    for (auto _ : state) {
        table->First();
        for (int i = 0; i < kEvaluations; ++i) {
            memo.ExpandText(evaluate);
            bytes += memo.ExpandedMemo.front().size();
            table->Next();
            if (table->Eof())
                table->First();
        }
        benchmark::DoNotOptimize(bytes);
    }
    const double last = Amount((kEvaluations - 1) % kRows);
    if (memo.ExpandedMemo.front() != FormatFloat("#,##0.00", last, PointSettings()) + Rubles())
        state.SkipWithError("wrong text");
    DisconnectReportValues(engine, *report);
    engine.ActiveReport = engine.TopReport = nullptr;
    engine.ActivePage = nullptr;
    engine.ActiveObject = nullptr;
}
BENCHMARK(BM_MemoLineOverDataset)->Unit(benchmark::kMillisecond);

std::vector<double> Amounts()
{
    std::vector<double> amounts;
    for (int row = 0; row < kRows; ++row)
        amounts.push_back(Amount(row));
    return amounts;
}

void BM_SnprintfGrouped(benchmark::State& state)
{
    const std::vector<double> amounts = Amounts();
    const FormatSettings settings = PointSettings();
    // The same texts, but on exact halves of a cent (two of the amounts), which snprintf rounds to even.
    for (const double amount : amounts)
        if (GroupedBySnprintf(amount, settings.ThousandSeparator) != FormatFloat("#,##0.00", amount, settings) &&
            std::fmod(amount * 1000, 10) != 5) {
            state.SkipWithError("the baseline's text differs");
            return;
        }
    const std::string rubles = Rubles();
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < kEvaluations; ++i) {
            std::string text =
                GroupedBySnprintf(amounts[static_cast<std::size_t>(i % kRows)], settings.ThousandSeparator);
            text += rubles;
            bytes += text.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_SnprintfGrouped)->Unit(benchmark::kMillisecond);

void BM_FormatFloatAlone(benchmark::State& state)
{
    const std::vector<double> amounts = Amounts();
    const FormatSettings settings = PointSettings();
    const std::string rubles = Rubles();
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < kEvaluations; ++i) {
            std::string text = FormatFloat("#,##0.00", amounts[static_cast<std::size_t>(i % kRows)], settings);
            text += rubles;
            bytes += text.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_FormatFloatAlone)->Unit(benchmark::kMillisecond);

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
    reporter.PrintRatio("1,000,000 memo lines over a dataset / snprintf with grouping", "BM_MemoLineOverDataset",
                        "BM_SnprintfGrouped", "target at most 3");
    reporter.PrintRatio("FormatFloat alone / snprintf with grouping", "BM_FormatFloatAlone", "BM_SnprintfGrouped",
                        "for information");
    benchmark::Shutdown();
    return 0;
}
