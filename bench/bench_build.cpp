// Building a report from its template into a prepared-report file, the road frpbuild takes: a master
// report of 100,000 SQLite rows with three fields a row and a group (a header and a footer with the
// group's sum every 100 rows). Baseline in the same run, the fair limit of the same work: sqlite3_step
// reading the same rows and columns, plus writing a prepared-report file of the same page count (each
// page a copy of a built page). Times are CPU times of the benchmark thread; the ratio (target at most
// 5) is printed last, with the most resident memory each reached above what the process held before it
// (target: under twice the written file plus 50 MB).
// Then the frpbuild tool itself, in child processes given the same template as a file: its CPU time
// building the 100,000 rows against the sqlite3 shell's printing the same rows (target at most 6; the
// fastest of a few interleaved runs each), and its peak resident memory building 1,000,000 rows
// against the file it wrote (target at most 1.3 times the file plus 40 MB).
#include "bench/bench_pages.h"
#include "bench/bench_ratios.h"
#include "building/data/report_dataset.h"
#include "building/engine_start.h"
#include "platform/dataset_sqlite.h"
#include "report/band_frame.h"
#include "report/band_view.h"
#include "report/engine.h"
#include "start/start.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100'000;
constexpr int kGroupSize = 100;
constexpr const char* kQuery = "SELECT id, grp, name, amount FROM orders ORDER BY id";

QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    return folder;
}

