// The player's device context: its state and saved states, the mapping of logical units to canvas
// pixels, clipping, the object table and the drawing state handed to the canvas. Shapes and paths
// are in metafile_player_shapes.cpp, text and bitmaps in metafile_player_text.cpp.
#include "platform/metafile_player.h"

#include "platform/canvas_geometry.h"
#include "platform/metafile_pixels.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace metafile {

namespace {

// How far beyond the visible pixels shapes are cut: edges the cut makes stay out of sight.
constexpr int kCutMargin = 4;

// Draws one 8 by 8 tile of a hatch. Pixels off the lines take the background colour, or stay fully
// transparent when there is none, so that what was drawn before shows through the gaps.
QImage HatchImage(int hatch, TColor color, std::optional<TColor> background)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(background ? ToQColor(*background) : QColor(0, 0, 0, 0));
    const QColor line = ToQColor(color);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            bool on = false;
            switch (hatch) {
            case 0: on = y == 0; break;                       // horizontal
            case 1: on = x == 0; break;                       // vertical
            case 2: on = x == y; break;                       // forward diagonal, down to the right
            case 3: on = x + y == 7; break;                   // backward diagonal
            case 4: on = x == 0 || y == 0; break;             // cross
            default: on = x == y || x + y == 7; break;        // diagonal cross
            }
            if (on)
                image.setPixelColor(x, y, line);
        }
    }
    return image;
}

// Puts the level in all three colour bytes, so the byte order of TColor does not matter: 0xC0
// gives 0xC0C0C0. The level must lie within 0 to 255, or it spills into the neighbouring byte.
TColor StockGray(int level)
{
    return static_cast<TColor>(level | (level << 8) | (level << 16));
}

std::optional<GdiObject> StockObject(std::uint32_t index)
{
    auto brush = [](TColor color) { return LogicalBrush{0, color, 0, {}}; };
    auto font = [](const char* name, int height, int style) {
        LogicalFont result;
        result.font.name = name;
        result.font.height = height;
        result.font.style = style;
        result.font.charset = kDefaultCharset;
        return result;
    };
    switch (index) {
    case 0: return brush(clWhite);
    case 1: return brush(StockGray(0xC0));
    case 2: return brush(StockGray(0x80));
    case 3: return brush(StockGray(0x40));
    case 4: return brush(clBlack);
    case 5: return LogicalBrush{1, clWhite, 0, {}};
    case 6: return LogicalPen{0, 0, true, false, clWhite};
    case 7: return LogicalPen{0, 0, true, false, clBlack};
    case 8: return LogicalPen{5, 0, true, false, clBlack};
    case 10:
    case 11:
    case 16: return font("Courier New", 16, 0);
    case 12:
    case 17: return font("Arial", -11, 0);
    case 13:
    case 14: return font("Arial", 16, fsBold);
    case 18: return brush(clWhite);
    case 19: return LogicalPen{0, 0, true, false, clBlack};
    default: return std::nullopt;
    }
}

} // namespace

// The end cap sits in its own four bits of the pen style, apart from the join: style 0x2100 gives
// pecSquare here and pjMiter in PenJoinOf. Zero and unknown values become round.
int PenEndCapOf(std::uint32_t style)
{
    switch (style & 0x0F00) {
    case 0x0100: return pecSquare;
    case 0x0200: return pecFlat;
    default: return pecRound;
    }
}

int PenJoinOf(std::uint32_t style)
{
    switch (style & 0xF000) {
    case 0x1000: return pjBevel;
    case 0x2000: return pjMiter;
    default: return pjRound;
    }
}


