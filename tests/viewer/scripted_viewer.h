#pragma once
// The viewer's services with the print dialog and the print job answered by the test when it says so.
#include "report/engine.h"
#include "viewer/viewer_services.h"

#include <functional>
#include <memory>

class ScriptedViewer : public ViewerServices {
public:
    // Unset: the real dialog and job.
    std::function<bool(TfrReport& report, int currentPage, TfrPrintChoice& choice)> AskHook;
    std::function<void(TfrReport& report, const TfrPrintChoice& choice)> PrintHook;

    bool AskPrintChoice(TfrReport& report, int currentPage, int pageCount, TfrPrintChoice& choice) override
    {
        return AskHook ? AskHook(report, currentPage, choice)
                       : ViewerServices::AskPrintChoice(report, currentPage, pageCount, choice);
    }
    void PrintPrepared(TfrReport& report, const TfrPrintChoice& choice) override
    {
        if (PrintHook)
            PrintHook(report, choice);
        else
            ViewerServices::PrintPrepared(report, choice);
    }
};

inline ScriptedViewer& InstallScriptedViewer(TfrGlobals& engine)
{
    auto viewer = std::make_unique<ScriptedViewer>();
    ScriptedViewer& installed = *viewer;
    engine.ViewerServices = std::move(viewer);
    return installed;
}
