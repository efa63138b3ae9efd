// The preview window's page layout, scrolling, keys, wheel, mouse and painting, on blank pages of
// exact sizes in report units.
#include "viewer/preview_form.h"

#include "platform/color.h"
#include "platform/codepage.h"
#include "report/engine.h"
#include "tests/viewer/preview_fixture.h"
#include "viewer/pbox.h"
#include "viewer/toolbar.h"
#include "viewer/viewer_services.h"
#include "viewer/window_placement.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using preview_fixture::Named;
using preview_fixture::PreparedFile;
using preview_fixture::ToolButton;
using preview_fixture::ZoomItem;

class PreviewFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The viewer's services hold the zoom and fit mode the windows share.
        engine.ViewerServices = std::make_unique<ViewerServices>();
        Shared() = {1.0, pvFixed};
    }

    TfrPreviewView& Shared() { return engine.ViewerServices->SharedView; }

    // Shows pages of the given sizes (report units) on a page canvas of the given size.
    void Open(const std::vector<QSize>& sizes, QSize canvas, TfrPreviewFit fit = pvFixed, double zoom = 1.0)
    {
        preview_fixture::Load(*report.PreparedPages, PreparedFile(std::vector<QSize>(sizes.size(), QSize(2100, 2970))));
        preview_fixture::SetPageSizes(*report.PreparedPages, sizes);
        Shared() = {zoom, fit};
        form = std::make_unique<TfrPreviewForm>();
        form->setWindowState(Qt::WindowNoState);
        // The toolbar takes 33 pixels, the bottom strip 18 and the right strip 16.
        form->resize(canvas.width() + 16, canvas.height() + 33 + 18);
        form->show();
        form->TakePages(&report);
        form->ConfigureToolbar();
        form->Init(true);
        ASSERT_EQ(form->PageCanvas()->size(), canvas);
    }

    TfrPreparedPage& Page(int index) { return form->Pages->Items(index); }
    QScrollBar& V() { return *form->VerticalScrollBar(); }
    QScrollBar& H() { return *form->HorizontalScrollBar(); }

    // Destruction runs from the bottom up: the window first, then the report, then the engine they
    // both use.
    TfrGlobals engine;
    TfrReport report;
    std::unique_ptr<TfrPreviewForm> form;
};

// The expected page label: a fixed prefix, then the page counted from 1 and the number of pages,
// as in 2/3.
QString PageLabel(int page, int count)
{
    return FromProgramText("\xD1\xF2\xF0.") + QStringLiteral(" %1/%2").arg(page).arg(count);
}

// One layout with its expected result. The rectangles are in canvas pixels at scroll position 0,
// with right and bottom exclusive; a maximum of 0 also means that the scroll bar is disabled.
struct LayoutCase {
    const char* name;
    QSize canvas;
    std::vector<QSize> pages;
    TfrPreviewFit fit;
    double zoom; // the shared zoom the window starts from
    double expectedZoom;
    std::vector<TRect> rects;
    int hMax;
    int vMax;
};