// The canvas must outlive the player, since the destructor restores it. Pen, brush and font are
// selected into dc_ only; the canvas gets its pen and brush in ApplyDrawingState.
Player::Player(Canvas& canvas, const DeviceMapping& mapping) : canvas_(canvas), mapping_(mapping)
{
    // Paired with the Restore in the destructor, so that clip, pen and brush set during playback
    // do not stay on the caller's canvas.
    canvas_.Save();
    if (canvas_.HasClipRegion())
        canvasClip_ = canvas_.GetClipRegion();
    // Only a painter canvas has a device whose size is known. With any other canvas and no clip on
    // it, visibleArea_ stays empty; DrawingBound then gives no bound and ShowingBound falls back
    // on the destination.
    if (auto* painterCanvas = dynamic_cast<PainterCanvas*>(&canvas_)) {
        if (QPaintDevice* device = painterCanvas->Painter().device())
            visibleArea_ = QRect(0, 0, device->width(), device->height());
    }
    // Runs after the device size is known: a clip narrows that area, or stands in for it where
    // there is no device.
    if (canvasClip_) {
        const QRect clipBounds = canvasClip_->boundingRect();
        visibleArea_ = visibleArea_ ? (*visibleArea_ & clipBounds) : clipBounds;
    }
    SelectStockObject(7);
    SelectStockObject(0);
    SelectStockObject(13);
    UpdateTransform();
}

Player::~Player()
{
    canvas_.Restore();
}

// Copies the whole of dc_, clip and selected objects included. The object table is not part of it,
// so objects created or deleted after a save stay so after the restore.
void Player::SaveDC()
{
    saved_.push_back(dc_);
}

// A negative number counts back from the newest saved state, a positive one counts from the
// oldest, starting at 1. With three states saved, -1 picks level 2, -2 picks level 1 and 1 picks
// level 0. The picked state and those saved after it leave the stack. Zero and numbers beyond the
// stack change nothing.
void Player::RestoreDC(int which)
{
    std::size_t level = 0;
    if (which < 0) {
        // Widened before the sign is turned, because the smallest int has no positive counterpart
        // in int.
        const std::size_t back = static_cast<std::size_t>(-static_cast<long long>(which));
        if (back > saved_.size())
            return;
        level = saved_.size() - back;
    } else if (which > 0) {
        if (static_cast<std::size_t>(which) > saved_.size())
            return;
        level = static_cast<std::size_t>(which) - 1;
    } else {
        return;
    }
    // Must be compared before the move below, which overwrites the current clip and empties the
    // saved one.
    const bool clipChanged = saved_[level].clip != dc_.clip;
    dc_ = std::move(saved_[level]);
    saved_.resize(level);
    // page_ and toDevice_ are derived values held outside dc_, so they have to be worked out again
    // from the restored state.
    UpdateTransform();
    if (clipChanged)
        ApplyClip();
}

// While viewportKept_ is set, the map mode and the viewport are fixed, and only the window and the
// world transform still change the mapping. Modes outside the known range are ignored.
void Player::SetMapMode(int mode)
{
    if (viewportKept_ || mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return;
    dc_.mapMode = mode;
    UpdateTransform();
}

void Player::SetWindowOrg(double x, double y)
{
    dc_.windowOrg = QPointF(x, y);
    UpdateTransform();
}

void Player::SetWindowExt(double x, double y)
{
    // A zero extent would divide by zero: GDI refuses it, and so do we.
    if (x == 0 || y == 0)
        return;
    dc_.windowExt = QPointF(x, y);
    UpdateTransform();
}

void Player::SetViewportOrg(double x, double y)
{
    if (viewportKept_)
        return;
    dc_.viewportOrg = QPointF(x, y);
    UpdateTransform();
}

void Player::SetViewportExt(double x, double y)
{
    if (viewportKept_ || x == 0 || y == 0)
        return;
    dc_.viewportExt = QPointF(x, y);
    UpdateTransform();
}

void Player::OffsetWindowOrg(double dx, double dy)
{
    SetWindowOrg(dc_.windowOrg.x() + dx, dc_.windowOrg.y() + dy);
}

void Player::OffsetViewportOrg(double dx, double dy)
{
    SetViewportOrg(dc_.viewportOrg.x() + dx, dc_.viewportOrg.y() + dy);
}

// The product is formed in double, so large factors do not overflow an int, and the quotient is
// cut towards zero. An extent of 3 scaled by 1/4 becomes 0, which SetWindowExt refuses, so the old
// extent stays in both directions.
void Player::ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom)
{
    if (xDenom == 0 || yDenom == 0)
        return;
    SetWindowExt(std::trunc(dc_.windowExt.x() * xNum / xDenom), std::trunc(dc_.windowExt.y() * yNum / yDenom));
}

