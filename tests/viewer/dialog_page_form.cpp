// The window of a dialog page: set up from the page's fields, and closed by a modal result that a
// control or script gives while it shows, or as Cancel by closing it.
#include "platform/codepage.h"
#include "report/engine.h"
#include "report/user_dialogs.h"
#include "viewer/dialog_page_form.h"
#include "viewer/progress.h"
#include "viewer/viewer_services.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

TEST(DialogPageWindow, TakesThePagesSettingsAndClosesWithTheModalResult)
{
    TfrDialogPageWindow window;
    window.Configure(3, ToProgramText(QStringLiteral("Выбор")), 0x0000FF, 10, 20, 300, 200, 4);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Выбор"));
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(window.minimumSize(), QSize(300, 200)) << "a fixed border keeps the size";
    EXPECT_EQ(window.maximumSize(), QSize(300, 200));
    EXPECT_EQ(window.geometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());

    QTimer::singleShot(0, &window, [&] { window.SetModalResult(1); });
    EXPECT_EQ(window.ShowModal(), 1);

    QTimer::singleShot(0, &window, [&] { window.close(); });
    EXPECT_EQ(window.ShowModal(), 2) << "closed without a result: Cancel";

    TfrDialogPageWindow designed;
    designed.Configure(2, "Form", 0xFFFFFF, 10, 20, 300, 200, 0);
    EXPECT_EQ(designed.geometry(), QRect(10, 20, 300, 200));
    EXPECT_EQ(designed.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

TEST(DialogPageWindow, TheEnginesProgressWindowStepsAsideWhileTheDialogShows)
{
    TfrGlobals engine;
    InstallViewerServices(engine);
    TfrProgressForm& progress = ProgressWindow(engine);
    progress.show();
    std::unique_ptr<TfrDialogPageForm> form = engine.UserDialogs->CreateDialogPageForm();
    bool hiddenMeanwhile = false;
    QTimer::singleShot(0, [&] {
        hiddenMeanwhile = !progress.isVisible();
        form->SetModalResult(1);
    });
    EXPECT_EQ(form->ShowModal(), 1);
    EXPECT_TRUE(hiddenMeanwhile);
    EXPECT_TRUE(progress.isVisible()) << "shown again once the dialog closes";
    progress.hide();
}