TEST_F(PreviewFormTest, LaysPagesOutByZoomModeInRowsAndSetsScrollRanges)
{
    const QSize a(300, 400);
    const std::vector<LayoutCase> cases = {
        {"page width: (620 - 20) / 300, one centred column", QSize(620, 400), {a, a, a}, pvPageWidth, 1.0, 2.0,
         {{10, 10, 610, 810}, {10, 820, 610, 1620}, {10, 1630, 610, 2430}}, 0, 2040},
        {"whole page: (420 - 20) / 400, always one column", QSize(620, 420), {a, a}, pvWholePage, 1.0, 1.0,
         {{160, 10, 460, 410}, {160, 420, 460, 820}}, 0, 410},
        {"two pages: (630 - 30) / 600, always two columns", QSize(630, 400), {a, a, a}, pvTwoPages, 1.0, 1.0,
         {{10, 10, 310, 410}, {320, 10, 620, 410}, {10, 420, 310, 820}}, 0, 430},
        {"fixed zoom: as many columns as fit", QSize(700, 500), std::vector<QSize>(5, QSize(200, 300)), pvFixed, 1.0,
         1.0, {{10, 10, 210, 310}, {220, 10, 420, 310}, {430, 10, 630, 310}, {10, 320, 210, 620}, {220, 320, 420, 620}},
         0, 130},
        {"mixed widths: the longest run that fits sets the columns", QSize(500, 400),
         {{200, 300}, {400, 300}, {200, 300}, {200, 300}}, pvFixed, 1.0, 1.0,
         {{10, 10, 210, 310}, {220, 10, 620, 310}, {10, 320, 210, 620}, {220, 320, 420, 620}}, 130, 230},
        {"a page wider than the canvas sits at x = 10", QSize(500, 400), {{800, 300}}, pvFixed, 1.0, 1.0,
         {{10, 10, 810, 310}}, 320, 0},
        {"a narrower single column is centred", QSize(500, 400), {{300, 200}, {300, 200}}, pvFixed, 1.0, 1.0,
         {{100, 10, 400, 210}, {100, 220, 400, 420}}, 0, 30},
        {"pages that exceed the canvas by 0 pixels give 10", QSize(500, 390), {{300, 380}}, pvFixed, 1.0, 1.0,
         {{100, 10, 400, 390}}, 0, 10},
        {"sizes round half to even: 150.5 -> 150, 200.5 -> 200", QSize(500, 400), {{301, 401}}, pvFixed, 0.5, 0.5,
         {{175, 10, 325, 210}}, 0, 0},
        {"a canvas too small for page width keeps the zoom", QSize(15, 100), {a}, pvPageWidth, 1.0, 1.0,
         {{10, 10, 310, 410}}, 305, 320},
        {"a page of width 0 keeps the zoom", QSize(600, 400), {{0, 400}}, pvPageWidth, 1.0, 1.0,
         {{300, 10, 300, 410}}, 0, 20},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        form.reset();
        Open(c.pages, c.canvas, c.fit, c.zoom);
        EXPECT_DOUBLE_EQ(form->Zoom, c.expectedZoom);
        EXPECT_EQ(ToolButton(*form, "ZoomBtn")->text(),
                  QString::number(qRound(c.expectedZoom * 100)) + QLatin1Char('%'));
        for (int i = 0; i < static_cast<int>(c.rects.size()); ++i)
            EXPECT_EQ(Page(i).ScreenRect, c.rects[static_cast<std::size_t>(i)]) << "page " << i + 1;
        EXPECT_EQ(H().maximum(), c.hMax);
        EXPECT_EQ(V().maximum(), c.vMax);
        EXPECT_EQ(H().isEnabled(), c.hMax != 0);
        EXPECT_EQ(V().isEnabled(), c.vMax != 0);
    }
}

TEST_F(PreviewFormTest, CurrentPageFollowsTheLineElevenPixelsBelowTheTop)
{
    // Pages at 10-810, 820-1620 and 1630-2430.
    Open({{300, 400}, {300, 400}, {300, 400}}, QSize(620, 400), pvPageWidth);
    const struct {
        int position;
        int page;
        const char* why;
    } steps[] = {
        {798, 1, "line 809 inside page 1"},
        {799, 1, "line 810 in the gap: unchanged"},
        {810, 2, "line 821 inside page 2"},
        {800, 2, "line 811 in the gap: unchanged"},
        {1700, 3, "line 1711 inside page 3"},
        {0, 1, "back to the top"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.why);
        V().setValue(step.position);
        EXPECT_EQ(form->CurrentPage, step.page);
        EXPECT_EQ(form->PageNumberLabel()->text(), PageLabel(step.page, 3));
        EXPECT_EQ(form->ViewOffsetY, -step.position);
    }
    H().setValue(5);
    EXPECT_EQ(form->ViewOffsetX, 0) << "no horizontal range at page width";
}

