// The stand-alone window's saved placement: values as text in the window's section, read back with
// the window's own values as defaults.
#include "viewer/window_placement.h"

#include <QDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary settings folder and one open placement scope. The scope starts
// placement when the fixture is constructed, before SetUp runs, and ends it when the fixture is
// destroyed.
class WindowPlacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test goes on without a
        // folder of its own. The path has to be set before a QSettings object is made, because
        // existing objects keep the old one.
        ASSERT_TRUE(settingsDir.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    }

    // The values as they stand in the settings file.
    QSettings Stored() { return QSettings(QSettings::IniFormat, QSettings::UserScope, "Talwick", "Talwick"); }

    // A window as the preview's form resource makes it: maximized, 443 x 305 at 20, 30.
    static std::unique_ptr<QDialog> FreshWindow()
    {
        auto window = std::make_unique<QDialog>();
        // The bounds are set before the maximized state. The window is never shown, so the state
        // is only a flag and geometry() still gives 443 x 305.
        window->setGeometry(20, 30, 443, 305);
        window->setWindowState(Qt::WindowMaximized);
        return window;
    }

    QTemporaryDir settingsDir;
    WindowPlacementScope placement;
};

TEST_F(WindowPlacementTest, FirstRunKeepsTheWindowAsItIs)
{
    auto window = FreshWindow();
    // Nothing has been written to this test's folder yet, so each value falls back to what the
    // window already has.
    ReadFormPlacement(*window);
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(window->geometry().topLeft(), QPoint(20, 30));
    EXPECT_EQ(window->size(), QSize(443, 305));
}

TEST_F(WindowPlacementTest, NormalWindowReopensWhereItWasClosed)
{
    QDialog closed;
    closed.setGeometry(100, 80, 640, 480);
    WriteFormPlacement(closed);

    // Both windows are plain QDialogs, so the values written from one are read into the other
    // through the same Form/QDialog keys.
    QSettings stored = Stored();
    EXPECT_EQ(stored.value("Form/QDialog/XPosition").toString(), "100");
    EXPECT_EQ(stored.value("Form/QDialog/YPosition").toString(), "80");
    EXPECT_EQ(stored.value("Form/QDialog/Width").toString(), "640");
    EXPECT_EQ(stored.value("Form/QDialog/Height").toString(), "480");
    EXPECT_EQ(stored.value("Form/QDialog/Maximized").toString(), "0");

    auto window = FreshWindow();
    ReadFormPlacement(*window);
    EXPECT_FALSE(window->isMaximized());
    EXPECT_EQ(window->geometry().topLeft(), QPoint(100, 80));
    EXPECT_EQ(window->size(), QSize(640, 480));
}

TEST_F(WindowPlacementTest, MaximizedWindowReopensMaximizedWithTheBoundsItHad)
{
    QDialog closed;
    closed.setGeometry(5, 6, 700, 500);
    closed.setWindowState(Qt::WindowMaximized);
    WriteFormPlacement(closed);
    EXPECT_EQ(Stored().value("Form/QDialog/Maximized").toString(), "1");

    auto window = FreshWindow();
    ReadFormPlacement(*window);
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(window->geometry().topLeft(), QPoint(5, 6));
    EXPECT_EQ(window->size(), QSize(700, 500));
}

TEST_F(WindowPlacementTest, ValuesThatAreNotWholeNumbersGiveTheDefaults)
{
    {
        // The block destroys the QSettings object, which writes its pending changes before
        // ReadFormPlacement runs. Each value falls back alone: the three bad ones leave 20, 30 and
        // 443, while the height 360 is taken.
        QSettings stored = Stored();
        stored.setValue("Form/QDialog/XPosition", "");
        stored.setValue("Form/QDialog/YPosition", "12x");
        stored.setValue("Form/QDialog/Width", "1.5");
        stored.setValue("Form/QDialog/Height", "360");
        stored.setValue("Form/QDialog/Maximized", "2"); // any number but 0 is true
    }
    auto window = FreshWindow();
    ReadFormPlacement(*window);
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(window->geometry().topLeft(), QPoint(20, 30));
    EXPECT_EQ(window->size(), QSize(443, 360));
}

TEST_F(WindowPlacementTest, StartsAndEndsPairUp)
{
    // Starts nest: the fixture's scope holds one, the next start makes two, and the root is
    // cleared only by the second end.
    EXPECT_EQ(RegistryRoot(), "Software\\Talwick");
    StartWindowPlacement();
    EndWindowPlacement();
    EXPECT_EQ(RegistryRoot(), "Software\\Talwick") << "the outer start still holds";
    EndWindowPlacement();
    EXPECT_TRUE(RegistryRoot().isEmpty());
    QDialog window;
    window.setGeometry(1, 2, 300, 200);
    WriteFormPlacement(window);
    EXPECT_FALSE(Stored().contains("Form/QDialog/XPosition")) << "nothing is kept without a root";
    StartWindowPlacement(); // for the fixture's end
}

} // namespace