void Player::ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom)
{
    if (xDenom == 0 || yDenom == 0)
        return;
    SetViewportExt(std::trunc(dc_.viewportExt.x() * xNum / xDenom),
                   std::trunc(dc_.viewportExt.y() * yNum / yDenom));
}

void Player::SetBkMode(int mode)
{
    if (mode == bkTransparent || mode == bkOpaque)
        dc_.bkMode = mode;
}

// Extra space without a positive count of places to put it is dropped: (12, 0) and (12, -3) both
// store zero for the two values.
void Player::SetTextJustification(int extra, int count)
{
    dc_.justificationExtra = count > 0 ? extra : 0;
    dc_.justificationCount = std::max(count, 0);
}

void Player::UpdateTransform()
{
    double sx = 1;
    double sy = 1;
    // Units of the fixed modes in millimetres; their y axis points up.
    double millimetres = 0;
    switch (dc_.mapMode) {
    case MM_LOMETRIC: millimetres = 0.1; break;
    case MM_HIMETRIC: millimetres = 0.01; break;
    case MM_LOENGLISH: millimetres = 0.254; break;
    case MM_HIENGLISH: millimetres = 0.0254; break;
    case MM_TWIPS: millimetres = 25.4 / 1440; break;
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC:
        sx = dc_.viewportExt.x() / dc_.windowExt.x();
        sy = dc_.viewportExt.y() / dc_.windowExt.y();
        if (dc_.mapMode == MM_ISOTROPIC) {
            const double common = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(common, sx);
            sy = std::copysign(common, sy);
        }
        break;
    default: break;
    }
    if (millimetres > 0) {
        sx = millimetres * mapping_.referencePixelsPerMillimetreX;
        sy = -millimetres * mapping_.referencePixelsPerMillimetreY;
    }
    page_ = QTransform(mapping_.scaleX * sx, 0, 0, mapping_.scaleY * sy,
                       mapping_.scaleX * (dc_.viewportOrg.x() - dc_.windowOrg.x() * sx) + mapping_.offsetX,
                       mapping_.scaleY * (dc_.viewportOrg.y() - dc_.windowOrg.y() * sy) + mapping_.offsetY);
    // A right-to-left layout mirrors the device about the middle of the picture.
    if (dc_.layout & kLayoutRtl) {
        const QRect& area = mapping_.destination;
        page_ *= QTransform(-1, 0, 0, 1, 2.0 * area.left() + area.width(), 0);
    }
    toDevice_ = dc_.world * page_;
}