void Run(sqlite3* database, const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(database, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

// A database of the given number of rows in the benchmark's folder.
std::string MakeDatabase(const char* name, int rows)
{
    const std::string file = Folder().filePath(name).toStdString();
    sqlite3* database = nullptr;
    sqlite3_open(file.c_str(), &database);
    Run(database, "CREATE TABLE orders (id INTEGER, grp INTEGER, name TEXT, amount REAL);"
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                      std::to_string(rows) + ") INSERT INTO orders SELECT i, (i - 1) / " +
                      std::to_string(kGroupSize) + ", 'Покупатель № ' || (i % 977), i * 0.25 FROM n;");
    sqlite3_close(database);
    return file;
}

const std::string& DatabasePath()
{
    static const std::string path = MakeDatabase("orders.db", kRows);
    return path;
}

double MegabytesOf(long pages)
{
    return static_cast<double>(pages) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double ResidentMegabytes()
{
    long size = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return MegabytesOf(resident);
}

// The process's resident high-water mark.
double PeakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

TfrBandView& AddBand(TfrPage& page, TfrBandKind kind, const char* name, int top, int height, const char* source)
{
    auto band = std::make_unique<TfrBandView>();
    band->Name = name;
    band->FrameTyp = kind;
    band->SetBounds(0, top, 700, height);
    band->FormatText = source;
    TfrBandView& made = *band;
    page.Objects.push_back(std::move(band));
    return made;
}

void AddText(TfrPage& page, int left, int top, const char* text)
{
    auto memo = std::make_unique<TfrMemoView>();
    memo->SetBounds(left, top, 200, 18);
    memo->Memo = {text};
    memo->Font.Charset = 204;
    page.Objects.push_back(std::move(memo));
}

// The template: a group on grp around a master band with three fields, the group's sum below it.
void MakeTemplate(TfrReport& report)
{
    TfrPage& page = report.DesignPages->Add(std::make_unique<TfrPage>(9, 2100, 2970, -1, 0));
    AddBand(page, bkGroupHeader, "GroupHeader1", 40, 20, "[grp]");
    AddText(page, 0, 40, "Group [grp]");
    AddBand(page, bkMasterData, "MasterData1", 80, 20, "Orders");
    AddText(page, 0, 80, "[id]");
    AddText(page, 200, 80, "[name]");
    AddText(page, 400, 80, "[amount]");
    AddBand(page, bkGroupFooter, "GroupFooter1", 120, 20, "");
    AddText(page, 400, 120, "[SUM([amount])]");
}

// The report and its datasets, as frpbuild makes them: components of one owner.
struct BuildRoad {
    QObject owner;
    TfrReport* report = new TfrReport(&owner);
    explicit BuildRoad(const std::string& databaseFile)
    {
        auto* query = new TSqliteQuery(&owner);
        query->setObjectName("OrdersQuery");
        query->DatabaseName = databaseFile;
        query->SQL = kQuery;
        auto* dataSet = new TfrDBDataSet(&owner);
        dataSet->setObjectName("Orders");
        dataSet->SetDataSet(query);
        report->ShowProgress = false;
        MakeTemplate(*report);
    }
    // Builds into fileName (the build reads its template back); the page count.
    int Build(const std::string& fileName)
    {
        if (!report->BuildFromTemplate())
            throw std::runtime_error("the build failed");
        report->WritePreparedFile(fileName);
        return report->PreparedPages->Count();
    }
};

struct Sample {
    int pages = 0;
    std::unique_ptr<TfrPage> firstPage;
    double fileMegabytes = 0;
};

// One build before the benchmarks: how many pages, and the objects of the first one.
const Sample& BuiltSample()
{
    static const Sample sample = [] {
        Sample made;
        BuildRoad road(DatabasePath());
        const std::string file = Folder().filePath("sample.frp").toStdString();
        made.pages = road.Build(file);
        made.fileMegabytes = static_cast<double>(QFileInfo(QString::fromStdString(file)).size()) / (1024.0 * 1024.0);
        TfrEMFPages& pages = *road.report->PreparedPages;
        const TfrPreparedPage& first = pages.Items(0);
        made.firstPage = std::make_unique<TfrPage>(first.PaperSize, first.PaperWidth, first.PaperHeight,
                                                   first.PaperBin, first.Orientation);
        pages.LoadPageObjects(0);
        for (auto& view : pages.Items(0).BuiltPage->Objects)
            made.firstPage->Objects.push_back(std::move(view));
        return made;
    }();
    return sample;
}

// The baseline's work: every row's columns read as SQLite gives them, then count copies of page written
// as a prepared-report file. The number of rows read.
std::int64_t StepAndWrite(const std::string& databaseFile, TfrPage& page, int count, const std::string& fileName)
{
    sqlite3* database = nullptr;
    sqlite3_open_v2(databaseFile.c_str(), &database, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(database, kQuery, -1, &statement, nullptr);
    std::int64_t sum = 0, rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        sum += sqlite3_column_int64(statement, 0) + sqlite3_column_int64(statement, 1);
        const unsigned char* text = sqlite3_column_text(statement, 2);
        sum += sqlite3_column_bytes(statement, 2) + (text ? text[0] : 0);
        sum += static_cast<std::int64_t>(sqlite3_column_double(statement, 3));
        ++rows;
    }
    benchmark::DoNotOptimize(sum);
    sqlite3_finalize(statement);
    sqlite3_close(database);
    TfrReport report;
    AddPagesOf(*report.PreparedPages, page, count);
    report.WritePreparedFile(fileName);
    return rows;
}

void BM_BuildFromTemplate(benchmark::State& state)
{
    BuildRoad road(DatabasePath());
    const std::string file = Folder().filePath("built.frp").toStdString();
    int pages = 0;
    for (auto _ : state)
        pages = road.Build(file);
    if (pages != BuiltSample().pages)
        state.SkipWithError("a different page count");
    state.counters["pages"] = pages;
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_BuildFromTemplate)->Unit(benchmark::kMillisecond);

void BM_SqliteStepAndWrite(benchmark::State& state)
{
    const Sample& sample = BuiltSample();
    const std::string file = Folder().filePath("baseline.frp").toStdString();
    for (auto _ : state) {
        if (StepAndWrite(DatabasePath(), *sample.firstPage, sample.pages, file) != kRows)
            state.SkipWithError("wrong row count");
    }
    state.counters["pages"] = sample.pages;
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SqliteStepAndWrite)->Unit(benchmark::kMillisecond);

// Each kind of work once more in a process of its own, which reports the most memory it held above
// what it held before the work began.
double MeasuredPeak(const char* program, const char* what)
{
    const std::string command = std::string(program) + " --measure=" + what + " '" + DatabasePath() + "' '" +
                                Folder().filePath(QString("measured-") + what + ".frp").toStdString() + "' " +
                                std::to_string(BuiltSample().pages) + " " +
                                std::to_string(BuiltSample().firstPage->Objects.size());
    double megabytes = -1;
    if (std::FILE* child = popen(command.c_str(), "r")) {
        if (std::fscanf(child, "%lf", &megabytes) != 1)
            megabytes = -1;
        pclose(child);
    }
    return megabytes;
}

int Measure(const std::string& what, const std::string& databaseFile, const std::string& outputFile, int pages,
            int objectsPerPage)
{
    StartedEngine engine({.Barcode = false});
    std::unique_ptr<BuildRoad> road;
    TfrPage page(9, 2100, 2970, -1, 0);
    if (what == "build") {
        road = std::make_unique<BuildRoad>(databaseFile);
    } else {
        // A page of as many texts as the first built page holds.
        AddTextObjects(page, objectsPerPage);
    }
    const double before = ResidentMegabytes();
    if (road)
        road->Build(outputFile);
    else
        StepAndWrite(databaseFile, page, pages, outputFile);
    std::printf("%.1f\n", PeakMegabytes() - before);
    return 0;
}

// A child process's CPU time (user and system) and peak resident memory.
struct ChildRun {
    bool ok = false;
    double cpuSeconds = 0;
    double peakMegabytes = 0;
};

// Runs program with arguments, its output to /dev/null, and waits for it.
ChildRun RunChild(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ChildRun run;
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child)
        return run;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    return run;
}

// The benchmark's template as a template file, for frpbuild.
const std::string& TemplatePath()
{
    static const std::string path = [] {
        TfrReport report;
        MakeTemplate(report);
        MemoryStream bytes;
        report.SaveToStream(bytes);
        const std::string file = Folder().filePath("orders.frf").toStdString();
        SaveFileAtomically(file, bytes.Data());
        return file;
    }();
    return path;
}

std::vector<std::string> FrpbuildCommand(const std::string& tool, const std::string& databaseFile,
                                         const std::string& outputFile)
{
    return {tool, TemplatePath(), outputFile, "--sqlite", databaseFile, "--query",
            std::string("OrdersQuery=") + kQuery, "--dataset", "Orders=OrdersQuery"};
}

double FileMegabytes(const std::string& file)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return error ? 0 : static_cast<double>(size) / (1024.0 * 1024.0);
}

// The figures of the frpbuild tool beside this program, when it is there.
void MeasureTool(const char* self)
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", error);
    const std::string tool = (exe.parent_path().parent_path() / "bin" / "frpbuild").string();
    if (error || access(tool.c_str(), X_OK) != 0) {
        std::printf("frpbuild not found beside %s: no figures of the tool\n", self);
        return;
    }
    const std::string output = Folder().filePath("tool.frp").toStdString();
    const std::vector<std::string> build = FrpbuildCommand(tool, DatabasePath(), output);
    constexpr int kRuns = 5;
    double buildCpu = 1e30, shellCpu = 1e30;
    const bool haveShell = access("/usr/bin/sqlite3", X_OK) == 0;
    for (int i = 0; i < kRuns; ++i) {
        const ChildRun built = RunChild(build);
        if (!built.ok) {
            std::printf("frpbuild failed on the benchmark's template\n");
            return;
        }
        buildCpu = std::min(buildCpu, built.cpuSeconds);
        if (haveShell) {
            const ChildRun shell = RunChild({"/usr/bin/sqlite3", DatabasePath(), kQuery});
            if (shell.ok)
                shellCpu = std::min(shellCpu, shell.cpuSeconds);
        }
    }
    if (haveShell && shellCpu < 1e30)
        std::printf("100,000 rows, frpbuild / the sqlite3 shell printing them (CPU time, fastest of %d): "
                    "%.3f s / %.3f s = %.2f (target at most 6)\n",
                    kRuns, buildCpu, shellCpu, buildCpu / shellCpu);
    else
        std::printf("100,000 rows, frpbuild: %.3f s CPU; no sqlite3 shell at /usr/bin/sqlite3\n", buildCpu);

    const std::string large = MakeDatabase("orders-1m.db", 1'000'000);
    const std::string largeOutput = Folder().filePath("tool-1m.frp").toStdString();
    const ChildRun million = RunChild(FrpbuildCommand(tool, large, largeOutput));
    const double file = FileMegabytes(largeOutput);
    if (!million.ok || file <= 0) {
        std::printf("frpbuild failed on 1,000,000 rows\n");
        return;
    }
    std::printf("1,000,000 rows, frpbuild: peak resident %.1f MB for a file of %.1f MB = %.2fx "
                "(target at most %.1f MB: 1.3x the file plus 40 MB), %.2f s CPU\n",
                million.peakMegabytes, file, million.peakMegabytes / file, 1.3 * file + 40, million.cpuSeconds);
    std::filesystem::remove(largeOutput, error);
    std::filesystem::remove(large, error);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareProcessEnvironment();
    QApplication application(argc, argv);
    if (argc == 6 && std::string(argv[1]).rfind("--measure=", 0) == 0)
        return Measure(std::string(argv[1]).substr(10), argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
    StartedEngine engine({.Barcode = false});
    DatabasePath();
    BuiltSample();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.PrintRatio("100,000 rows, build from the template / sqlite3_step and writing the pages",
                        "BM_BuildFromTemplate", "BM_SqliteStepAndWrite", "target at most 5");
    const double file = BuiltSample().fileMegabytes;
    std::printf("pages %d, file %.1f MB; most memory above the start: build %.1f MB, baseline %.1f MB "
                "(target under %.1f MB)\n",
                BuiltSample().pages, file, MeasuredPeak(argv[0], "build"), MeasuredPeak(argv[0], "baseline"),
                2 * file + 50);
    MeasureTool(argv[0]);
    benchmark::Shutdown();
    return 0;
}
