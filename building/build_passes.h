#pragma once
// The build of a report: the template saved before and read back after (on every way out), one or
// two passes (the first only counts the pages for TOTALPAGES), each pass preparing every design page
// and forming the report pages once, or once per record of the report's own dataset; a composite
// report builds its member reports one after another into its own prepared pages.
#include "building/page_build.h"
#include "building/run_time_state_impl.h"
#include "report/report_builder.h"

class TfrCompositeReport;

class TfrBuildEngine final : public TfrReportBuilder {
public:
    explicit TfrBuildEngine(TfrGlobals& engine);
    ~TfrBuildEngine() override;

    // TfrReport.BuildFromTemplate: the passes between saving and restoring the template; an error
    // reported by band output shows its box and leaves no pages, and so does a cancelled dialog page.
    bool BuildFromTemplate(TfrReport& report) override;
    // TfrReport.BuildPages, one pass; for a composite report TfrCompositeReport.BuildPages.
    void BuildPages(TfrReport& report) override;

    // Sets up one or two passes and runs them, in the progress window when the report shows one;
    // false when the build was cancelled.
    bool StartBuildPasses(TfrReport& report);
    // One pass; after a first pass of two it starts the second.
    void RunBuildPass(TfrReport& report);

private:
    void BuildReportPages(TfrReport& report);
    void BuildCompositePages(TfrCompositeReport& report);
    void FormReportPages(TfrReport& report, bool multi);

    TfrGlobals& engine_;
    TfrBuildState state_;
    TfrBuildRunTimeState runTimeState_;
    // Puts the build's state in the engine; the previous one comes back when it goes.
    struct EngineScope;
};

// Installs the build engine as the engine's report builder.
void InstallReportBuilder(TfrGlobals& engine);
