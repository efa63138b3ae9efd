// Opening a 10,000-page prepared-report file (77 MB) from disk (the report made beforehand and freed
// afterwards, neither timed), against the fair limit measured in the same run: one fread of the whole
// file into a buffer sized once, which is new memory like the pages an open makes (and, for comparison,
// into one already in memory). Beside it, from the same file: reopening into a report that holds pages
// against the first open; freeing page lists of 1,000 and 100,000 pages, per page, to show it linear;
// and the memory the opened pages hold against the file's size. Ratios are of the benchmark thread's
// CPU time and are printed last with their targets.
#include <malloc.h>
#include "report/engine.h"
#include "report/report.h"

#include "bench/bench_pages.h"
#include "bench/bench_ratios.h"
#include "start/start.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <sys/stat.h>
#include <algorithm>
#include <vector>

namespace {

std::int64_t FileSize(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? static_cast<std::int64_t>(status.st_size) : 0;
}

// One fread of the whole file into a buffer sized once. A fresh buffer is made at the file's size before
// each read and freed after it, neither timed: like the pages an open makes, it is new memory that the
// read fills. A warm one is made once and read into again and again: the bare copy, below what any
// reader that makes new memory can reach.
void WholeFileRead(benchmark::State& state, bool freshBuffer)
{
    const std::string& path = LargeTextFilePath();
    const auto size = static_cast<std::size_t>(FileSize(path));
    auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    std::fill_n(buffer.get(), size, 0);
    for (auto _ : state) {
        if (freshBuffer) {
            state.PauseTiming();
            buffer = std::make_unique_for_overwrite<std::uint8_t[]>(size);
            state.ResumeTiming();
        }
        std::FILE* file = std::fopen(path.c_str(), "rb");
        const std::size_t got = file ? std::fread(buffer.get(), 1, size, file) : 0;
        if (file)
            std::fclose(file);
        benchmark::DoNotOptimize(buffer.get());
        if (freshBuffer) {
            state.PauseTiming();
            buffer.reset();
            state.ResumeTiming();
        }
        if (got != size) {
            state.SkipWithError("cannot read the file");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

void OpenFromDisk(benchmark::State& state)
{
    const std::string& path = LargeTextFilePath();
    for (auto _ : state) {
        state.PauseTiming();
        auto report = std::make_unique<TfrReport>();
        state.ResumeTiming();
        report->OpenPreparedFile(path);
        benchmark::DoNotOptimize(report->PreparedPages->Count());
        state.PauseTiming();
        report.reset();
        // A first open starts in a process whose heap holds no freed pages to reuse: give them back,
        // or every open after the first would be measured on memory the one before left behind.
        malloc_trim(0);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * FileSize(path));
}

// Each open replaces the pages the report holds from the open before.
void ReopenFromDisk(benchmark::State& state)
{
    const std::string& path = LargeTextFilePath();
    TfrReport report;
    report.OpenPreparedFile(path);
    for (auto _ : state) {
        report.OpenPreparedFile(path);
        benchmark::DoNotOptimize(report.PreparedPages->Count());
    }
    state.SetBytesProcessed(state.iterations() * FileSize(path));
}

// Writes over more memory than the caches hold, so that what follows starts from main memory.
void EvictCaches()
{
    static std::vector<std::uint8_t> sweep(64 << 20);
    static std::uint8_t round = 0;
    std::fill(sweep.begin(), sweep.end(), ++round);
    benchmark::ClobberMemory();
}

// Pages of two short texts, so that 100,000 of them stay small in memory. The caches are emptied before
// each free, so that both lengths start alike from main memory.
void FreePages(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    TfrPage page(9, 2100, 2970, -1, 0);
    AddTextObjects(page, 2);
    TfrEMFPages pages(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        AddPagesOf(pages, page, count);
        EvictCaches();
        state.ResumeTiming();
        pages.Clear();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Bytes the allocator has handed out and not had back.
double AllocatedMegabytes()
{
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / 1e6;
}

// Memory the page list holds after opening the file from disk, beside the file's size. Run alone, it is
// also the one open to count system calls by (strace -c).
void MemoryHeldByPageList(benchmark::State& state)
{
    const std::string& path = LargeTextFilePath();
    for (auto _ : state) {
        TfrReport report;
        const double before = AllocatedMegabytes();
        report.OpenPreparedFile(path);
        state.counters["held_mb"] = AllocatedMegabytes() - before;
    }
    state.counters["file_mb"] = static_cast<double>(FileSize(path)) / 1e6;
}

// Freeing runs first, on a heap that the large lists have not been through yet.
BENCHMARK(FreePages)->Arg(1000)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(FreePages)->Arg(100000)->Iterations(10)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WholeFileRead, FreshBuffer, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeFileRead, WarmBuffer, false)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenFromDisk)->Unit(benchmark::kMillisecond);
BENCHMARK(ReopenFromDisk)->Unit(benchmark::kMillisecond);
BENCHMARK(MemoryHeldByPageList)->Unit(benchmark::kMillisecond)->Iterations(1);

void PrintRatios(const RatioReporter& reporter)
{
    std::printf("\n");
    reporter.PrintRatio("open from disk / one fread of the whole file", "OpenFromDisk", "WholeFileRead/FreshBuffer",
                        "target at most 1.5");
    reporter.PrintRatio("open from disk / the same fread into a buffer already in memory", "OpenFromDisk",
                        "WholeFileRead/WarmBuffer", "for comparison: the bare copy");
    reporter.PrintRatio("reopen into a report holding pages / first open", "ReopenFromDisk", "OpenFromDisk",
                        "target at most 1.1");
    // Per page: the one run frees a hundred times as many pages as the other.
    const double small = reporter.Cpu("FreePages/1000/iterations:300") / 1000;
    const double large = reporter.Cpu("FreePages/100000/iterations:10") / 100000;
    if (small > 0 && large > 0)
        std::printf("freeing, per page, 100,000 pages / 1,000 pages: %.2f (target at most 1.2; %.0f ns a page)\n",
                    large / small, large * 1e9);
    const double held = reporter.Counter("MemoryHeldByPageList/iterations:1", "held_mb");
    const double file = reporter.Counter("MemoryHeldByPageList/iterations:1", "file_mb");
    if (file > 0)
        std::printf("memory held after opening: %.1f MB for a %.1f MB file (target at most %.1f MB)\n", held, file,
                    1.1 * file + 20);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareProcessEnvironment();
    QApplication application(argc, argv);
    TfrGlobals engine;
    LargeTextFilePath();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
