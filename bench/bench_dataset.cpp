// Walking the rows of a 4-column SQLite table through a report dataset (TfrDBDataSet over
// TSqliteQuery: First, Next, Eof and FieldValue of every column, texts becoming code page 1251) against
// the fair limit in the same run: a plain sqlite3_step loop reading the same columns as SQLite gives
// them. Times are CPU times of the benchmark thread; the ratios (target at most 2) are printed last,
// for 100,000 and 1,000,000 rows. The counters show the resident memory when the walk starts and the
// most it reached while walking (sampled every 50,000 rows), which should not grow with the row count,
// and the most rows the dataset held at once.
#include "building/data/data_helpers.h"
#include "building/data/report_dataset.h"
#include "platform/dataset_sqlite.h"

#include "bench/bench_ratios.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr std::int64_t kTableRows = 1'000'000;
constexpr std::int64_t kSampleEvery = 50'000;

void Run(sqlite3* database, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(database, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

// The table, made once for the whole run: an integer, a Cyrillic text, a real and another integer.
const std::string& DatabasePath()
{
    static QTemporaryDir folder;
    static const std::string path = [] {
        const std::string file = folder.filePath("bench.db").toStdString();
        sqlite3* database = nullptr;
        sqlite3_open(file.c_str(), &database);
        Run(database, "CREATE TABLE orders (id INTEGER, customer TEXT, amount REAL, quantity INTEGER);"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)"
                      "INSERT INTO orders SELECT i, 'Покупатель № ' || (i % 977), i * 0.25, i % 100 FROM n;");
        sqlite3_close(database);
        return file;
    }();
    return path;
}

std::string Query(std::int64_t rows)
{
    return "SELECT id, customer, amount, quantity FROM orders LIMIT " + std::to_string(rows);
}

double ResidentMegabytes()
{
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Tracks the resident memory of one walk.
struct MemoryWatch {
    double start = ResidentMegabytes();
    double peak = start;
    void Sample(std::int64_t row)
    {
        if (row % kSampleEvery == 0)
            peak = std::max(peak, ResidentMegabytes());
    }
    void Report(benchmark::State& state) const
    {
        state.counters["rss_start_MB"] = start;
        state.counters["rss_peak_MB"] = peak;
    }
};

void BM_PlainSqliteStep(benchmark::State& state)
{
    const std::int64_t rows = state.range(0);
    const std::string sql = Query(rows);
    MemoryWatch memory;
    for (auto _ : state) {
        sqlite3* database = nullptr;
        sqlite3_open_v2(DatabasePath().c_str(), &database, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(database, sql.c_str(), -1, &statement, nullptr);
        std::int64_t sum = 0, row = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            sum += sqlite3_column_int64(statement, 0);
            const unsigned char* text = sqlite3_column_text(statement, 1);
            sum += sqlite3_column_bytes(statement, 1) + (text ? text[0] : 0);
            sum += static_cast<std::int64_t>(sqlite3_column_double(statement, 2));
            sum += sqlite3_column_int64(statement, 3);
            memory.Sample(++row);
        }
        benchmark::DoNotOptimize(sum);
        sqlite3_finalize(statement);
        sqlite3_close(database);
        if (row != rows)
            state.SkipWithError("wrong row count");
    }
    memory.Report(state);
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_PlainSqliteStep)->Arg(100'000)->Arg(kTableRows)->Unit(benchmark::kMillisecond);

void BM_ReportDatasetWalk(benchmark::State& state)
{
    const std::int64_t rows = state.range(0);
    TSqliteQuery query;
    query.DatabaseName = DatabasePath();
    query.SQL = Query(rows);
    TfrDBDataSet dataSet;
    dataSet.SetDataSet(&query);
    dataSet.CloseDataSource = true;
    MemoryWatch memory;
    std::size_t mostKept = 0;
    for (auto _ : state) {
        dataSet.BeginPass();
        const TField* fields[] = {&query.FieldByName("id"), &query.FieldByName("customer"),
                                  &query.FieldByName("amount"), &query.FieldByName("quantity")};
        std::int64_t sum = 0, row = 0;
        Variant value;
        for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
            FieldValue(*fields[0], value);
            sum += value.IntegerValue();
            FieldValue(*fields[1], value);
            sum += static_cast<std::int64_t>(value.StringValue().size()) + value.StringValue()[0];
            FieldValue(*fields[2], value);
            sum += static_cast<std::int64_t>(value.DoubleValue());
            FieldValue(*fields[3], value);
            sum += value.IntegerValue();
            memory.Sample(++row);
            if (row % kSampleEvery == 0)
                mostKept = std::max(mostKept, query.KeptRowCount());
        }
        benchmark::DoNotOptimize(sum);
        dataSet.EndPass();
        if (row != rows)
            state.SkipWithError("wrong row count");
    }
    memory.Report(state);
    state.counters["most_rows_kept"] = static_cast<double>(mostKept);
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_ReportDatasetWalk)->Arg(100'000)->Arg(kTableRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Text conversion to the program code page goes through Qt.
    QCoreApplication application(argc, argv);
    DatabasePath();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.PrintRatio("100,000 rows, report dataset / plain sqlite3_step", "BM_ReportDatasetWalk/100000",
                        "BM_PlainSqliteStep/100000", "target at most 2");
    reporter.PrintRatio("1,000,000 rows, report dataset / plain sqlite3_step", "BM_ReportDatasetWalk/1000000",
                        "BM_PlainSqliteStep/1000000", "target at most 2");
    std::printf("resident memory while walking, 100,000 rows: %.1f MB, 1,000,000 rows: %.1f MB\n",
                reporter.Counter("BM_ReportDatasetWalk/100000", "rss_peak_MB"),
                reporter.Counter("BM_ReportDatasetWalk/1000000", "rss_peak_MB"));
    benchmark::Shutdown();
    return 0;
}
