#include "viewer/viewer_services.h"

#include "platform/codepage.h"
#include "report/engine.h"
#include "report/print_job.h"
#include "viewer/password_dialog.h"
#include "viewer/preview_errors.h"
#include "viewer/preview_form.h"
#include "viewer/print_dialog.h"
#include "viewer/printer_properties_dialog.h"
#include "viewer/progress.h"
#include "viewer/user_dialogs.h"

#include <QCoreApplication>
#include <exception>
#include <utility>

namespace {

constexpr int kOkResult = 1;

} // namespace

ViewerServices::ViewerServices() : progressWindow_(std::make_unique<TfrProgressForm>()) {}

ViewerServices::~ViewerServices() = default;

void ViewerServices::ShowPreviewWindow(TfrReport& report, const std::string& caption)
{
    // Qt has no multiple-document frame to put the window in, so MDIPreview only gives it the normal
    // window state.
    auto form = std::make_unique<TfrPreviewForm>();
    if (report.MDIPreview)
        form->setWindowState(Qt::WindowNoState);
    form->setWindowTitle(FromProgramText(caption));
    if (report.ModalPreview) {
        form->ShowPreview(&report);
        return;
    }
    form->setAttribute(Qt::WA_DeleteOnClose);
    // The window stays open after this call; it goes when it is closed or when the report goes.
    TfrPreviewForm* window = form.release();
    QObject::connect(&report, &QObject::destroyed, window, &QObject::deleteLater);
    window->ShowPreview(&report);
}

bool ViewerServices::AskPrintChoice(TfrReport& report, int currentPage, int pageCount, TfrPrintChoice& choice)
{
    TfrPrintForm dialog(*report.Globals().ReportPrinter);
    dialog.SetPages(pageCount, currentPage);
    dialog.SetDefaults(choice.Copies, choice.Collate);
    if (dialog.exec() != TfrPrintForm::kOkResult)
        return false;
    choice = dialog.Choice();
    return true;
}

void ViewerServices::PrintPrepared(TfrReport& report, const TfrPrintChoice& choice)
{
    StartPrinting(report, choice.PageList, choice.Copies, choice.Collate, choice.PageSet);
}

void ViewerServices::ShowScriptProgress(const std::string& text)
{
    progressWindow_->SetScriptText(text);
}

void ViewerServices::RunInProgressWindow(TfrReport& report, const std::string& caption, const std::string& prefix,
                                         const std::function<void()>& job)
{
    TfrProgressForm& window = *progressWindow_;
    window.setWindowTitle(FromProgramText(caption));
    window.ProgressPrefix = prefix;
    window.SetProgressText(prefix);
    // The job always ends the window with OK; an error it raises reaches the caller once the window
    // has gone, never the window's event loop.
    std::exception_ptr failure;
    window.JobProc = [&job, &failure](TfrProgressForm* form) {
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
        form->done(kOkResult);
    };
    auto shownText =
        std::exchange(report.OnProgressText, [&window](const std::string& text) { window.SetProgressText(text); });
    struct Restore {
        TfrReport& report;
        TfrProgressForm& window;
        std::function<void(const std::string&)>& shownText;
        ~Restore()
        {
            report.OnProgressText = std::move(shownText);
            // The job refers to the caller's state.
            window.JobProc = nullptr;
        }
    } restore{report, window, shownText};
    window.RunJob(&report);
    if (failure)
        std::rethrow_exception(failure);
}

bool ViewerServices::AskTemplatePassword(std::string& typed)
{
    TfrPasswForm dialog;
    if (dialog.exec() != TfrPasswForm::kOkResult)
        return false;
    const QString text = dialog.TakeTypedText();
    typed = ToProgramText(text);
    return FromProgramText(typed) == text;
}

void InstallViewerServices(TfrGlobals& engine)
{
    engine.ViewerServices = std::make_unique<ViewerServices>();
    InstallUserDialogs(engine);
    InstallErrorBox(engine);
    if (engine.ReportPrinter)
        InstallPrinterSettingsDialog(*engine.ReportPrinter);
}
