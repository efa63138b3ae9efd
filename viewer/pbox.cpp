#include "viewer/pbox.h"

#include "platform/canvas.h"
#include "platform/rounding.h"
#include "report/object_draw.h"
#include "viewer/preview_errors.h"
#include "viewer/preview_form.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

namespace {

constexpr TColor kCanvasGrey = 0x808080;

} // namespace

TfrPBox::TfrPBox(TfrPreviewForm* form, QWidget* parent) : QWidget(parent), Form(form)
{
    // Painting covers the whole surface, so nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // MouseOver needs move events while no button is down.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void TfrPBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Guarded([this] { Form->FormResize(); });
}

void TfrPBox::paintEvent(QPaintEvent* event)
{
    // The form clears this while it searches pages or settles on a newly loaded file, so that
    // nothing in between is drawn.
    if (!Form->PaintEnabled)
        return;
    try {
        PaintPages(event);
    } catch (const std::exception& error) {
        // A box opened inside painting would paint again beneath itself: it comes after this paint.
        const QString message = ErrorMessage(error);
        // The exception is gone when the timer fires, so the lambda carries its own copy of the
        // text.
        QTimer::singleShot(0, this, [message] { ShowErrorBox(message); });
    }
}

void TfrPBox::PaintPages(QPaintEvent* event)
{
    // The pages are painted into an image of the canvas's size and the repainted part copied onto
    // the widget: drawing directly into a window's backing store would see its clip in the window's
    // coordinates rather than the canvas's.
    if (buffer_.size() != size())
        buffer_ = QImage(size(), QImage::Format_RGB32);
    {
        QPainter painter(&buffer_);
        PainterCanvas canvas(painter);
        PaintOn(canvas, event->region());
    }
    QPainter onWidget(this);
    for (const QRect& part : event->region())
        onWidget.drawImage(part.topLeft(), buffer_, part);
}

void TfrPBox::PaintOn(Canvas& canvas, const QRegion& saved)
{
    const TRect whole{0, 0, width(), height()};
    if (!Form->HasPages()) {
        // The indexes mean nothing once the pages are gone.
        shown_.clear();
        canvas.SetBrush(Brush{clBtnFace, bsSolid, {}});
        canvas.FillRect(whole);
        return;
    }
    TfrEMFPages& pages = *Form->Pages;
    canvas.SetClipRegion(saved);
    auto onCanvas = [this](const TfrPreparedPage& page) {
        TRect r = page.ScreenRect;
        r.Left += Form->ViewOffsetX;
        r.Right += Form->ViewOffsetX;
        r.Top += Form->ViewOffsetY;
        r.Bottom += Form->ViewOffsetY;
        return r;
    };

    // Only the rows across the canvas can hold pages in view.
    const auto [first, end] = Form->Rows.PagesBetween(-Form->ViewOffsetY, height() - Form->ViewOffsetY);
    std::vector<int> shown;
    for (int i = first; i < std::min(end, pages.Count()); ++i) {
        TfrPreparedPage& page = pages.Items(i);
        const TRect r = onCanvas(page);
        // A page outside the repainted region counts as not shown even if it is in view, and is
        // then let go below like one scrolled away.
        page.Shown = r.Top > height() || r.Bottom < 0 ? 0 : saved.intersects(ToQRect(r));
        if (!page.Shown)
            continue;
        shown.push_back(i);
        // Keeps the grey off the page except for a one-pixel edge. The clip is set back to saved
        // before the white pages are drawn, or they would be cut out too.
        canvas.ExcludeClipRect(TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1});
    }
    canvas.SetBrush(Brush{kCanvasGrey, bsSolid, {}});
    canvas.FillRect(whole);

    canvas.SetPen(Pen{clBlack, 1, psSolid});
    canvas.SetBrush(Brush{clWhite, bsSolid, {}});
    canvas.SetClipRegion(saved);
    for (int i : shown) {
        const TRect r = onCanvas(pages.Items(i));
        canvas.Rectangle(r);
        canvas.MoveTo(r.Left + 1, r.Bottom);
        canvas.LineTo(r.Right, r.Bottom);
        canvas.LineTo(r.Right, r.Top + 1);
    }
    // Pages that left the view since the last paint give up their objects.
    for (int i : shown_) {
        // shown was filled in ascending order, which the binary search requires.
        if (i >= pages.Count() || std::binary_search(shown.begin(), shown.end(), i))
            continue;
        pages.Items(i).Shown = 0;
        pages.Draw(i, canvas, TRect{});
    }
    for (int i : shown) {
        const TfrPreparedPage& page = pages.Items(i);
        pages.Draw(i, canvas, PageObjectsRect(page, onCanvas(page), Form->Zoom));
    }
    shown_ = std::move(shown);
}

