// Reading a large prepared-report file into its page list, against copying the same bytes into memory
// in the same run. Pages keep their object streams; objects are built only while a page is drawn, so
// reading must cost little more than the copy, and memory little more than the file.
#include "report/design_page.h"
#include "report/engine.h"
#include "report/memo.h"
#include "report/object_stream.h"
#include "report/report.h"

#include "bench/bench_pages.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <QTemporaryDir>
#include <fstream>
#include <unistd.h>

namespace {

constexpr int kPages = 10000;
constexpr int kObjectsPerPage = 60;

std::vector<std::uint8_t> MakeLargeFile()
{
    TfrReport report;
    TfrPage page(9, 2100, 2970, -1, 0);
    for (int i = 0; i < kObjectsPerPage; ++i) {
        auto memo = std::make_unique<TfrMemoView>();
        memo->SetBounds(20 + (i % 3) * 240, 20 + (i / 3) * 50, 230, 40);
        memo->Memo = {"Line " + std::to_string(i) + " of a prepared page", "1 234,56"};
        page.Objects.push_back(std::move(memo));
    }
    AddPagesOf(*report.PreparedPages, page, kPages);
    MemoryStream file;
    report.PreparedPages->SaveToStream(&file);
    return file.TakeData();
}

const std::vector<std::uint8_t>& LargeFile()
{
    static const std::vector<std::uint8_t> bytes = MakeLargeFile();
    return bytes;
}

void CopyBytes(benchmark::State& state)
{
    const auto& bytes = LargeFile();
    for (auto _ : state) {
        MemoryStream source(bytes);
        MemoryStream copy;
        copy.CopyFrom(source, source.Size());
        benchmark::DoNotOptimize(copy.Data().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// Resident memory of the process now, in megabytes.
double ResidentMegabytes()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

void ReadPageList(benchmark::State& state)
{
    const auto& bytes = LargeFile();
    for (auto _ : state) {
        TfrReport report;
        MemoryStream source(bytes);
        report.PreparedPages->LoadFromStream(&source);
        benchmark::DoNotOptimize(report.PreparedPages->Count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// Memory the page list holds after reading the file from disk, beside the file's size.
void MemoryHeldByPageList(benchmark::State& state)
{
    QTemporaryDir directory;
    const std::string path = directory.filePath("large.frp").toStdString();
    SaveFileAtomically(path, LargeFile());
    for (auto _ : state) {
        TfrReport report;
        const double before = ResidentMegabytes();
        report.OpenPreparedFile(path);
        state.counters["held_mb"] = ResidentMegabytes() - before;
    }
    state.counters["file_mb"] = static_cast<double>(LargeFile().size()) / 1e6;
}

BENCHMARK(CopyBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadPageList)->Unit(benchmark::kMillisecond);
BENCHMARK(MemoryHeldByPageList)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    TfrGlobals engine;
    LargeFile();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
