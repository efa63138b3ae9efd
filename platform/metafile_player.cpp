#include "platform/metafile_player.h"

#include "platform/codepage.h"
#include "platform/image.h"
#include "platform/metafile_reader.h"
#include "platform/rounding.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace metafile {

namespace {

// Canvas coordinates stay within this many pixels of the origin, so that no width or height of a
// damaged record overflows and no line is walked pixel by pixel across millions of pixels.
constexpr double kPixelLimit = 1 << 24;
// How far beyond the visible pixels shapes are cut: edges the cut makes stay out of sight.
constexpr int kCutMargin = 4;

int ToPixelValue(double value)
{
    if (!(value > -kPixelLimit)) // NaN too
        return -static_cast<int>(kPixelLimit);
    if (value > kPixelLimit)
        return static_cast<int>(kPixelLimit);
    return RoundHalfEven32(value);
}

QPoint Rounded(QPointF point)
{
    return QPoint(ToPixelValue(point.x()), ToPixelValue(point.y()));
}

QPointF Clamped(QPointF point)
{
    auto clamp = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, -kPixelLimit, kPixelLimit); };
    return QPointF(clamp(point.x()), clamp(point.y()));
}

// The part of the segment from a to b inside bound (Liang and Barsky), or nothing.
std::optional<std::pair<QPointF, QPointF>> CutSegment(QPointF a, QPointF b, const QRectF& bound)
{
    double t0 = 0;
    double t1 = 1;
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {a.x() - bound.left(), bound.right() - a.x(), a.y() - bound.top(), bound.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return std::nullopt;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return std::nullopt;
    }
    return std::make_pair(QPointF(a.x() + t0 * dx, a.y() + t0 * dy), QPointF(a.x() + t1 * dx, a.y() + t1 * dy));
}

// The polygon cut to bound (Sutherland and Hodgman); the fill inside bound is unchanged.
std::vector<QPointF> CutPolygon(std::vector<QPointF> polygon, const QRectF& bound)
{
    auto cutAgainst = [&](auto inside, auto intersect) {
        std::vector<QPointF> result;
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const QPointF current = polygon[i];
            const QPointF previous = polygon[(i + polygon.size() - 1) % polygon.size()];
            if (inside(current)) {
                if (!inside(previous))
                    result.push_back(intersect(previous, current));
                result.push_back(current);
            } else if (inside(previous)) {
                result.push_back(intersect(previous, current));
            }
        }
        polygon = std::move(result);
    };
    auto atX = [](QPointF a, QPointF b, double x) {
        return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()));
    };
    auto atY = [](QPointF a, QPointF b, double y) {
        return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y);
    };
    cutAgainst([&](QPointF p) { return p.x() >= bound.left(); }, [&](QPointF a, QPointF b) { return atX(a, b, bound.left()); });
    cutAgainst([&](QPointF p) { return p.x() <= bound.right(); }, [&](QPointF a, QPointF b) { return atX(a, b, bound.right()); });
    cutAgainst([&](QPointF p) { return p.y() >= bound.top(); }, [&](QPointF a, QPointF b) { return atY(a, b, bound.top()); });
    cutAgainst([&](QPointF p) { return p.y() <= bound.bottom(); }, [&](QPointF a, QPointF b) { return atY(a, b, bound.bottom()); });
    return polygon;
}

// Points along an ellipse in pixels: centre, radii, from angle start over sweep (radians,
// counter-clockwise on the screen).
void AppendEllipsePoints(std::vector<QPointF>& out, QPointF centre, double rx, double ry, double start, double sweep)
{
    const double perimeter = (std::abs(rx) + std::abs(ry)) * std::abs(sweep);
    const int segments = std::clamp(static_cast<int>(std::ceil(perimeter / 2)), 4, 720);
    for (int i = 0; i <= segments; ++i) {
        const double angle = start + sweep * i / segments;
        out.push_back(QPointF(centre.x() + rx * std::cos(angle), centre.y() - ry * std::sin(angle)));
    }
}