TEST_F(PreviewFormTest, KeyMap)
{
    // One column of pages 600 x 800 at 10-810, 820-1620, 1630-2430; ranges 220 and 2140.
    const std::vector<QSize> pages(3, QSize(600, 800));
    // Each row gives the start position and page, then the expected ones. Arrows move by 10 and
    // the page keys by 200. Going to a page scrolls to 10 above its top: page 2 starts at 820, so
    // the position becomes 810, and page 3 at 1630 gives 1620.
    const struct {
        const char* name;
        int key;
        bool ctrl;
        int startV, startH, startPage;
        int v, h, page;
        bool consumed;
    } keys[] = {
        {"Down", Qt::Key_Down, false, 0, 0, 1, 10, 0, 1, true},
        {"Up", Qt::Key_Up, false, 100, 0, 1, 90, 0, 1, true},
        {"Ctrl+Up", Qt::Key_Up, true, 100, 0, 1, 90, 0, 1, true},
        {"Right", Qt::Key_Right, false, 0, 0, 1, 0, 10, 1, true},
        {"Left", Qt::Key_Left, false, 0, 50, 1, 0, 40, 1, true},
        {"Page Down", Qt::Key_PageDown, false, 0, 0, 1, 200, 0, 1, true},
        {"Page Up", Qt::Key_PageUp, false, 500, 0, 1, 300, 0, 1, true},
        {"Ctrl+Page Down: next page", Qt::Key_PageDown, true, 0, 0, 1, 810, 0, 2, true},
        {"Ctrl+Page Up: previous page", Qt::Key_PageUp, true, 810, 0, 2, 0, 0, 1, true},
        {"Ctrl+Home", Qt::Key_Home, true, 900, 0, 2, 0, 0, 1, true},
        {"Ctrl+End: last page", Qt::Key_End, true, 0, 0, 1, 1620, 0, 3, true},
        {"Home alone is not taken", Qt::Key_Home, false, 900, 0, 2, 900, 0, 2, false},
        {"End alone is not taken", Qt::Key_End, false, 0, 0, 1, 0, 0, 1, false},
        {"F3 without a search text is taken", Qt::Key_F3, false, 0, 0, 1, 0, 0, 1, true},
        {"Ctrl with any other key is taken", Qt::Key_X, true, 0, 0, 1, 0, 0, 1, true},
        {"a letter alone is not taken", Qt::Key_A, false, 0, 0, 1, 0, 0, 1, false},
    };
    Open(pages, QSize(400, 300));
    // The ranges follow from the layout: 610 - 400 + 10 = 220 across and 2430 - 300 + 10 = 2140
    // down. They are checked first because the positions in the table would be clamped by smaller
    // ones.
    ASSERT_EQ(H().maximum(), 220);
    ASSERT_EQ(V().maximum(), 2140);
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        V().setValue(k.startV);
        H().setValue(k.startH);
        // Set after the scroll bars, because moving them picks a current page by itself.
        form->CurrentPage = k.startPage;
        EXPECT_EQ(form->FormKeyDown(k.key, k.ctrl ? Qt::ControlModifier : Qt::NoModifier), k.consumed);
        EXPECT_EQ(V().value(), k.v);
        EXPECT_EQ(H().value(), k.h);
        EXPECT_EQ(form->CurrentPage, k.page);
    }
}