namespace {

// Rejects a NaN or an infinity in any of the six affine entries. The caller tests the determinant
// separately, because finite entries such as 1e200 can still overflow when multiplied.
bool Finite(const QTransform& t)
{
    const double values[] = {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
    return std::all_of(std::begin(values), std::end(values), [](double v) { return std::isfinite(v); });
}

} // namespace

void Player::SetPolyFillMode(int mode)
{
    if (mode == ALTERNATE || mode == WINDING)
        dc_.fillMode = mode;
}

// Arcs drawn later take the direction through ApplyDrawingState; values other than the two known
// ones leave the present direction.
void Player::SetArcDirection(int direction)
{
    if (direction == AD_COUNTERCLOCKWISE || direction == AD_CLOCKWISE)
        dc_.arcsClockwise = direction == AD_CLOCKWISE;
}

void Player::SetLayout(std::uint32_t layout)
{
    dc_.layout = layout & (kLayoutRtl | kLayoutBitmapOrientationPreserved);
    UpdateTransform();
}

// The finite test also turns away NaN and infinity, so the stored limit cannot be spoilt by a
// damaged record.
void Player::SetMiterLimit(double limit)
{
    if (std::isfinite(limit) && limit >= 1)
        dc_.miterLimit = limit;
}

// Goes through ModifyWorldTransform so that a set transform meets the same refusals as a combined
// one.
void Player::SetWorldTransform(const QTransform& transform)
{
    ModifyWorldTransform(transform, MWT_SET);
}

void Player::ModifyWorldTransform(const QTransform& transform, int mode)
{
    QTransform world;
    switch (mode) {
    // The local transform starts as the identity, so there is nothing to compute.
    case MWT_IDENTITY: break;
    // The record's transform acts first, then the one in force.
    case MWT_LEFTMULTIPLY: world = transform * dc_.world; break;
    case MWT_RIGHTMULTIPLY: world = dc_.world * transform; break;
    case MWT_SET: world = transform; break;
    default: return;
    }
    // A transform that overflows is refused, as one that cannot be inverted is: the one in force stays.
    if (!Finite(world) || !world.isInvertible() || !std::isfinite(world.determinant()))
        return;
    dc_.world = world;
    UpdateTransform();
}

QPointF Player::ToDevice(QPointF point) const
{
    return Clamped(toDevice_.map(point));
}

// ToDevice has already turned NaN into 0, so a broken coordinate lands on 0 here, not on
// -kPixelLimit as ToPixelValue alone would place it.
QPoint Player::ToPixel(QPointF point) const
{
    return Rounded(ToDevice(point));
}

// Maps two opposite corners and sorts the results, since a negative scale swaps them, as y does in
// the metric modes. Two corners describe the box only while the axes stay aligned;
// LogicalRectRegion handles the turned case separately.
TRect Player::ToPixelRect(const QRectF& box) const
{
    const QPoint a = ToPixel(box.topLeft());
    const QPoint b = ToPixel(QPointF(box.left() + box.width(), box.top() + box.height()));
    return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())};
}

std::vector<QPoint> Player::ToPixels(std::span<const QPointF> points) const
{
    std::vector<QPoint> pixels;
    pixels.reserve(points.size());
    for (const QPointF& point : points)
        pixels.push_back(ToPixel(point));
    return pixels;
}

// Keeps fractions, unlike ToPixels. Elements are moved in place, so lines and curves keep their
// kinds, and the control points of curves are clamped like the end points.
QPainterPath Player::ToDevicePath(const QPainterPath& logical) const
{
    QPainterPath device = toDevice_.map(logical);
    for (int i = 0; i < device.elementCount(); ++i) {
        const QPointF point = Clamped(device.elementAt(i));
        device.setElementPositionAt(i, point.x(), point.y());
    }
    return device;
}

QRegion Player::LogicalRectRegion(const QRectF& box) const
{
    if (AxisAligned()) {
        const TRect rect = ToPixelRect(box);
        return rect.IsEmpty() ? QRegion() : QRegion(ToQRect(rect));
    }
    // A turned rectangle is the polygon of its corners, cut to where it can show.
    QPolygonF corners;
    // The corners go round the outline in order; any other order would make the polygon cross
    // itself and lose part of its area.
    for (const QPointF& corner : {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()})
        corners.append(ToDevice(corner));
    // The cut comes before the conversion to a region, so that corners as far out as kPixelLimit
    // do not produce millions of scan lines.
    return QRegion(CutPolygon(corners, ShowingBound()).toPolygon());
}

// Unites the rectangles, of which those beyond the first kMaxRegionRects are ignored. No
// rectangles, or only empty ones, give an empty region.
QRegion Player::RegionFromRects(std::span<const QRect> rects)
{
    rects = rects.first(std::min(rects.size(), kMaxRegionRects));
    // Halves joined pairwise: unions of growing regions one rectangle at a time would be quadratic.
    std::vector<QRegion> parts;
    parts.reserve(rects.size());
    for (const QRect& rect : rects) {
        if (!rect.isEmpty())
            parts.emplace_back(rect);
    }
    // Each round halves the number of parts, an odd last one being carried over: five become
    // three, then two, then one.
    while (parts.size() > 1) {
        std::vector<QRegion> joined;
        joined.reserve((parts.size() + 1) / 2);
        for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
            joined.push_back(parts[i] | parts[i + 1]);
        if (parts.size() % 2)
            joined.push_back(parts.back());
        parts = std::move(joined);
    }
    return parts.empty() ? QRegion() : parts.front();
}

