// The progress window's job protocol: the job runs once the window is on screen, Cancel and Esc ask
// the report to stop without ending the window under a running job, and the job's result is returned.
#include "start/start.h"
#include "viewer/progress.h"

#include "building/engine_start.h"
#include "building/script/interpreter.h"
#include "viewer/viewer_services.h"

#include "platform/codepage.h"
#include "platform/printer_device.h"
#include "report/engine.h"
#include "report/report.h"
#include "tests/viewer/named_part.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using preview_fixture::Named;

namespace {

class ProgressJob : public ::testing::Test {
protected:
    // A job that runs its pages, letting events through after each, until the report is stopped;
    // it ends the window with result when finishing is set.
    void Job(int pages, int result, bool finish)
    {
        window.JobProc = [=, this](TfrProgressForm* form) {
            shownAtStart = form->isVisible();
            for (int page = 1; page <= pages && !report.Terminated; ++page) {
                ++pagesDone;
                if (page == 2 && cancelAt2)
                    cancelAt2(*form);
                QCoreApplication::processEvents();
            }
            if (finish)
                form->done(result);
        };
    }

    void SetUp() override
    {
        engine.ErrorBoxHandler = [this](const std::string& text, const std::string&) {
            shownError = FromProgramText(text);
        };
    }

    QString shownError;
    TfrGlobals engine;
    TfrReport report;
    TfrProgressForm window;
    std::function<void(TfrProgressForm&)> cancelAt2;
    int pagesDone = 0;
    bool shownAtStart = false;
};

} // namespace

TEST_F(ProgressJob, RunsOnScreenAndReturnsTheJobsResult)
{
    Named<QLabel>(&window, "Label2")->setText(QStringLiteral("left from before"));
    Job(3, 1, true);
    EXPECT_EQ(window.RunJob(&report), 1);
    EXPECT_TRUE(shownAtStart);
    EXPECT_EQ(pagesDone, 3);
    EXPECT_TRUE(Named<QLabel>(&window, "Label2")->text().isEmpty());
    EXPECT_EQ(Named<QPushButton>(&window, "Button1")->text().toStdString(), "Отмена");
    EXPECT_FALSE(window.isVisible());

    // The same window serves the next job.
    pagesDone = 0;
    EXPECT_EQ(window.RunJob(&report), 1);
    EXPECT_EQ(pagesDone, 3);
}

TEST_F(ProgressJob, CancelAndEscStopTheJobWhoseResultStillCounts)
{
    const struct {
        const char* how;
        std::function<void(TfrProgressForm&)> cancel;
        bool jobFinishes;
        int result;
    } rows[] = {
        {"button, printing sets OK", [](TfrProgressForm& form) { Named<QPushButton>(&form, "Button1")->click(); },
         true, 1},
        {"Esc, printing sets OK", [](TfrProgressForm& form) { QTest::keyClick(&form, Qt::Key_Escape); }, true, 1},
        {"button, a job that sets nothing",
         [](TfrProgressForm& form) { Named<QPushButton>(&form, "Button1")->click(); }, false, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.how);
        report.Terminated = false;
        pagesDone = 0;
        cancelAt2 = [&](TfrProgressForm& form) {
            row.cancel(form);
            // The window stays while its job runs.
            EXPECT_TRUE(form.isVisible());
        };
        Job(10, 1, row.jobFinishes);
        EXPECT_EQ(window.RunJob(&report), row.result);
        EXPECT_TRUE(report.Terminated);
        EXPECT_EQ(pagesDone, 2);
    }
}

TEST_F(ProgressJob, AFailedJobLeavesTheWindowUntilCancel)
{
    window.JobProc = [](TfrProgressForm*) { throw PrinterError("jammed"); };
    QTimer::singleShot(50, &window, [this] {
        EXPECT_TRUE(window.isVisible());
        Named<QPushButton>(&window, "Button1")->click();
    });
    EXPECT_EQ(window.RunJob(&report), 2);
    EXPECT_TRUE(report.Terminated);
    EXPECT_EQ(shownError, QStringLiteral("jammed"));
}

TEST(ScriptProgress, APROGRESSOfAReportScriptShowsInTheWindowsSecondLine)
{
    StartedEngine engine({.ViewerServices = true, .Barcode = false});
    TfrCodedScript code;
    StringList errors;
    engine.SharedInterpreter->CompileScript({"PROGRESS := 'Step 2'"}, code, errors);
    ASSERT_TRUE(errors.empty());
    engine.SharedInterpreter->RunScript(code);
    auto& viewer = dynamic_cast<ViewerServices&>(*engine.ViewerServices);
    EXPECT_EQ(Named<QLabel>(&viewer.ProgressWindow(), "Label2")->text(), QStringLiteral("Step 2"));
}
