#include "report/control_view.h"

#include "platform/codepage.h"
#include "report/object_draw.h"

#include <QPainter>
#include <QWidget>

namespace {

// Larger pictures than this are not painted: the size comes from the object's geometry.
constexpr int kMaxControlPicture = 8192;

// The picture inside a non-visual component's tile: a small raised box with a gear-like mark.
QImage NonVisualComponentIcon()
{
    // Four less than the tile leaves two pixels on each side for the two rings of the raised edge:
    // 2 + 24 + 2 = 28.
    constexpr int kSize = TfrNonVisualControl::kTileSize - 4;
    QImage icon(kSize, kSize, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setPen(ToQColor(clBlack));
    painter.setBrush(ToQColor(0x00C0C0));
    painter.drawRect(2, 5, kSize - 5, kSize - 8);
    painter.setBrush(ToQColor(0x800000));
    painter.drawEllipse(QPoint(kSize / 2, kSize / 2 + 1), 4, 4);
    painter.setBrush(ToQColor(clWhite));
    painter.drawEllipse(QPoint(kSize / 2, kSize / 2 + 1), 1, 1);
    return icon;
}

// Windows' raised edge: the outer ring light above and left, dark below and right, the inner ring
// in the highlight and shadow colours.
void DrawRaisedEdge(Canvas& canvas, const TRect& r)
{
    // Right and Bottom lie just outside the rectangle, hence the extra 1: with Right = 28 the
    // outer ring is at 27 and the inner one at 26. The dark strokes come second and take the
    // corners they share with the light ones.
    const auto ring = [&](int inset, TColor topLeft, TColor bottomRight) {
        const int left = r.Left + inset, top = r.Top + inset;
        const int right = r.Right - 1 - inset, bottom = r.Bottom - 1 - inset;
        canvas.SetPen(Pen{topLeft, 1, psSolid});
        canvas.MoveTo(left, bottom);
        canvas.LineTo(left, top);
        canvas.LineTo(right, top);
        canvas.SetPen(Pen{bottomRight, 1, psSolid});
        canvas.MoveTo(right, top);
        canvas.LineTo(right, bottom);
        canvas.LineTo(left - 1, bottom);
    };
    ring(0, cl3DLight, cl3DDkShadow);
    ring(1, clBtnHighlight, clBtnShadow);
}

} // namespace

TfrControl::TfrControl(TfrGlobals* engine) : TfrView(engine)
{
    ObjectType = tcNamedClass;
    FillColor = kObjectButtonFace;
    FrameTyp = frftNone;
}

void TfrControl::PlaceOnForm(QWidget* form)
{
    if (!Control)
        return;
    // The form becomes the control's Qt parent and deletes it along with itself. A change of
    // parent also hides a widget, so it has to be shown again afterwards.
    Control->setParent(form);
    Control->setGeometry(Left, Top, Width, Height);
}

void TfrControl::BuildPropertyList()
{
    ClearProperties();
    RegisterProperty("Name", property_kind::kString | property_kind::kSingleObject);
    for (const char* name : {"Left", "Top", "Width", "Height"})
        RegisterProperty(name, property_kind::kSize);
    RegisterProperty("Visible", property_kind::kBoolean);
    RegisterProperty("Restrictions", property_kind::kHasEditor);
}

void TfrControl::AssignProperty(const std::string& name, const Variant& value)
{
    // The base class stores the value first; a change of Visible, in any letter case, is then
    // passed on to the live widget.
    TfrView::AssignProperty(name, value);
    if (Control && UpperCase1251(name) == "VISIBLE")
        Control->setVisible(value.ToBoolean());
}

void TfrControl::Draw(Canvas& canvas)
{
    PrepareDraw(canvas);
    // The resize has to come before ApplyScale, so that the widget is laid out at its unscaled
    // size. Only the picture around it follows the scale.
    if (Control)
        Control->resize(Width, Height);
    ApplyScale();
    PaintControl();
    RestoreGeometry();
}

void TfrControl::PaintControl()
{
    if (!DrawCanvas || Width + 1 > kMaxControlPicture || Height + 1 > kMaxControlPicture || Width < 0 || Height < 0)
        return;
    // The extra pixel each way means that an object of zero size still gives a valid 1 × 1
    // picture.
    QImage picture(Width + 1, Height + 1, QImage::Format_RGB32);
    picture.fill(ToQColor(clBtnFace));
    if (Control) {
        // The control paints itself at its own size; it needs no window for that.
        Control->move(0, 0);
        // This leaves the widget at (0, 0) of its parent, so a control that has been drawn needs
        // PlaceOnForm to get its position back.
        Control->render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    DrawCanvas->Draw(Left, Top, picture);
}

TfrNonVisualControl::TfrNonVisualControl(TfrGlobals* engine) : TfrControl(engine), Icon(NonVisualComponentIcon())
{
    Width = kTileSize;
    Height = kTileSize;
}

void TfrNonVisualControl::Draw(Canvas& canvas)
{
    // Set again on each draw, because Width and Height are open to change after construction.
    Width = kTileSize;
    Height = kTileSize;
    PrepareDraw(canvas);
    ApplyScale();
    FillColor = kObjectButtonFace;
    FillBackground();
    PaintControl();
    RestoreGeometry();
}

void TfrNonVisualControl::PaintControl()
{
    if (!DrawCanvas)
        return;
    DrawRaisedEdge(*DrawCanvas, DrawRect);
    DrawCanvas->Draw(DrawRect.Left + 2, DrawRect.Top + 2, Icon);
}

void TfrNonVisualControl::BuildPropertyList()
{
    // Position, size and Visible are left out of the list, unlike in the base class, since the
    // tile has a fixed size.
    ClearProperties();
    RegisterProperty("Name", property_kind::kString | property_kind::kSingleObject);
    RegisterProperty("Restrictions", property_kind::kHasEditor);
}

void TfrNonVisualControl::AssignProperty(const std::string& name, const Variant& value)
{
    TfrControl::AssignProperty(name, value);
    // The component's Qt object name follows the Name property, converted from the program's text
    // encoding to a Qt string.
    if (Component && UpperCase1251(name) == "NAME")
        Component->setObjectName(FromProgramText(value.ToString()));
}