// The region is in pixels of the reference device, so only mapping_ applies here, not the window,
// viewport or world transform.
QRegion Player::ReferenceToDevice(const QRegion& region) const
{
    std::vector<QRect> rects;
    for (const QRect& rect : region) {
        const QPoint a = Rounded(Clamped(QPointF(mapping_.scaleX * rect.left() + mapping_.offsetX,
                                                 mapping_.scaleY * rect.top() + mapping_.offsetY)));
        // QRect's right and bottom name the last pixel, so one is added to get the outer edge. At
        // scale 1.5, columns 0 to 9 end at 15, where columns 10 to 19 begin; without the one they
        // would end at 14 and leave a gap.
        const QPoint b = Rounded(Clamped(QPointF(mapping_.scaleX * (rect.right() + 1) + mapping_.offsetX,
                                                 mapping_.scaleY * (rect.bottom() + 1) + mapping_.offsetY)));
        rects.push_back(ToQRect(TRect{std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
                                      std::max(a.y(), b.y())}));
    }
    return RegionFromRects(rects);
}

// Clipping.

namespace {

// Stands for the missing clip when something is to be subtracted from it. It reaches well past
// kPixelLimit, so every mapped point lies inside, and its width of 1 << 29 still fits an int.
QRegion Everything()
{
    constexpr int kUnbounded = 1 << 28;
    return QRegion(-kUnbounded, -kUnbounded, 2 * kUnbounded, 2 * kUnbounded);
}

} // namespace

// Sets the canvas clip from dc_.clip and the clip found at the start, which the records can narrow
// but not widen. An absent dc_.clip means no limit from the records, whereas an empty region there
// is a clip with no area. Each change to dc_.clip needs this call to reach the canvas.
void Player::ApplyClip()
{
    if (dc_.clip && canvasClip_)
        canvas_.SetClipRegion(*dc_.clip & *canvasClip_);
    else if (dc_.clip)
        canvas_.SetClipRegion(*dc_.clip);
    else if (canvasClip_)
        canvas_.SetClipRegion(*canvasClip_);
    else
        canvas_.ResetClipRegion();
}

// The clip is stored in canvas pixels, so later changes to the mapping do not move it. Edges given
// in reverse order are sorted by ToPixelRect.
void Player::IntersectClipRect(double left, double top, double right, double bottom)
{
    const QRegion rect = LogicalRectRegion(QRectF(QPointF(left, top), QPointF(right, bottom)));
    dc_.clip = dc_.clip ? (*dc_.clip & rect) : rect;
    ApplyClip();
}

void Player::ExcludeClipRect(double left, double top, double right, double bottom)
{
    const QRegion rect = LogicalRectRegion(QRectF(QPointF(left, top), QPointF(right, bottom)));
    dc_.clip = dc_.clip.value_or(Everything()) - rect;
    ApplyClip();
}

void Player::OffsetClipRegion(double dx, double dy)
{
    if (!dc_.clip)
        return;
    // Subtracting the mapped origin leaves only the scaled distance. With scale 2 and a shift of
    // 100, an offset of 5 maps to 110, less 100, which is 10.
    const QPoint shift = ToPixel(QPointF(dx, dy)) - ToPixel(QPointF(0, 0));
    dc_.clip->translate(shift);
    ApplyClip();
}

void Player::SelectClipRegion(const std::optional<QRegion>& deviceRegion, int mode)
{
    // No region together with RGN_COPY removes the records' clip; with the other modes there is
    // nothing to combine, and the clip stays.
    if (!deviceRegion) {
        if (mode == RGN_COPY) {
            dc_.clip.reset();
            ApplyClip();
        }
        return;
    }
    CombineClip(ReferenceToDevice(*deviceRegion), mode);
}

