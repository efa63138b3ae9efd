// Running a page script through the report's interpreter, the road a template takes: a report of one
// design page whose page script runs a loop of 100,000 rounds and whose title band shows the result,
// built from its template in this process (CPU time of the benchmark thread). Each loop is measured
// beside the same build with an empty loop (for i := 1 to 0), and the difference is the loop's cost.
// Baseline in the same run: the lua5.4 interpreter running the same loop in a process of its own,
// each run started anew and timed by the CPU time the child used (user and system, from wait4), net of
// the same child with an empty loop. The script's s is a script variable looked up by name; Lua's s is
// a global for the same reason (its loop counter is local, as it is compiled). Printed last: the summing
// loop's ratio (target at most 20) and the string loop's for information. Without lua5.4 on the path the
// Lua side reports an error and no ratio is printed.
#include "report/band_frame.h"
#include "report/band_view.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/memo.h"
#include "report/prepared_pages.h"
#include "report/report.h"

#include "bench/bench_ratios.h"
#include "start/start.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

extern char** environ;

namespace {

struct Loop {
    const char* Name;
    const char* Script;
    const char* Lua;
    const char* Expected;
};

// Each loop, then its empty counterpart.
constexpr Loop kLoops[] = {
    {"sum", "begin s := 0; for i := 1 to 100000 do s := s + i end", "s = 0; for i = 1, 100000 do s = s + i end",
     "5000050000"},
    {"sum_empty", "begin s := 0; for i := 1 to 0 do s := s + i end", "s = 0; for i = 1, 0 do s = s + i end", "0"},
    {"string", "begin s := ''; for i := 1 to 100000 do s := 'Line ' + STR(i) end",
     "s = ''; for i = 1, 100000 do s = 'Line ' .. i end", "Line 100000"},
    {"string_empty", "begin s := ''; for i := 1 to 0 do s := 'Line ' + STR(i) end",
     "s = ''; for i = 1, 0 do s = 'Line ' .. i end", ""},
};

// A report of one design page of 700 x 1000 report units: the page script given, and a title band
// whose text shows the script variable s.
class PageScriptReport {
public:
    explicit PageScriptReport(const char* script)
    {
        report = new TfrReport(&owner);
        report->setObjectName("frReport1");
        report->ShowProgress = false;
        // 1940 x 2772 tenths of a millimetre are 700 x 1000 report units.
        TfrPage& page = report->DesignPages->Add(std::make_unique<TfrPage>(256, 1940, 2772, -1, 0));
        page.MarginMode = 0;
        page.PageScript = StringList{script};
        auto band = std::make_unique<TfrBandView>();
        band->Name = "ReportTitle1";
        band->FrameTyp = bkReportTitle;
        band->SetBounds(0, 0, 700, 40);
        page.Objects.push_back(std::move(band));
        auto text = std::make_unique<TfrMemoView>();
        text->Name = "Memo1";
        text->SetBounds(10, 0, 300, 20);
        text->Memo = StringList{"[s]"};
        page.Objects.push_back(std::move(text));
    }

    bool Build() { return report->BuildFromTemplate(); }

    // The first line the title's text was built with.
    std::string Shown()
    {
        TfrEMFPages& pages = *report->PreparedPages;
        if (pages.Count() != 1)
            return "not one page";
        pages.Items(0).BuiltPage.reset();
        pages.LoadPageObjects(0);
        std::string text;
        for (const auto& view : pages.Items(0).BuiltPage->Objects)
            if (view->Name == "Memo1" && !view->Memo.empty())
                text = view->Memo.front();
        pages.Items(0).BuiltPage.reset();
        std::erase(text, ParagraphMark);
        return text;
    }

    QObject owner;
    TfrReport* report = nullptr;
};

void BM_PageScript(benchmark::State& state, const Loop& loop)
{
    PageScriptReport road(loop.Script);
    for (auto _ : state) {
        if (!road.Build()) {
            state.SkipWithError("the build failed");
            return;
        }
    }
    if (const std::string shown = road.Shown(); shown != loop.Expected)
        state.SkipWithError(("the page shows \"" + shown + "\"").c_str());
}

// Runs lua5.4 -e chunk; what it printed, and the CPU seconds it used. False when it could not be run or
// did not end well.
bool RunLua(const std::string& chunk, std::string& printed, double& seconds)
{
    int out[2];
    if (pipe(out) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    char program[] = "lua5.4";
    char option[] = "-e";
    std::string text = chunk;
    char* arguments[] = {program, option, text.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, program, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    printed.clear();
    if (spawned == 0) {
        char buffer[256];
        for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
            printed.append(buffer, static_cast<std::size_t>(got));
    }
    close(out[0]);
    if (spawned != 0)
        return false;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return false;
    const auto toSeconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec * 1e-6; };
    seconds = toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
    if (!printed.empty() && printed.back() == '\n')
        printed.pop_back();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Timed manually: each iteration's time is the child's CPU time.
void BM_Lua(benchmark::State& state, const Loop& loop)
{
    const std::string chunk = std::string(loop.Lua) + "; print(s)";
    std::string printed;
    for (auto _ : state) {
        double seconds = 0;
        if (!RunLua(chunk, printed, seconds)) {
            state.SkipWithError("lua5.4 could not be run");
            return;
        }
        state.SetIterationTime(seconds);
    }
    if (printed != loop.Expected)
        state.SkipWithError(("lua5.4 printed \"" + printed + "\"").c_str());
}

// The per-run cost of a loop net of its empty run, in seconds: the report's from thread CPU times, Lua's
// from the children's.
void PrintNet(const RatioReporter& reporter, const char* what, const char* loop, const char* target)
{
    const std::string name(loop);
    const double report = reporter.Cpu("BM_PageScript/" + name) - reporter.Cpu("BM_PageScript/" + name + "_empty");
    const double lua = reporter.Real("BM_Lua/" + name + "/manual_time") -
                       reporter.Real("BM_Lua/" + name + "_empty/manual_time");
    if (reporter.Cpu("BM_PageScript/" + name) <= 0 || reporter.Real("BM_Lua/" + name + "/manual_time") <= 0)
        return;
    std::printf("%s: page script %.2f ms net, lua5.4 %.3f ms net", what, report * 1e3, lua * 1e3);
    if (lua > 0)
        std::printf(", ratio %.1f (%s)", report / lua, target);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareProcessEnvironment();
    QApplication application(argc, argv);
    StartedEngine engine({.Barcode = false});
    engine.ErrorBoxHandler = [](const std::string& text, const std::string&) { std::fprintf(stderr, "%s\n", text.c_str()); };
    for (const Loop& loop : kLoops) {
        benchmark::RegisterBenchmark((std::string("BM_PageScript/") + loop.Name).c_str(), BM_PageScript, loop)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_Lua/") + loop.Name).c_str(), BM_Lua, loop)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    PrintNet(reporter, "100,000 additions", "sum", "target at most 20");
    PrintNet(reporter, "100,000 strings built", "string", "for information");
    benchmark::Shutdown();
    return 0;
}