TEST_F(PreviewFormTest, KeysReachTheMapFromTheFocusedPageAreaAndSpaceOpensTheZoomMenu)
{
    Open(std::vector<QSize>(3, QSize(600, 800)), QSize(400, 300));
    QTest::keyClick(Named(form->PageArea(), "ScrollBox1"), Qt::Key_Down);
    EXPECT_EQ(V().value(), 10);
    QTest::keyClick(Named(form->PageArea(), "ScrollBox1"), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(form->CurrentPage, 3);
    EXPECT_EQ(form->PageNumberLabel()->text(), PageLabel(3, 3));
    QTest::keyClick(form.get(), Qt::Key_Space);
    EXPECT_TRUE(form->ZoomMenu()->isVisible());
    form->ZoomMenu()->hide();
}

TEST_F(PreviewFormTest, NoKeyIsTakenWithoutPages)
{
    Open({}, QSize(400, 300));
    EXPECT_FALSE(form->FormKeyDown(Qt::Key_Down, Qt::NoModifier));
    EXPECT_FALSE(form->FormKeyDown(Qt::Key_X, Qt::ControlModifier));
    EXPECT_EQ(form->PageNumberLabel()->text(), QString());
    EXPECT_FALSE(V().isEnabled());
}

TEST_F(PreviewFormTest, WheelOverThePageAreaScrollsTenPixelsANotchAndAddsUpPartialNotches)
{
    Open(std::vector<QSize>(3, QSize(600, 800)), QSize(400, 300));
    const struct {
        int delta;
        int v;
    } steps[] = {{-120, 10}, {-240, 30}, {120, 20}, {-40, 20}, {-40, 20}, {-40, 30}, {60, 30}, {-60, 30}};
    for (const auto& step : steps) {
        preview_fixture::Wheel(form->PageCanvas(), step.delta);
        EXPECT_EQ(V().value(), step.v) << "after " << step.delta;
    }
    preview_fixture::Wheel(form->PageNumberLabel(), -120);
    EXPECT_EQ(V().value(), 30) << "the bottom strip lies outside the scroll box";
}

TEST_F(PreviewFormTest, PressOnAPageMakesItCurrentAndDraggingScrolls)
{
    Open(std::vector<QSize>(3, QSize(600, 800)), QSize(400, 300));
    QTest::mousePress(form->PageCanvas(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_TRUE(form->PageCanvas()->Dragging);
    QTest::mouseMove(form->PageCanvas(), QPoint(90, 60));
    EXPECT_EQ(V().value(), 40);
    EXPECT_EQ(H().value(), 10);
    QTest::mouseRelease(form->PageCanvas(), Qt::LeftButton, {}, QPoint(90, 60));
    EXPECT_FALSE(form->PageCanvas()->Dragging);

    // Page 2 starts at 820, 780 below the view's top now.
    QTest::mousePress(form->PageCanvas(), Qt::LeftButton, {}, QPoint(100, 790));
    QTest::mouseRelease(form->PageCanvas(), Qt::LeftButton, {}, QPoint(100, 790));
    EXPECT_EQ(form->PageCanvas()->ClickedPage, 2);
    EXPECT_EQ(form->CurrentPage, 2);
    EXPECT_EQ(form->PageNumberLabel()->text(), PageLabel(2, 3));
}

TEST_F(PreviewFormTest, PressOnTheGreyGroundDragsWithoutChangingThePage)
{
    Open(std::vector<QSize>(3, QSize(200, 400)), QSize(400, 300));
    // One centred column at x 100-300: x = 50 is beside the pages.
    form->CurrentPage = 2;
    QTest::mousePress(form->PageCanvas(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(form->PageCanvas()->ClickedPage, 0);
    EXPECT_TRUE(form->PageCanvas()->Dragging);
    EXPECT_EQ(form->CurrentPage, 2);
    EXPECT_EQ(form->PageNumberLabel()->text(), PageLabel(2, 3));
    QTest::mouseRelease(form->PageCanvas(), Qt::LeftButton, {}, QPoint(50, 50));
    form->PgDownClick();
    EXPECT_EQ(form->CurrentPage, 3);
}

TEST_F(PreviewFormTest, DoubleClickMakesThePageUnderItCurrent)
{
    Open(std::vector<QSize>(3, QSize(200, 100)), QSize(400, 300));
    // Page 3 lies at 230-330. The first click's press finds the page; the double-click confirms it.
    QTest::mouseClick(form->PageCanvas(), Qt::LeftButton, {}, QPoint(150, 250));
    form->CurrentPage = 1;
    QTest::mouseDClick(form->PageCanvas(), Qt::LeftButton, {}, QPoint(150, 250));
    EXPECT_EQ(form->CurrentPage, 3);
    EXPECT_FALSE(form->PageCanvas()->Dragging);
}

TEST_F(PreviewFormTest, RightClickOpensTheZoomMenuAndAPickedZoomIsShared)
{
    Open(std::vector<QSize>(2, QSize(300, 400)), QSize(620, 400));
    QTest::mousePress(form->PageCanvas(), Qt::RightButton, {}, QPoint(50, 50));
    EXPECT_TRUE(form->ZoomMenu()->isVisible());
    form->ZoomMenu()->hide();

    ZoomItem(*form, "N501")->trigger();
    EXPECT_DOUBLE_EQ(form->Zoom, 0.5);
    EXPECT_TRUE(ZoomItem(*form, "N501")->isChecked());
    EXPECT_EQ(Page(0).ScreenRect, (TRect{10, 10, 160, 210}));
    EXPECT_DOUBLE_EQ(Shared().Zoom, 0.5);

    ZoomItem(*form, "N1")->trigger();
    EXPECT_EQ(form->Fit, pvPageWidth);
    EXPECT_DOUBLE_EQ(form->Zoom, 2.0);
    EXPECT_EQ(Shared().Fit, pvPageWidth);

    // The next window starts from the zoom picked here.
    TfrReport second;
    preview_fixture::Load(*second.PreparedPages, PreparedFile({QSize(2100, 2970)}));
    TfrPreviewForm next;
    next.TakePages(&second);
    next.Init(true);
    EXPECT_EQ(next.Fit, pvPageWidth);
    EXPECT_TRUE(ZoomItem(next, "N1")->isChecked());
}

TEST_F(PreviewFormTest, InitialZoomOfTheReportSetsTheSharedFit)
{
    const struct {
        TfrPreviewZoom initial;
        TfrPreviewFit fit;
    } rows[] = {{pzPageWidth, pvPageWidth}, {pzOnePage, pvWholePage}, {pzTwoPages, pvTwoPages}, {pzDefault, pvTwoPages}};
    TfrPreviewForm window;
    window.Report = &report;
    for (const auto& row : rows) {
        report.InitialZoom = row.initial;
        window.ConfigureToolbar();
        EXPECT_EQ(Shared().Fit, row.fit) << int(row.initial);
    }
}

TEST_F(PreviewFormTest, PaintsFramedPagesWithShadowsOnGreyAndMarksOnlyVisiblePagesShown)
{
    Open(std::vector<QSize>(3, QSize(200, 100)), QSize(400, 300));
    // Pages at (100, 10)-(300, 110), (100, 120)-(300, 220), (100, 230)-(300, 330).
    const QImage image = form->PageCanvas()->grab().toImage();
    const struct {
        QPoint at;
        QRgb colour;
        const char* what;
    } pixels[] = {
        {{50, 50}, qRgb(128, 128, 128), "grey ground"},
        {{100, 10}, qRgb(0, 0, 0), "frame corner"},
        {{299, 60}, qRgb(0, 0, 0), "frame's right edge"},
        {{150, 60}, qRgb(255, 255, 255), "page inside"},
        {{300, 12}, qRgb(0, 0, 0), "shadow on the right"},
        {{300, 11}, qRgb(128, 128, 128), "the shadow's end point at top + 1 is left out"},
        {{101, 110}, qRgb(0, 0, 0), "shadow below, from left + 1"},
        {{100, 110}, qRgb(128, 128, 128), "no shadow below the left edge"},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(image.pixel(p.at), p.colour) << p.what;
    EXPECT_EQ(Page(0).Shown, 1);
    EXPECT_EQ(Page(1).Shown, 1);
    EXPECT_EQ(Page(2).Shown, 1) << "partly in view";
}

TEST_F(PreviewFormTest, PagesAreShownExactlyWhileOnTheCanvasHoweverTallItIs)
{
    // Pages at 10-1010, 1020-2020 and 2030-3030 on a canvas 2400 high.
    Open(std::vector<QSize>(3, QSize(300, 1000)), QSize(400, 2400));
    form->PageCanvas()->grab();
    EXPECT_EQ(Page(2).Shown, 1);

    form.reset();
    Open(std::vector<QSize>(3, QSize(600, 800)), QSize(400, 300));
    V().setValue(1620);
    form->PageCanvas()->grab();
    EXPECT_EQ(Page(0).Shown, 0);
    EXPECT_EQ(Page(1).Shown, 0);
    EXPECT_EQ(Page(2).Shown, 1);
    EXPECT_EQ(Page(0).BuiltPage, nullptr) << "objects go with the page that left the view";
    EXPECT_NE(Page(2).BuiltPage, nullptr);
    form->Init(false);
    EXPECT_EQ(Page(2).BuiltPage, nullptr) << "a fresh start releases every page's objects";
}

TEST_F(PreviewFormTest, WithoutPagesTheCanvasShowsTheButtonFace)
{
    Open({}, QSize(200, 100));
    const QImage image = form->PageCanvas()->grab().toImage();
    EXPECT_EQ(image.pixel(50, 50), ToQColor(clBtnFace).rgb());
}

TEST_F(PreviewFormTest, ToolbarFollowsThePreviewButtons)
{
    using namespace preview_button;
    report.PreviewButtons = pbPrint | pbHelp;
    Open({{300, 400}}, QSize(400, 300));
    EXPECT_TRUE(ToolButton(*form, "ZoomBtn")->isHidden());
    EXPECT_TRUE(Named<TfrTBSeparator>(form->Toolbar(), "frTBSeparator1")->isHidden());
    EXPECT_TRUE(ToolButton(*form, "LoadBtn")->isHidden());
    EXPECT_FALSE(ToolButton(*form, "PrintBtn")->isHidden());
    EXPECT_FALSE(ToolButton(*form, "HelpBtn")->isHidden());
    EXPECT_FALSE(Named<TfrTBSeparator>(form->Toolbar(), "frTBSeparator3")->isHidden()) << "shown with help";
    EXPECT_TRUE(ToolButton(*form, "PageSetupBtn")->isHidden());
    EXPECT_FALSE(ToolButton(*form, "PrintBtn")->isEnabled()) << "no printer installed";
    EXPECT_FALSE(ZoomItem(*form, "N5")->isVisible());
}

TEST_F(PreviewFormTest, PageButtonsMoveBetweenPagesWithinTheirRange)
{
    Open(std::vector<QSize>(3, QSize(600, 800)), QSize(400, 300));
    // The clicks run in sequence from page 1. Going up from the first page and down from the last
    // changes nothing; the others scroll to 10 pixels above the page's top, 810 for page 2 and
    // 1620 for page 3.
    const struct {
        void (TfrPreviewForm::*click)();
        int page;
        int v;
    } clicks[] = {{&TfrPreviewForm::PgUpClick, 1, 0},
                  {&TfrPreviewForm::PgDownClick, 2, 810},
                  {&TfrPreviewForm::PgDownClick, 3, 1620},
                  {&TfrPreviewForm::PgDownClick, 3, 1620},
                  {&TfrPreviewForm::PgUpClick, 2, 810}};
    for (const auto& c : clicks) {
        (form.get()->*c.click)();
        EXPECT_EQ(form->CurrentPage, c.page);
        EXPECT_EQ(V().value(), c.v);
    }
}

TEST_F(PreviewFormTest, StandAloneWindowShowsThePagesAndSavesItsPlacementWhenClosed)
{
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    WindowPlacementScope placement;
    report.ModalPreview = false;
    preview_fixture::Load(*report.PreparedPages, PreparedFile({{2100, 2970}, {2100, 2970}}));

    QPointer<TfrPreviewForm> window = new TfrPreviewForm();
    window->setAttribute(Qt::WA_DeleteOnClose); // as the report gives a window it does not wait for
    window->ShowPreview(&report);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isMaximized()) << "first run: as the form resource says";
    EXPECT_EQ(ZoomItem(*window, "N1")->text(), QStringLiteral("По ширине страницы"));
    EXPECT_EQ(ToolButton(*window, "ExitBtn")->toolTip(), QStringLiteral("Выход"));
    EXPECT_FALSE(ToolButton(*window, "HelpBtn")->isHidden()) << "help and exit show in a window of its own";
    EXPECT_FALSE(ToolButton(*window, "ExitBtn")->isHidden());
    EXPECT_EQ(window->PageNumberLabel()->text(), PageLabel(1, 2));
    EXPECT_EQ(report.PreparedPages->Count(), 0);

    window->setWindowState(Qt::WindowNoState);
    window->setGeometry(100, 80, 640, 480);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << "the window frees itself, and its pages with it";
    QSettings stored(QSettings::IniFormat, QSettings::UserScope, "Talwick", "Talwick");
    EXPECT_EQ(stored.value("Form/TfrPreviewForm/XPosition").toString(), "100");
    EXPECT_EQ(stored.value("Form/TfrPreviewForm/Maximized").toString(), "0");
}

} // namespace