void Player::CombineClip(const QRegion& region, int mode)
{
    switch (mode) {
    case RGN_COPY: dc_.clip = region; break;
    case RGN_AND: dc_.clip = dc_.clip ? (*dc_.clip & region) : region; break;
    // Without a clip everything already shows, so a union adds nothing; storing the region here
    // would wrongly narrow the drawing to it.
    case RGN_OR:
        if (dc_.clip)
            dc_.clip = *dc_.clip | region;
        break;
    case RGN_XOR: dc_.clip = dc_.clip.value_or(Everything()) ^ region; break;
    case RGN_DIFF: dc_.clip = dc_.clip.value_or(Everything()) - region; break;
    default: return;
    }
    ApplyClip();
}

// Replaces the clip with the region object's rectangles, given in logical units and mapped by the
// transform in force now. An object without rectangles gives an empty clip, not an absent one.
void Player::SelectClipRegionObject(std::size_t slot)
{
    if (slot >= objects_.size())
        return;
    const auto* region = std::get_if<LogicalRegion>(&objects_[slot]);
    if (!region)
        return;
    std::vector<QRect> rects;
    for (const QRect& rect : region->rects)
        rects.push_back(
            ToQRect(ToPixelRect(QRectF(QPointF(rect.left(), rect.top()), QPointF(rect.right() + 1, rect.bottom() + 1)))));
    dc_.clip = RegionFromRects(rects);
    ApplyClip();
}

// Objects.

void Player::ResizeObjectTable(std::size_t size)
{
    objects_.resize(size);
}

// Overwrites whatever the slot held; a slot outside the table is ignored. Pens, brushes and fonts
// already selected are copies in dc_ and do not change.
void Player::CreateObject(std::size_t slot, GdiObject object)
{
    if (slot < objects_.size())
        objects_[slot] = std::move(object);
}

// Takes the lowest free slot. Later records name objects by the index this order gives them, so
// another choice of slot would make them select the wrong object.
void Player::CreateObjectInFreeSlot(GdiObject object)
{
    for (GdiObject& slot : objects_) {
        if (std::holds_alternative<std::monostate>(slot)) {
            slot = std::move(object);
            return;
        }
    }
    // Some writers count their objects short; the table grows up to the 16-bit limit of indices.
    if (objects_.size() < 0xFFFF)
        objects_.push_back(std::move(object));
}

// Copies the object into dc_, so deleting or replacing the slot later does not affect drawing. A
// region is not kept as a selection but becomes the clip at once. Empty slots and indices past the
// end change nothing.
void Player::SelectObject(std::size_t slot)
{
    if (slot >= objects_.size())
        return;
    const GdiObject& object = objects_[slot];
    if (const auto* pen = std::get_if<LogicalPen>(&object))
        dc_.pen = *pen;
    else if (const auto* brush = std::get_if<LogicalBrush>(&object))
        dc_.brush = *brush;
    else if (const auto* font = std::get_if<LogicalFont>(&object))
        dc_.font = *font;
    else if (std::holds_alternative<LogicalRegion>(object))
        SelectClipRegionObject(slot);
}

void Player::SelectStockObject(std::uint32_t index)
{
    const std::optional<GdiObject> object = StockObject(index);
    if (!object)
        return;
    if (const auto* pen = std::get_if<LogicalPen>(&*object))
        dc_.pen = *pen;
    else if (const auto* brush = std::get_if<LogicalBrush>(&*object))
        dc_.brush = *brush;
    else if (const auto* font = std::get_if<LogicalFont>(&*object))
        dc_.font = *font;
}

std::optional<LogicalBrush> Player::BrushObject(std::uint32_t index) const
{
    if (index & kStockObject) {
        const std::optional<GdiObject> stock = StockObject(index & ~kStockObject);
        if (stock && std::holds_alternative<LogicalBrush>(*stock))
            return std::get<LogicalBrush>(*stock);
        return std::nullopt;
    }
    if (index >= objects_.size())
        return std::nullopt;
    if (const auto* brush = std::get_if<LogicalBrush>(&objects_[index]))
        return *brush;
    return std::nullopt;
}

