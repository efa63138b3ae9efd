/*
 * Implements the flat buttons of the preview and paints their glyphs in code. A TfrTBButton keeps
 * its coloured glyph apart from the icon Qt shows, and every change of glyph, mode or mouse
 * position goes through ShowGlyph, which picks the coloured or the grey form. PaintToolbarGlyph
 * prepares a transparent pixmap and leaves the drawing to PaintGlyph, which builds the pictures
 * from a few shared shapes. Later shapes cover earlier ones, so the order of drawing calls
 * matters.
 */
#include "viewer/toolbar.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

TfrTBButton::TfrTBButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    // Neither a click nor Tab moves the keyboard focus to the button.
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(24, 24);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void TfrTBButton::SetGlyph(const QIcon& glyph)
{
    glyph_ = glyph;
    // The mouse may already be over the button, and no enter event would come to correct the icon.
    ShowGlyph(underMouse());
}

void TfrTBButton::SetGrayedInactive(bool grayed)
{
    grayedInactive_ = grayed;
    ShowGlyph(underMouse());
}

void TfrTBButton::enterEvent(QEnterEvent* event)
{
    ShowGlyph(true);
    QToolButton::enterEvent(event);
}

void TfrTBButton::leaveEvent(QEvent* event)
{
    ShowGlyph(false);
    QToolButton::leaveEvent(event);
}

// Grey is used only for a glyph that exists, in GrayedInactive mode, with the mouse elsewhere. It
// is Qt's disabled rendering, made from glyph_ each time, so glyph_ keeps its colours for the next
// hover.
void TfrTBButton::ShowGlyph(bool hot)
{
    if (glyph_.isNull() || !grayedInactive_ || hot) {
        setIcon(glyph_);
        return;
    }
    setIcon(QIcon(glyph_.pixmap(iconSize(), QIcon::Disabled)));
}

TfrTBSeparator::TfrTBSeparator(QWidget* parent) : QWidget(parent)
{
    setFixedWidth(8);
}

TfrSpeedButton::TfrSpeedButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(16, 16);
    setIconSize(QSize(12, 12));
}

namespace {

const QColor kInk(0, 0, 0);
const QColor kPaper(255, 255, 255);
const QColor kNavy(0, 0, 128);
const QColor kYellow(240, 200, 60);
const QColor kGrey(128, 128, 128);

// A sheet with a folded corner, the common ground of several glyphs.
void PaintSheet(QPainter& p, const QRect& r)
{
    // QRect's right() and bottom() are the last pixels inside it, so the outline stays within r:
    // QRect(1, 1, 10, 13) ends at column 10 and row 13.
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 3, r.top());
    path.lineTo(r.right(), r.top() + 3);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(kInk);
    p.setBrush(kPaper);
    p.drawPath(path);
    p.drawLine(r.right() - 3, r.top(), r.right() - 3, r.top() + 3);
    p.drawLine(r.right() - 3, r.top() + 3, r.right(), r.top() + 3);
}

void PaintLens(QPainter& p, QPoint centre, int radius)
{
    p.setPen(QPen(kInk, 2));
    // The handle goes first so that the lens covers its inner end. For centre (6, 6) and radius 4
    // it runs from (9, 9) to (14, 14).
    p.drawLine(centre + QPoint(radius - 1, radius - 1), centre + QPoint(radius + 4, radius + 4));
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(200, 230, 255));
    p.drawEllipse(centre, radius, radius);
}

void PaintArrow(QPainter& p, bool up)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // y grows downwards, so the upward arrow has its tip at the smaller y, 5 against a base at 9.
    const QPolygon triangle = up ? QPolygon({QPoint(2, 9), QPoint(10, 9), QPoint(6, 5)})
                                 : QPolygon({QPoint(2, 4), QPoint(10, 4), QPoint(6, 8)});
    p.drawPolygon(triangle);
}

void PaintGlyph(QPainter& p, ToolbarGlyph glyph)
{
    // There is no default: an enumerator without a case here would give a fully transparent glyph.
    switch (glyph) {
    case ToolbarGlyph::Zoom:
        PaintSheet(p, QRect(1, 1, 10, 13));
        PaintLens(p, QPoint(9, 9), 3);
        break;
    case ToolbarGlyph::Load:
        p.setPen(kInk);
        p.setBrush(kYellow);
        p.drawPolygon(QPolygon({QPoint(1, 4), QPoint(5, 4), QPoint(6, 5), QPoint(12, 5), QPoint(12, 13), QPoint(1, 13)}));
        p.setBrush(QColor(255, 230, 120));
        // The open front flap covers the lower part of the folder's back.
        p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(12, 13), QPoint(1, 13)}));
        break;
    case ToolbarGlyph::Save:
        p.setPen(kInk);
        p.setBrush(kNavy);
        p.drawRect(1, 1, 13, 13);
        p.setBrush(kPaper);
        p.drawRect(4, 1, 7, 5);
        p.setBrush(kGrey);
        p.drawRect(4, 9, 7, 5);
        break;
    case ToolbarGlyph::Print:
        PaintSheet(p, QRect(4, 1, 7, 6));
        p.setPen(kInk);
        p.setBrush(QColor(192, 192, 192));
        p.drawRect(1, 7, 13, 5);
        p.setBrush(kPaper);
        p.drawRect(4, 11, 7, 3);
        break;
    case ToolbarGlyph::PageSetup:
        PaintSheet(p, QRect(2, 1, 11, 13));
        // The brush is still the white one PaintSheet set, so the dotted rectangle is filled
        // white, like the sheet.
        p.setPen(QPen(kGrey, 1, Qt::DotLine));
        p.drawRect(4, 3, 7, 9);
        break;
    case ToolbarGlyph::Find:
        PaintLens(p, QPoint(6, 6), 4);
        break;
    case ToolbarGlyph::Help: {
        p.setPen(kInk);
        p.setBrush(QColor(255, 255, 200));
        p.drawEllipse(QPoint(7, 7), 6, 6);
        QFont font = p.font();
        font.setPixelSize(10);
        font.setBold(true);
        p.setFont(font);
        p.setPen(kNavy);
        p.drawText(QRect(1, 1, 13, 13), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case ToolbarGlyph::Exit:
        p.setPen(kInk);
        p.setBrush(QColor(150, 90, 40));
        p.drawRect(3, 1, 9, 13);
        p.setBrush(kYellow);
        p.drawEllipse(QPoint(10, 8), 1, 1);
        break;
    case ToolbarGlyph::PageUp:
        PaintArrow(p, true);
        break;
    case ToolbarGlyph::PageDown:
        PaintArrow(p, false);
        break;
    }
}

} // namespace

QIcon PaintToolbarGlyph(ToolbarGlyph glyph)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    PaintGlyph(painter, glyph);
    // Painting has to be finished before the icon takes the pixmap.
    painter.end();
    return QIcon(pixmap);
}

QIcon ProgramIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    PaintSheet(p, QRect(5, 1, 21, 29));
    p.setPen(kNavy);
    // Five lines at y 8, 12, 16, 20 and 24, the last one shorter. The printer painted next covers
    // the parts of the last two from x 14 on.
    for (int y = 8; y <= 24; y += 4)
        p.drawLine(8, y, y == 24 ? 16 : 22, y);
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(192, 192, 192));
    p.drawRect(14, 20, 16, 8);
    p.setBrush(kPaper);
    p.drawRect(17, 26, 10, 4);
    p.end();
    return QIcon(pixmap);
}
