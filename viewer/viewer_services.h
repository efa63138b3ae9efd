#pragma once
// The viewer's side of what the report component asks of it: preview windows, the print dialog, the
// print job, the progress window and the password dialog. Installed in the engine once at start-up.
#include "report/viewer_services.h"

#include <memory>

class TfrGlobals;
class TfrProgressForm;

class ViewerServices : public TfrViewerServices {
public:
    ViewerServices();
    ~ViewerServices() override;

    void ShowPreviewWindow(TfrReport& report, const std::string& caption) override;
    bool AskPrintChoice(TfrReport& report, int currentPage, int pageCount, TfrPrintChoice& choice) override;
    void PrintPrepared(TfrReport& report, const TfrPrintChoice& choice) override;
    void RunInProgressWindow(TfrReport& report, const std::string& caption, const std::string& prefix,
                             const std::function<void()>& job) override;
    // The password dialog; a text the program code page cannot hold matches no password and is
    // refused.
    bool AskTemplatePassword(std::string& typed) override;

    // The engine's progress window, made with the services and freed with them.
    TfrProgressForm& ProgressWindow() { return *progressWindow_; }
    void ShowScriptProgress(const std::string& text) override;

private:
    std::unique_ptr<TfrProgressForm> progressWindow_;
};

// Gives the engine the viewer's services, the user's dialogs, the error box and the
// printer's settings dialog (replacing any installed before).
void InstallViewerServices(TfrGlobals& engine);