int TfrPBox::PageAt(QPoint position) const
{
    const QPoint p(position.x() - Form->ViewOffsetX, position.y() - Form->ViewOffsetY);
    // Only the row that starts at the point or above can hold it.
    const auto [first, end] = Form->Rows.RowAbove(p.y() + 1);
    for (int i = first; i < std::min(end, Form->Pages->Count()); ++i) {
        const TRect& r = Form->Pages->Items(i).ScreenRect;
        if (p.x() >= r.Left && p.x() < r.Right && p.y() >= r.Top && p.y() < r.Bottom)
            return i;
    }
    return -1;
}

// Undoes scroll, page position and zoom in turn: x 250 with ViewOffsetX -50, Left 150 and Zoom 2
// gives 250 + 50 - 150 = 150, then 75. The index must be valid.
QPoint TfrPBox::PagePoint(int index, QPoint position) const
{
    const TRect& r = Form->Pages->Items(index).ScreenRect;
    const int x = position.x() - Form->ViewOffsetX - r.Left;
    const int y = position.y() - Form->ViewOffsetY - r.Top;
    return QPoint(RoundHalfEven32(x / Form->Zoom), RoundHalfEven32(y / Form->Zoom));
}

void TfrPBox::mousePressEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    Guarded([&] {
        if (!Form->HasPages())
            return;
        if (event->button() == Qt::LeftButton) {
            if (event->flags() & Qt::MouseEventCreatedDoubleClick)
                SkipNextDown = true;
            LeftButtonDown(position);
        }
        else if (event->button() == Qt::RightButton)
            RightButtonDown(position);
    });
}

void TfrPBox::LeftButtonDown(QPoint position)
{
    // The second press of a double-click ends here, so ClickedPage keeps the page of the first
    // press for mouseDoubleClickEvent.
    if (SkipNextDown) {
        SkipNextDown = false;
        return;
    }
    ClickedPage = 0;
    const int index = PageAt(position);
    if (index >= 0) {
        ClickedPage = index + 1;
        Qt::CursorShape cursor = Qt::ArrowCursor;
        // An object that takes the click leaves the current page as it was and starts no drag.
        if (Form->Pages->DispatchObjectMouse(index, PagePoint(index, position), true, cursor))
            return;
    }
    Dragging = true;
    DragX = position.x();
    DragY = position.y();
    if (ClickedPage != 0)
        Form->CurrentPage = ClickedPage;
    Form->UpdatePageLabel();
}

void TfrPBox::RightButtonDown(QPoint position)
{
    const QPoint global = mapToGlobal(position);
    QMenu* menu = Form->PopupMenu ? Form->PopupMenu.data() : Form->ZoomMenu();
    menu->popup(global);
}

void TfrPBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    Guarded([&] {
        if (!Form->HasPages())
            return;
        if (Dragging) {
            Form->HorizontalScrollBar()->setValue(Form->HorizontalScrollBar()->value() - (position.x() - DragX));
            Form->VerticalScrollBar()->setValue(Form->VerticalScrollBar()->value() - (position.y() - DragY));
            DragX = position.x();
            DragY = position.y();
            return;
        }
        MouseOver(position);
    });
}

void TfrPBox::MouseOver(QPoint position)
{
    // Spares the page search on each move when no handler wants the result.
    if (Form->Report == nullptr || !Form->Report->OnMouseOverObject)
        return;
    const int index = PageAt(position);
    if (index < 0)
        return;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    if (!Form->Pages->DispatchObjectMouse(index, PagePoint(index, position), false, cursor))
        cursor = Qt::ArrowCursor;
    setCursor(cursor);
}

void TfrPBox::mouseReleaseEvent(QMouseEvent*)
{
    Dragging = false;
}

// Qt delivers a double-click as a press marked as making one, then the double-click itself; the
// marked press is the one a double-click leaves out.
void TfrPBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    Dragging = false;
    Guarded([this] {
        if (Form->HasPages() && ClickedPage != 0) {
            Form->CurrentPage = ClickedPage;
            if (Form->EditPageOffered())
                Form->EditBtnClick();
        }
    });
}
