#pragma once
// What the report component asks of the viewer above it: a pane to lend its pages to, a window of
// their own, the print dialog, the progress window and the password prompt of a protected template.
// The viewer installs its implementation in the engine at start-up; without one (a program or test
// with no windows) previews show nothing, printing asks nothing, long work runs without a window and
// a protected template read from a file is refused.
#include "report/report.h"

#include <functional>
#include <string>

// What the print dialog chose for one print job.
struct TfrPrintChoice {
    std::string PageList; // empty for all pages
    int Copies = 1;
    bool Collate = true;
    TfrPageParity PageSet = parAll;
};

// The zoom mode shared by all preview windows and panes.
enum TfrPreviewFit : std::uint8_t { pvFixed = 0, pvPageWidth = 1, pvWholePage = 2, pvTwoPages = 3 };

// The zoom (screen pixels per report unit) and fit mode a preview window starts from, and writes its
// own back to when the user picks a zoom.
struct TfrPreviewView {
    double Zoom = 1.0;
    TfrPreviewFit Fit = pvFixed;
};

// A preview pane as the report sees it. The report lends it the prepared pages while connected; each
// side tells the other when it goes, so that neither is left pointing at freed memory.
class TfrPreviewPane {
public:
    TfrPreviewPane() = default;
    TfrPreviewPane(const TfrPreviewPane&) = delete;
    TfrPreviewPane& operator=(const TfrPreviewPane&) = delete;

    // Takes the report's pages and shows them.
    virtual void AttachReport(TfrReport* report) = 0;
    // The report holds its pages again.
    virtual void ReturnPages() = 0;
    // The print dialog, then printing of the pages shown.
    virtual void Print() = 0;
    // The report is being freed: the pane forgets it and frees the pages it borrowed from it.
    virtual void ReportRemoved(TfrReport* report) = 0;

protected:
    // Every report that names this pane forgets it.
    virtual ~TfrPreviewPane();

private:
    friend class TfrReport;
    std::vector<TfrReport*> referringReports_;
};

class TfrViewerServices {
public:
    virtual ~TfrViewerServices() = default;

    // A preview window of the report's own, with this caption (program code page), modal when the
    // report's ModalPreview is set.
    virtual void ShowPreviewWindow(TfrReport& report, const std::string& caption) = 0;
    // The print dialog, preset from choice; currentPage 0 leaves out the "current page" choice. The
    // dialog stays open on a choice that selects none of the pageCount pages to be printed from. False
    // when the user cancels; choice then is as it was.
    virtual bool AskPrintChoice(TfrReport& report, int currentPage, int pageCount, TfrPrintChoice& choice) = 0;
    // Prints the report's own pages as chosen (the preview's print command ends here).
    virtual void PrintPrepared(TfrReport& report, const TfrPrintChoice& choice) = 0;
    // Runs job inside the modal progress window with this caption and text before the page number;
    // the report's progress text shows in the window while the job runs.
    virtual void RunInProgressWindow(TfrReport& report, const std::string& caption, const std::string& prefix,
                                     const std::function<void()>& job) = 0;
    // The password prompt of a protected template: true when it was closed with OK, typed then
    // holding what was typed (program code page). A viewer without the prompt refuses.
    virtual bool AskTemplatePassword(std::string& typed) { return false; }
    // The line of the progress window that a report script writes (its PROGRESS variable).
    virtual void ShowScriptProgress(const std::string& text) {}

    // The view all preview windows and panes of the engine share.
    TfrPreviewView SharedView;
};