// Empties the slot without shrinking the table: the indices of other objects stay valid, and
// CreateObjectInFreeSlot can use the slot again.
void Player::DeleteObject(std::size_t slot)
{
    if (slot < objects_.size())
        objects_[slot] = std::monostate{};
}

// The drawing state.

double Player::PenScale() const
{
    // Along the x axis where the axes stay; a turned or sheared pen keeps its area's scale.
    return AxisAligned() ? std::abs(toDevice_.m11()) : std::sqrt(std::abs(toDevice_.determinant()));
}

int Player::DevicePenWidth() const
{
    if (dc_.pen.cosmetic || dc_.pen.width <= 0)
        return 0;
    return std::clamp(ToPixelValue(dc_.pen.width * PenScale()), 0, 1 << 16);
}

Pen Player::DevicePen() const
{
    Pen pen;
    pen.color = dc_.pen.color;
    pen.width = DevicePenWidth();
    // Style numbers outside the known range draw as solid lines.
    pen.style = dc_.pen.style >= psSolid && dc_.pen.style <= psInsideFrame ? dc_.pen.style : psSolid;
    pen.mode = dc_.rop2 == R2_XORPEN ? pmXor : pmCopy;
    pen.endCap = dc_.pen.endCap;
    pen.join = dc_.pen.join;
    pen.miterLimit = dc_.miterLimit;
    return pen;
}

// The setters and SelectObject change only dc_, so this must run after them and before a shape is
// drawn for the canvas to see their values.
void Player::ApplyDrawingState()
{
    canvas_.SetPen(DevicePen());
    canvas_.SetFillMode(dc_.fillMode == WINDING ? fmWinding : fmAlternate);
    canvas_.SetArcsClockwise(dc_.arcsClockwise);

    Brush brush;
    brush.color = dc_.brush.color;
    switch (dc_.brush.style) {
    case 0: brush.style = bsSolid; break;
    case 2:
        brush.style = bsSolid;
        // The gaps of the hatch are filled only in opaque mode, with the background colour of this
        // moment, which is why the tile is made anew on each call.
        brush.bitmap = HatchImage(dc_.brush.hatch, dc_.brush.color,
                                  dc_.bkMode == bkOpaque ? std::optional<TColor>(dc_.bkColor) : std::nullopt);
        break;
    case 3:
    case 5:
        // A pattern brush whose image is missing fills nothing, rather than falling back on a
        // solid colour.
        brush.style = dc_.brush.pattern.isNull() ? bsClear : bsSolid;
        brush.bitmap = dc_.brush.pattern;
        break;
    default: brush.style = bsClear; break;
    }
    canvas_.SetBrush(brush);
    // The brush set the background after its own colour; the records' background holds.
    canvas_.SetBackgroundMode(static_cast<BackgroundMode>(dc_.bkMode));
    canvas_.SetBackgroundColor(dc_.bkColor);
}

// Gives the visible area, narrowed to the clip's bounds, grown by the margin and kCutMargin on
// each side. An area of 100 by 50 at the origin with margin 2 grows by 6 to 112 by 62, starting at
// -6, -6. Without a known visible area there is no bound, and callers must handle nullopt.
std::optional<QRectF> Player::DrawingBound(int margin) const
{
    if (!visibleArea_)
        return std::nullopt;
    QRect area = *visibleArea_;
    if (dc_.clip)
        area &= dc_.clip->boundingRect();
    const int grow = margin + kCutMargin;
    return QRectF(area.left() - grow, area.top() - grow, area.width() + 2.0 * grow, area.height() + 2.0 * grow);
}

// Unlike DrawingBound this gives a rectangle in every case and leaves the current clip out of
// account, since LogicalRectRegion uses it while building new clips.
QRectF Player::ShowingBound() const
{
    // A recording has no edge: there the destination bounds what is kept.
    const QRect area = visibleArea_ ? *visibleArea_ : mapping_.destination;
    return QRectF(area.adjusted(-kCutMargin, -kCutMargin, kCutMargin, kCutMargin));
}
} // namespace metafile