// The parameter of the ellipse point on the ray from the centre towards point.
double EllipseAngle(QPointF centre, double rx, double ry, QPointF point)
{
    const double dx = point.x() - centre.x();
    const double dy = centre.y() - point.y();
    if (rx <= 0 || ry <= 0)
        return std::atan2(dy, dx);
    return std::atan2(dy / ry, dx / rx);
}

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
    case 6: return LogicalPen{0, 0, true, clWhite};
    case 7: return LogicalPen{0, 0, true, clBlack};
    case 8: return LogicalPen{5, 0, true, clBlack};
    case 10:
    case 11:
    case 16: return font("Courier New", 16, 0);
    case 12:
    case 17: return font("Arial", -11, 0);
    case 13:
    case 14: return font("Arial", 16, fsBold);
    case 18: return brush(clWhite);
    case 19: return LogicalPen{0, 0, true, clBlack};
    default: return std::nullopt;
    }
}

} // namespace

Player::Player(Canvas& canvas, const DeviceMapping& mapping) : canvas_(canvas), mapping_(mapping)
{
    canvas_.Save();
    if (canvas_.HasClipRegion())
        canvasClip_ = canvas_.GetClipRegion();
    if (auto* painterCanvas = dynamic_cast<PainterCanvas*>(&canvas_)) {
        if (QPaintDevice* device = painterCanvas->Painter().device())
            visibleArea_ = QRect(0, 0, device->width(), device->height());
    }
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

void Player::SaveDC()
{
    saved_.push_back(dc_);
}

void Player::RestoreDC(int which)
{
    std::size_t level = 0;
    if (which < 0) {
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
    const bool clipChanged = saved_[level].clip != dc_.clip;
    dc_ = std::move(saved_[level]);
    saved_.resize(level);
    UpdateTransform();
    if (clipChanged)
        ApplyClip();
}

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
    transform_.scaleX = mapping_.scaleX * sx;
    transform_.scaleY = mapping_.scaleY * sy;
    transform_.offsetX = mapping_.scaleX * (dc_.viewportOrg.x() - dc_.windowOrg.x() * sx) + mapping_.offsetX;
    transform_.offsetY = mapping_.scaleY * (dc_.viewportOrg.y() - dc_.windowOrg.y() * sy) + mapping_.offsetY;
}

QPointF Player::ToDevice(QPointF point) const
{
    return Clamped(QPointF(transform_.scaleX * point.x() + transform_.offsetX,
                           transform_.scaleY * point.y() + transform_.offsetY));
}

QPoint Player::ToPixel(QPointF point) const
{
    return Rounded(ToDevice(point));
}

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

QRegion Player::ReferenceToDevice(const QRegion& region) const
{
    std::vector<QRect> rects;
    for (const QRect& rect : region) {
        const QPoint a = Rounded(Clamped(QPointF(mapping_.scaleX * rect.left() + mapping_.offsetX,
                                                 mapping_.scaleY * rect.top() + mapping_.offsetY)));
        const QPoint b = Rounded(Clamped(QPointF(mapping_.scaleX * (rect.right() + 1) + mapping_.offsetX,
                                                 mapping_.scaleY * (rect.bottom() + 1) + mapping_.offsetY)));
        rects.push_back(ToQRect(TRect{std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
                                      std::max(a.y(), b.y())}));
    }
    return RegionFromRects(rects);
}

// Clipping.

namespace {

QRegion Everything()
{
    constexpr int kUnbounded = 1 << 28;
    return QRegion(-kUnbounded, -kUnbounded, 2 * kUnbounded, 2 * kUnbounded);
}

QRegion RegionOfRect(const TRect& rect)
{
    return rect.IsEmpty() ? QRegion() : QRegion(ToQRect(rect));
}

} // namespace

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

void Player::IntersectClipRect(double left, double top, double right, double bottom)
{
    const QRegion rect = RegionOfRect(ToPixelRect(QRectF(QPointF(left, top), QPointF(right, bottom))));
    dc_.clip = dc_.clip ? (*dc_.clip & rect) : rect;
    ApplyClip();
}

void Player::ExcludeClipRect(double left, double top, double right, double bottom)
{
    const QRegion rect = RegionOfRect(ToPixelRect(QRectF(QPointF(left, top), QPointF(right, bottom))));
    dc_.clip = dc_.clip.value_or(Everything()) - rect;
    ApplyClip();
}

void Player::OffsetClipRegion(double dx, double dy)
{
    if (!dc_.clip)
        return;
    const QPoint shift = ToPixel(QPointF(dx, dy)) - ToPixel(QPointF(0, 0));
    dc_.clip->translate(shift);
    ApplyClip();
}

void Player::SelectClipRegion(const std::optional<QRegion>& deviceRegion, int mode)
{
    if (!deviceRegion) {
        if (mode == RGN_COPY) {
            dc_.clip.reset();
            ApplyClip();
        }
        return;
    }
    const QRegion region = ReferenceToDevice(*deviceRegion);
    switch (mode) {
    case RGN_COPY: dc_.clip = region; break;
    case RGN_AND: dc_.clip = dc_.clip ? (*dc_.clip & region) : region; break;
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

void Player::CreateObject(std::size_t slot, GdiObject object)
{
    if (slot < objects_.size())
        objects_[slot] = std::move(object);
}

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

void Player::DeleteObject(std::size_t slot)
{
    if (slot < objects_.size())
        objects_[slot] = std::monostate{};
}

// Drawing.

int Player::DevicePenWidth() const
{
    if (dc_.pen.cosmetic || dc_.pen.width <= 0)
        return 0;
    return std::clamp(ToPixelValue(dc_.pen.width * std::abs(transform_.scaleX)), 0, 1 << 16);
}

void Player::ApplyDrawingState()
{
    Pen pen;
    pen.color = dc_.pen.color;
    pen.width = DevicePenWidth();
    pen.style = dc_.pen.style >= psSolid && dc_.pen.style <= psInsideFrame ? dc_.pen.style : psSolid;
    pen.mode = dc_.rop2 == R2_XORPEN ? pmXor : pmCopy;
    canvas_.SetPen(pen);

    Brush brush;
    brush.color = dc_.brush.color;
    switch (dc_.brush.style) {
    case 0: brush.style = bsSolid; break;
    case 2:
        brush.style = bsSolid;
        brush.bitmap = HatchImage(dc_.brush.hatch, dc_.brush.color,
                                  dc_.bkMode == bkOpaque ? std::optional<TColor>(dc_.bkColor) : std::nullopt);
        break;
    case 3:
    case 5:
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

void Player::StrokePixels(std::span<const QPoint> points, bool closed)
{
    if (points.size() < 2)
        return;
    const std::optional<QRectF> bound = DrawingBound(DevicePenWidth());
    auto segment = [&](QPoint a, QPoint b) {
        if (bound && !(bound->contains(a) && bound->contains(b))) {
            const auto cut = CutSegment(a, b, *bound);
            if (!cut)
                return;
            a = Rounded(cut->first);
            b = Rounded(cut->second);
        }
        canvas_.MoveTo(a.x(), a.y());
        canvas_.LineTo(b.x(), b.y());
    };
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        segment(points[i], points[i + 1]);
    if (closed)
        segment(points.back(), points.front());
}

void Player::FillAndStroke(std::vector<QPoint> polygon)
{
    if (polygon.size() < 2)
        return;
    if (const std::optional<QRectF> bound = DrawingBound(DevicePenWidth())) {
        const bool inside = std::all_of(polygon.begin(), polygon.end(), [&](QPoint p) { return bound->contains(p); });
        if (!inside) {
            std::vector<QPointF> exact(polygon.begin(), polygon.end());
            exact = CutPolygon(std::move(exact), *bound);
            polygon.clear();
            for (const QPointF& point : exact)
                polygon.push_back(Rounded(point));
            if (polygon.size() < 2)
                return;
        }
    }
    canvas_.Polygon(polygon);
}

void Player::LineTo(QPointF point)
{
    const QPointF from = dc_.position;
    dc_.position = point;
    if (DrawsNothing())
        return;
    ApplyDrawingState();
    const QPoint pixels[] = {ToPixel(from), ToPixel(point)};
    StrokePixels(pixels, false);
}

void Player::Polyline(std::span<const QPointF> points, bool fromCurrentPosition)
{
    std::vector<QPointF> all;
    if (fromCurrentPosition)
        all.push_back(dc_.position);
    all.insert(all.end(), points.begin(), points.end());
    if (fromCurrentPosition && !points.empty())
        dc_.position = points.back();
    if (DrawsNothing())
        return;
    ApplyDrawingState();
    StrokePixels(ToPixels(all), false);
}

void Player::Polygon(std::span<const QPointF> points)
{
    if (DrawsNothing() || points.size() < 2)
        return;
    ApplyDrawingState();
    FillAndStroke(ToPixels(points));
}

void Player::PolyPolygon(std::span<const std::vector<QPointF>> polygons)
{
    // Each polygon filled and outlined in turn: overlaps of polygons are not cut out of each other.
    for (const std::vector<QPointF>& polygon : polygons)
        Polygon(polygon);
}

void Player::PolyBezier(std::span<const QPointF> points, bool fromCurrentPosition)
{
    std::vector<QPointF> controls;
    if (fromCurrentPosition)
        controls.push_back(dc_.position);
    controls.insert(controls.end(), points.begin(), points.end());
    if (controls.size() < 4)
        return;
    std::vector<QPointF> flat{ToDevice(controls[0])};
    for (std::size_t i = 1; i + 2 < controls.size(); i += 3) {
        const QPointF p0 = ToDevice(controls[i - 1]);
        const QPointF p1 = ToDevice(controls[i]);
        const QPointF p2 = ToDevice(controls[i + 1]);
        const QPointF p3 = ToDevice(controls[i + 2]);
        const double length = QLineF(p0, p1).length() + QLineF(p1, p2).length() + QLineF(p2, p3).length();
        const int steps = std::clamp(static_cast<int>(std::ceil(length / 3)), 2, 256);
        for (int s = 1; s <= steps; ++s) {
            const double t = static_cast<double>(s) / steps;
            const double u = 1 - t;
            flat.push_back(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t));
        }
        if (fromCurrentPosition)
            dc_.position = controls[i + 2];
    }
    if (DrawsNothing())
        return;
    ApplyDrawingState();
    std::vector<QPoint> pixels;
    for (const QPointF& point : flat)
        pixels.push_back(Rounded(point));
    StrokePixels(pixels, false);
}

void Player::Rectangle(const QRectF& box)
{
    if (DrawsNothing())
        return;
    ApplyDrawingState();
    TRect rect = ToPixelRect(box);
    if (const std::optional<QRectF> bound = DrawingBound(DevicePenWidth())) {
        // Edges beyond the bound are out of sight: moving them to it keeps every visible pixel.
        const int left = static_cast<int>(bound->left());
        const int top = static_cast<int>(bound->top());
        const int right = static_cast<int>(bound->right());
        const int bottom = static_cast<int>(bound->bottom());
        rect = {std::clamp(rect.Left, left, right), std::clamp(rect.Top, top, bottom), std::clamp(rect.Right, left, right),
                std::clamp(rect.Bottom, top, bottom)};
    }
    canvas_.Rectangle(rect);
}

void Player::RoundRect(const QRectF& box, double cornerWidth, double cornerHeight)
{
    if (DrawsNothing())
        return;
    const TRect rect = ToPixelRect(box);
    const double rx = std::min(std::abs(cornerWidth * transform_.scaleX) / 2, (rect.Width() - 1) / 2.0);
    const double ry = std::min(std::abs(cornerHeight * transform_.scaleY) / 2, (rect.Height() - 1) / 2.0);
    if (rect.IsEmpty())
        return;
    const double left = rect.Left + rx;
    const double right = rect.Right - 1 - rx;
    const double top = rect.Top + ry;
    const double bottom = rect.Bottom - 1 - ry;
    constexpr double kQuarter = std::numbers::pi / 2;
    std::vector<QPointF> outline;
    AppendEllipsePoints(outline, QPointF(right, top), rx, ry, 0, kQuarter);
    AppendEllipsePoints(outline, QPointF(left, top), rx, ry, kQuarter, kQuarter);
    AppendEllipsePoints(outline, QPointF(left, bottom), rx, ry, 2 * kQuarter, kQuarter);
    AppendEllipsePoints(outline, QPointF(right, bottom), rx, ry, 3 * kQuarter, kQuarter);
    ApplyDrawingState();
    std::vector<QPoint> pixels;
    for (const QPointF& point : outline)
        pixels.push_back(Rounded(point));
    FillAndStroke(std::move(pixels));
}

void Player::Ellipse(const QRectF& box)
{
    Arc(ArcKind::Chord, box, QPointF(), QPointF());
}

void Player::Arc(ArcKind kind, const QRectF& box, QPointF start, QPointF end)
{
    if (DrawsNothing())
        return;
    const TRect rect = ToPixelRect(box);
    if (rect.IsEmpty())
        return;
    // Pixel centres of the edge pixels: the shape stays within the box without its right and
    // bottom edge.
    const QPointF centre((rect.Left + rect.Right - 1) / 2.0, (rect.Top + rect.Bottom - 1) / 2.0);
    const double rx = (rect.Width() - 1) / 2.0;
    const double ry = (rect.Height() - 1) / 2.0;
    double from = 0;
    double sweep = 2 * std::numbers::pi;
    const bool whole = start == end;
    if (!whole) {
        from = EllipseAngle(centre, rx, ry, ToDevice(start));
        sweep = EllipseAngle(centre, rx, ry, ToDevice(end)) - from;
        if (sweep <= 0)
            sweep += 2 * std::numbers::pi;
    }
    std::vector<QPointF> outline;
    if (kind == ArcKind::Pie && !whole)
        outline.push_back(centre);
    AppendEllipsePoints(outline, centre, rx, ry, from, sweep);
    ApplyDrawingState();
    std::vector<QPoint> pixels;
    for (const QPointF& point : outline)
        pixels.push_back(Rounded(point));
    if (kind == ArcKind::Arc)
        StrokePixels(pixels, false);
    else
        FillAndStroke(std::move(pixels));
}

// Text.

void Player::Text(QPointF reference, unsigned options, const std::optional<QRectF>& rect, const std::string& bytes,
                  std::span<const int> advances)
{
    TextInCharset(reference, options, rect, bytes, advances, dc_.font.font.charset);
}

void Player::UnicodeText(QPointF reference, unsigned options, const std::optional<QRectF>& rect, const QString& text,
                         std::span<const int> advances)
{
    // Unicode text goes to the canvas in the font's code page; text that code page cannot hold is
    // tried in the program's own (Cyrillic in a font the writer left at another character set).
    int charset = dc_.font.font.charset;
    std::string bytes = EncodeCharset(text, charset);
    if (DecodeCharset(bytes, charset) != text) {
        std::string program = EncodeCharset(text, kRussianCharset);
        if (DecodeCharset(program, kRussianCharset) == text) {
            bytes = std::move(program);
            charset = kRussianCharset;
        }
    }
    TextInCharset(reference, options, rect, bytes, advances, charset);
}

void Player::TextInCharset(QPointF reference, unsigned options, const std::optional<QRectF>& rect,
                           const std::string& bytes, std::span<const int> advances, int charset)
{
    const bool updatePosition = dc_.textAlign & TA_UPDATECP;
    const QPointF anchor = ToDevice(updatePosition ? dc_.position : reference);
    const double scaleX = std::abs(transform_.scaleX);

    Font font = dc_.font.font;
    font.color = dc_.textColor;
    font.charset = charset;
    font.escapement %= 3600; // a turn is a turn, and no record's angle overflows when negated
    if (font.height != 0) {
        int height = ToPixelValue(font.height * std::abs(transform_.scaleY));
        if (height == 0)
            height = font.height < 0 ? -1 : 1;
        font.height = std::clamp(height, -4000, 4000);
    }
    ApplyDrawingState();
    canvas_.SetFont(font);
    canvas_.SetTextCharacterExtra(ToPixelValue(dc_.characterExtra * scaleX));
    canvas_.SetTextJustification(ToPixelValue(dc_.justificationExtra * scaleX), dc_.justificationCount);

    // Advances at the positions they add up to, so that rounding does not drift along the line.
    std::vector<int> deviceAdvances;
    int width = 0;
    if (!advances.empty()) {
        deviceAdvances.reserve(advances.size());
        double sum = 0;
        int previous = 0;
        for (int advance : advances) {
            sum += advance;
            const int position = ToPixelValue(sum * scaleX);
            deviceAdvances.push_back(position - previous);
            previous = position;
        }
        width = previous;
    } else {
        width = canvas_.TextWidth(bytes);
    }

    const FontMetrics& metrics = canvas_.GetTextMetrics();
    double along = 0;
    switch (dc_.textAlign & TA_HORIZONTAL) {
    case TA_RIGHT: along = width; break;
    case TA_CENTER: along = width / 2.0; break;
    default: break;
    }
    double across = 0;
    switch (dc_.textAlign & TA_VERTICAL) {
    case TA_BOTTOM: across = metrics.height; break;
    case TA_BASELINE: across = metrics.ascent; break;
    default: break;
    }
    const double radians = font.escapement / 10.0 * std::numbers::pi / 180.0;
    const double cosine = font.escapement % 3600 == 0 ? 1 : std::cos(radians);
    const double sine = font.escapement % 3600 == 0 ? 0 : std::sin(radians);
    const QPointF origin(anchor.x() - (along * cosine + across * sine), anchor.y() - (-along * sine + across * cosine));

    std::optional<TRect> box;
    if (rect && (options & (kEtoOpaque | kEtoClipped)))
        box = ToPixelRect(*rect);
    if (!DrawsNothing())
        canvas_.ExtTextOut(ToPixelValue(origin.x()), ToPixelValue(origin.y()),
                           options & (kEtoOpaque | kEtoClipped | kEtoRtlReading), box, bytes, deviceAdvances);

    if (updatePosition && scaleX > 0) {
        const double logicalWidth = width / scaleX * (transform_.scaleX < 0 ? -1 : 1);
        switch (dc_.textAlign & TA_HORIZONTAL) {
        case TA_RIGHT: dc_.position.rx() -= logicalWidth; break;
        case TA_CENTER: break;
        default: dc_.position.rx() += logicalWidth; break;
        }
    }
}

// Bitmaps.

DibImage DibImage::Decode(std::span<const std::uint8_t> header, std::span<const std::uint8_t> pixels)
{
    DibImage result;
    // The height is signed in the later headers; a core header's bitmap is always bottom-up.
    RecordReader reader(header);
    const bool core = reader.U32() == 12;
    reader.Seek(8);
    result.bottomUp = core || reader.I32() > 0;
    result.image = DecodeDib(header, pixels);
    return result;
}

QRectF DibImage::Source(double x, double y, double width, double height) const
{
    if (bottomUp)
        y = image.height() - y - height;
    return QRectF(x, y, width, height);
}

void Player::Bitmap(const QRectF& destination, const QImage& image, const QRectF& source, std::uint32_t rop)
{
    if (image.isNull() || DrawsNothing())
        return;
    (void)rop; // every operation with a source draws the source: the common copy
    const QRectF wanted = source.normalized() & QRectF(image.rect());
    if (wanted.isEmpty())
        return;
    const QRect pixels = QRect(QPoint(static_cast<int>(std::floor(wanted.left())), static_cast<int>(std::floor(wanted.top()))),
                               QPoint(static_cast<int>(std::ceil(wanted.right())) - 1,
                                      static_cast<int>(std::ceil(wanted.bottom())) - 1)) &
                         image.rect();
    if (pixels.isEmpty())
        return;
    QImage part = pixels == image.rect() ? image : image.copy(pixels);
    const QPointF a = ToDevice(destination.topLeft());
    const QPointF b = ToDevice(QPointF(destination.left() + destination.width(), destination.top() + destination.height()));
    const bool mirrorX = b.x() < a.x();
    const bool mirrorY = b.y() < a.y();
    if (mirrorX || mirrorY)
        part = part.mirrored(mirrorX, mirrorY);
    const TRect rect{ToPixelValue(std::min(a.x(), b.x())), ToPixelValue(std::min(a.y(), b.y())),
                     ToPixelValue(std::max(a.x(), b.x())), ToPixelValue(std::max(a.y(), b.y()))};
    canvas_.StretchDraw(rect, part);
}

void Player::PatternBlt(const QRectF& destination, std::uint32_t rop)
{
    if (DrawsNothing())
        return;
    ApplyDrawingState();
    if (rop == kRopBlackness || rop == kRopWhiteness)
        canvas_.SetBrush(Brush{rop == kRopBlackness ? clBlack : clWhite, bsSolid, {}});
    else if (rop != kRopPatCopy)
        return;
    canvas_.FillRect(ToPixelRect(destination));
}

} // namespace metafile
