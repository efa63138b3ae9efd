// The preview's page rows: the pages in view, under a point and across the current-page line are found
// by bisection on the rows, and agree with a walk over every page.
#include "viewer/page_rows.h"

#include "report/engine.h"
#include "viewer/pbox.h"
#include "viewer/preview_form.h"
#include "tests/viewer/preview_fixture.h"

#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Span = PageRows::Span;

TEST(PageRows, FindsTheRowsAcrossLinesAndAboveALine)
{
    // Two pages a row at 10-110 and 120-220, the fifth page alone at 230-300.
    PageRows rows;
    rows.Reset(5);
    rows.AddRow(0, 10, 110);
    rows.AddRow(2, 120, 220);
    rows.AddRow(4, 230, 300);
    const struct {
        int top, bottom;
        Span pages;
        const char* what;
    } between[] = {
        {0, 9, {0, 0}, "above the first row"},
        {0, 10, {0, 2}, "the first row's top line"},
        {110, 120, {0, 4}, "the last line of one row and the first of the next"},
        {111, 119, {0, 0}, "the gap between rows"},
        {250, 1000, {4, 5}, "the last row, which is short"},
        {-100, 1000, {0, 5}, "everything"},
        {301, 400, {0, 0}, "below the last row"},
    };
    for (const auto& c : between)
        EXPECT_EQ(rows.PagesBetween(c.top, c.bottom), c.pages) << c.what;
    const struct {
        int y;
        Span pages;
        const char* what;
    } above[] = {
        {10, {0, 0}, "no row starts above the first row's top"},
        {11, {0, 2}, "the first row"},
        {115, {0, 2}, "in the gap, the row above"},
        {121, {2, 4}, "the second row"},
        {5000, {4, 5}, "far below, the last row"},
    };
    for (const auto& c : above)
        EXPECT_EQ(rows.RowAbove(c.y), c.pages) << c.what;
    rows.Reset(0);
    EXPECT_EQ(rows.PagesBetween(-100, 1000), (Span{0, 0}));
    EXPECT_EQ(rows.RowAbove(5000), (Span{0, 0}));
}

class PreviewRows : public ::testing::Test {
protected:
    // Blank pages of 200 x 300 report units at 100% on a 700 x 500 canvas: three to a row, rows 310
    // pixels apart.
    void SetUp() override
    {
        const std::vector<QSize> sizes(kPages, QSize(200, 300));
        preview_fixture::Load(*report.PreparedPages, preview_fixture::PreparedFile(sizes));
        preview_fixture::SetPageSizes(*report.PreparedPages, sizes);
        form = std::make_unique<TfrPreviewForm>();
        form->setWindowState(Qt::WindowNoState);
        form->resize(700 + 16, 500 + 33 + 18);
        form->show();
        form->TakePages(&report);
        form->ConfigureToolbar();
        form->Init(true);
        ASSERT_EQ(form->PageCanvas()->size(), QSize(700, 500));
    }

    TfrPreparedPage& Page(int index) { return form->Pages->Items(index); }

    // Whether a page covers pixels of the canvas at the current scroll position, by its own rectangle.
    bool OnCanvas(int index)
    {
        const TRect& r = Page(index).ScreenRect;
        const QRect onCanvas(r.Left + form->ViewOffsetX, r.Top + form->ViewOffsetY, r.Right - r.Left, r.Bottom - r.Top);
        return onCanvas.intersects(form->PageCanvas()->rect());
    }

    static constexpr int kPages = 3000;
    TfrGlobals engine;
    TfrReport report;
    std::unique_ptr<TfrPreviewForm> form;
};

TEST_F(PreviewRows, PaintingScrollingAndClickingAgreeWithAWalkOverEveryPage)
{
    const int positions[] = {0, 155, 310 * 400 + 7, 310 * 999 + 305, form->VerticalScrollBar()->maximum(), 620};
    std::vector<int> shownBefore;
    for (const int position : positions) {
        SCOPED_TRACE(position);
        form->VerticalScrollBar()->setValue(position);
        form->PageCanvas()->grab();
        std::vector<int> shown;
        for (int i = 0; i < kPages; ++i) {
            EXPECT_EQ(Page(i).Shown != 0, OnCanvas(i)) << "page " << i + 1;
            if (OnCanvas(i)) {
                shown.push_back(i);
                EXPECT_NE(Page(i).BuiltPage, nullptr) << "page " << i + 1;
            }
        }
        EXPECT_FALSE(shown.empty());
        for (const int i : shownBefore)
            if (!OnCanvas(i))
                EXPECT_EQ(Page(i).BuiltPage, nullptr) << "page " << i + 1 << " left the view";
        shownBefore = shown;

        // The current page is the first whose rectangle the line 11 pixels below the top crosses.
        const int line = position + 11;
        int current = form->CurrentPage;
        for (int i = 0; i < kPages; ++i) {
            const TRect& r = Page(i).ScreenRect;
            if (r.Top < line && line < r.Bottom) {
                current = i + 1;
                break;
            }
        }
        EXPECT_EQ(form->CurrentPage, current);

        // A click on the middle of the first page in view makes it the current page.
        const TRect& r = Page(shown.front()).ScreenRect;
        const QPoint middle((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 + form->ViewOffsetY);
        if (middle.y() >= 0 && middle.y() < form->PageCanvas()->height()) {
            QTest::mouseClick(form->PageCanvas(), Qt::LeftButton, {}, middle);
            EXPECT_EQ(form->CurrentPage, shown.front() + 1);
        }
    }
}

} // namespace
