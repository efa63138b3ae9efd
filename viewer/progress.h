#pragma once
// The modal window that long jobs (printing, building, exporting) run under: it says what is going on
// and how far it has come, and its Cancel asks the running job to stop. The
// job starts from an event the window posts to itself before its modal loop, so that the window is
// on screen first; the job lets the event queue run after each page and ends by setting the result.
#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QPushButton;
class TfrGlobals;
class TfrReport;

class TfrProgressForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrProgressForm(QWidget* parent = nullptr);
    ~TfrProgressForm() override;

    void LoadCaptions();
    // Shows the window modally and runs JobProc from inside its loop; the result the loop ended with
    // (1 OK, 2 cancelled).
    int RunJob(TfrReport* report);
    // What the job does, given this window; it ends the loop by calling done().
    std::function<void(TfrProgressForm* form)> JobProc;
    // Cancel: the job's report is asked to stop. While the job runs the window stays until the job
    // returns; with no job running it closes with result 2.
    void Button1Click();
    // The first line's text (program code page), as the report's progress routine writes it.
    void SetProgressText(const std::string& text);
    // The second line, which report scripts write.
    void SetScriptText(const std::string& text);

    void reject() override;

    TfrReport* JobReport = nullptr;
    std::string ProgressPrefix;

protected:
    void customEvent(QEvent* event) override;

private:
    // Object names Label1, Label2 and Button1, by which tests find them.
    QLabel* progressLabel_ = nullptr;
    QLabel* scriptLabel_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    bool jobRunning_ = false;
    bool cancelled_ = false;
};

// The progress window of the engine's viewer services (viewer/viewer_services.h); raises
// std::logic_error when the viewer's services are not installed on it.
TfrProgressForm& ProgressWindow(TfrGlobals& engine);
