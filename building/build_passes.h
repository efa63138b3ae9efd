#pragma once
// Turning a template into prepared pages. A second pass exists only so TOTALPAGES is known; the
// first pass counts. Reports repeated per record form their pages once per row, and a composite
// chains its members into one set of pages. The template always survives the build unchanged.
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

    // Runs the passes, inside the progress window if the report wants one; false if cancelled.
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
