/*
 * Fills the engine object with its libraries, report values, interpreter and report builder. The
 * interpreter's hooks look up the active report, build state and viewer services when they are
 * called, so these may come and go between builds; the engine itself is held by reference and must
 * outlive the hooks.
 */
#include "building/engine_start.h"

#include "building/build_passes.h"
#include "building/data/dictionary.h"
#include "building/function_libraries.h"
#include "building/page_build.h"
#include "building/report_interpreter.h"
#include "building/report_values.h"
#include "building/run_band.h"
#include "report/engine.h"
#include "report/report.h"
#include "report/user_dialogs.h"
#include "report/viewer_services.h"

#include <QCoreApplication>
#include <memory>

void StartBuildingEngine(TfrGlobals& engine)
{
    AddFunctionLibrary<TfrStdFunctionLibrary>(engine);
    AddFunctionLibrary<TDatabaseFunctionLibrary>(engine);
    InstallReportValues(engine);
    auto interpreter = std::make_unique<TInterpretator>(engine);
    // Without an application object there are no events to process, so the hook does nothing.
    interpreter->Hooks.ProcessMessages = [] {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    };
    interpreter->Hooks.StoreDictionaryVariable = [&engine](const std::string& name, const Variant& value) {
        TfrReport* report = engine.ActiveReport;
        // False tells the interpreter that nothing was stored here.
        if (report == nullptr || !report->DataDictionary->CanResolve(name))
            return false;
        report->DataDictionary->Variables.SetValueByName(name, value);
        return true;
    };
    interpreter->Hooks.SetModalResult = [&engine](TfrPage& page, std::int32_t result) {
        // A result for a page that is not being built, or has no dialog form, is dropped.
        TfrPageBuild* build = engine.BuildState ? engine.BuildState->FindPage(&page) : nullptr;
        if (build != nullptr && build->DialogForm)
            build->DialogForm->SetModalResult(result);
    };
    interpreter->Hooks.ShowProgressText = [&engine](const std::string& text) {
        if (engine.ViewerServices)
            engine.ViewerServices->ShowScriptProgress(text);
    };
    ConnectBandHooks(*interpreter, engine);
    engine.SharedInterpreter = std::move(interpreter);
    InstallReportBuilder(engine);
}
