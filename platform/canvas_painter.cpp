#include "platform/canvas.h"
#include "platform/canvas_geometry.h"
#include "platform/rounding.h"

#include <QGlyphRun>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

// Dash patterns of one-pixel pens, in pixels: on, off, on, off, ...
struct DashPattern {
    std::array<int, 6> runs{};
    int count = 0;
    int total = 0;
};

constexpr DashPattern MakePattern(std::initializer_list<int> runs)
{
    DashPattern pattern;
    for (int run : runs) {
        pattern.runs[static_cast<std::size_t>(pattern.count++)] = run;
        pattern.total += run;
    }
    return pattern;
}

constexpr DashPattern kDash = MakePattern({18, 6});
constexpr DashPattern kDot = MakePattern({3, 3});
constexpr DashPattern kDashDot = MakePattern({9, 6, 3, 6});
constexpr DashPattern kDashDotDot = MakePattern({9, 3, 3, 3, 3, 3});

const DashPattern* PatternOf(int style)
{
    switch (style) {
    case psDash: return &kDash;
    case psDot: return &kDot;
    case psDashDot: return &kDashDot;
    case psDashDotDot: return &kDashDotDot;
    default: return nullptr;
    }
}

// Whether the pattern is on at a phase, and how many pixels the current run still lasts.
std::pair<bool, int> PatternAt(const DashPattern& pattern, int phase)
{
    int position = phase % pattern.total;
    for (int i = 0; i < pattern.count; ++i) {
        const int run = pattern.runs[static_cast<std::size_t>(i)];
        if (position < run)
            return {i % 2 == 0, run - position};
        position -= run;
    }
    return {true, 1};
}

std::int64_t Sign64(std::int64_t value)
{
    return (value > 0) - (value < 0);
}

// Division rounding toward minus infinity (divisor above 0).
__int128 FloorDivide(__int128 dividend, std::int64_t divisor)
{
    const __int128 quotient = dividend / divisor;
    return (dividend % divisor != 0 && dividend < 0) ? quotient - 1 : quotient;
}

// How far beyond the visible pixels outlines are cut: the edges the cut makes stay out of sight.
constexpr int kCutMargin = 4;

QPoint Rounded(QPointF point)
{
    return QPoint(RoundHalfEven32(point.x()), RoundHalfEven32(point.y()));
}

// Rectangles reach the painter within this distance of the origin, so that no edge, width or height
// Qt works out from them passes the integer range; every surface is far smaller.
constexpr std::int64_t kPainterReach = (std::int64_t{1} << 30) - 1;

// The painter's rectangle from left and top to right and bottom (those two edges left out), the
// edges summed in 64 bits by the caller and bounded here: within reach the rectangle is as given.
QRect PainterRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom)
{
    auto bound = [](std::int64_t value) { return static_cast<int>(std::clamp(value, -kPainterReach, kPainterReach)); };
    return QRect(QPoint(bound(left), bound(top)), QPoint(bound(right) - 1, bound(bottom) - 1));
}

QRect PainterRect(const TRect& rect)
{
    return PainterRect(rect.Left, rect.Top, rect.Right, rect.Bottom);
}

Qt::PenCapStyle CapOf(const Pen& pen)
{
    switch (pen.endCap) {
    case pecSquare: return Qt::SquareCap;
    case pecFlat: return Qt::FlatCap;
    default: return Qt::RoundCap;
    }
}

} // namespace

QPainterPath PenOutline(const QPainterPath& spine, const Pen& pen)
{
    const int width = std::max(pen.width, 1);
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(CapOf(pen));
    switch (pen.join) {
    case pjBevel: stroker.setJoinStyle(Qt::BevelJoin); break;
    case pjMiter:
        stroker.setJoinStyle(Qt::SvgMiterJoin);
        stroker.setMiterLimit(std::clamp(pen.miterLimit, 1.0, 1000.0) / 2);
        break;
    default: stroker.setJoinStyle(Qt::RoundJoin); break;
    }
    return stroker.createStroke(spine);
}

namespace {

// The points of the canvas's shapes name pixels, as those of lines and rectangles do: a pixel is
// painted when its point, nudged a little inside the pixel, lies in the outline. Edges through
// pixel points thus keep the pixels on their right and below, as a rectangle keeps its left and
// top edge and not its right and bottom one, curves pass through the pixels they touch, and a wide
// pen's odd pixel falls above or to the left. The painter paints pixels whose centres lie in a
// shape, so such an outline moves by the rest of the way there. (The painter holds coordinates in
// 64ths of a pixel: the nudge is two of them.) The points of a path are positions on the surface
// instead, each pixel spanning from its point to the next one's, and are painted where they lie.
constexpr double kToPixelCentres = 0.5 - 2.0 / 64;

double ShiftOf(PainterCanvas::Placement placement)
{
    return placement == PainterCanvas::Placement::Pixels ? kToPixelCentres : 0.0;
}

// The pixel a point of an outline falls on.
QPoint PixelOf(QPointF point, PainterCanvas::Placement placement)
{
    if (placement == PainterCanvas::Placement::Pixels)
        return Rounded(point);
    return QPoint(static_cast<int>(std::clamp(std::floor(point.x()), -2147483648.0, 2147483647.0)),
                  static_cast<int>(std::clamp(std::floor(point.y()), -2147483648.0, 2147483647.0)));
}

// Whether the rectangles of a text's cell, its underline and strike-out, placed at the text's origin,
// stay within the range of integer coordinates.
bool CellInRange(const TextRun& run)
{
    const FontMetrics& m = run.metrics;
    const std::int64_t reach = std::int64_t{std::abs(m.height)} + std::abs(m.ascent) + std::abs(m.underlineOffset) +
                               std::abs(m.underlineThickness) + std::abs(m.strikeOutOffset) +
                               std::abs(m.strikeOutThickness);
    constexpr std::int64_t kMax = std::numeric_limits<int>::max();
    constexpr std::int64_t kMin = std::numeric_limits<int>::min();
    const std::int64_t x = run.origin.x();
    const std::int64_t y = run.origin.y();
    return x + std::max(run.width, 0) <= kMax && y + reach <= kMax && y - reach >= kMin;
}

// Device pixels in the painter's coordinates, which differ where it scales (a barcode's picture),
// bounded to its reach; nothing when its transform cannot be undone.
std::optional<QRect> InPainterCoordinates(const QPainter& painter, const QRect& pixels)
{
    const QTransform& transform = painter.worldTransform();
    if (transform.isIdentity())
        return pixels;
    bool invertible = false;
    const QTransform toPainter = transform.inverted(&invertible);
    if (!invertible)
        return std::nullopt;
    const auto reach = static_cast<double>(kPainterReach);
    return toPainter.mapRect(QRectF(pixels)).intersected(QRectF(-reach, -reach, 2 * reach, 2 * reach)).toAlignedRect();
}

// What can show, in the painter's coordinates: its clip, or else the surface; nothing when neither
// bounds it.
std::optional<QRectF> ShownArea(const QPainter& painter, const QRegion& surface)
{
    if (painter.hasClipping())
        return painter.clipBoundingRect();
    if (surface.isEmpty())
        return std::nullopt;
    const std::optional<QRect> shown = InPainterCoordinates(painter, surface.boundingRect());
    return shown ? std::optional<QRectF>(*shown) : std::nullopt;
}

// Whether any of a text, turned about its origin however its font turns it, can fall inside what
// shows; its glyphs may stand out of its cell by up to its height. One that cannot is not handed to
// the painter: Qt places glyphs and moves the painter in fixed point, where coordinates far outside
// wrap around into sight.
bool TextCanShow(const std::optional<QRectF>& shown, const TextRun& run)
{
    if (!shown)
        return true;
    const FontMetrics& m = run.metrics;
    auto size = [](int value) { return std::abs(std::int64_t{value}); };
    const std::int64_t cell = 2 * size(m.height) + size(m.ascent) + size(m.underlineOffset) +
                              size(m.underlineThickness) + size(m.strikeOutOffset) + size(m.strikeOutThickness) +
                              kCutMargin;
    std::int64_t reach = size(run.width) + cell;
    for (int position : run.positions)
        reach = std::max(reach, size(position) + cell);
    const double x = run.origin.x();
    const double y = run.origin.y();
    const auto r = static_cast<double>(reach);
    return x + r >= shown->left() && x - r <= shown->right() && y + r >= shown->top() && y - r <= shown->bottom();
}

// At most this many pixels of a picture beyond the painter's reach are sampled for it.
constexpr std::int64_t kMaxSampledPixels = std::int64_t{1} << 26;

} // namespace

void PainterCanvas::FillOutline(const QPainterPath& outline, const QBrush& brush, Placement placement)
{
    const double shift = ShiftOf(placement);
    painter_.fillPath(outline.translated(shift, shift), brush);
}

PainterCanvas::PainterCanvas(QPainter& painter, CanvasKind kind, const TextMetrics* metrics)
    : Canvas(kind, painter.device() ? painter.device()->logicalDpiX() : 96,
             painter.device() ? painter.device()->logicalDpiY() : 96, metrics),
      painter_(painter)
{
    const QRegion initialClip = painter_.hasClipping() ? painter_.clipRegion() : QRegion();
    const bool hadClip = painter_.hasClipping();
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    if (QPaintDevice* device = painter_.device())
        surface_ = QRegion(0, 0, device->width(), device->height());
    if (QPaintEngine* engine = painter_.paintEngine(); engine && !engine->systemClip().isEmpty())
        surface_ &= engine->systemClip();
    if (hadClip)
        SetClipRegion(initialClip);
}

PainterCanvas::~PainterCanvas()
{
    painter_.restore();
}

std::optional<QRegion> PainterCanvas::SurfaceArea() const
{
    return surface_;
}

void PainterCanvas::ClipChanged()
{
    textClip_.reset();
    ApplyCanvasClip();
}

void PainterCanvas::UseCanvasClip()
{
    if (!textClip_)
        return;
    textClip_.reset();
    ApplyCanvasClip();
}

QPainter& PainterCanvas::Painter()
{
    UseCanvasClip();
    return painter_;
}

void PainterCanvas::ApplyCanvasClip()
{
    // "No clip" is the whole surface: after setClipping(false) the raster engine of Qt 6.4 ignores
    // the next clip region made of several rectangles.
    if (HasClipRegion())
        painter_.setClipRegion(GetClipRegion());
    else if (!surface_.isEmpty())
        painter_.setClipRegion(surface_);
    else
        painter_.setClipping(false);
}

void PainterCanvas::FillWithBrush(const QRect& rect)
{
    const Brush& brush = GetBrush();
    if (brush.style == bsClear || rect.isEmpty())
        return;
    if (!brush.bitmap.isNull())
        painter_.fillRect(rect, QBrush(brush.bitmap));
    else if (!IsNoColor(brush.color))
        painter_.fillRect(rect, ToQColor(brush.color));
}

void PainterCanvas::ThinLine(QPoint from, QPoint to, int& dashPhase)
{
    const Pen& pen = GetPen();
    const std::int64_t dx = std::int64_t{to.x()} - from.x();
    const std::int64_t dy = std::int64_t{to.y()} - from.y();
    const std::int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
    if (steps == 0)
        return;
    const DashPattern* pattern = PatternOf(pen.style);
    const bool paintDashes = !IsNoColor(pen.color);
    const bool paintGaps = pattern && GetBackgroundMode() == bkOpaque && !IsNoColor(GetBackgroundColor());
    const QColor dashColor = ToQColor(pen.color);
    const QColor gapColor = ToQColor(GetBackgroundColor());
    const int startPhase = pattern ? dashPhase % pattern->total : 0;
    if (pattern)
        dashPhase = static_cast<int>((startPhase + steps) % pattern->total);

    // Step i paints the pixel at i along the major axis and the nearest one across it; the end
    // point (step `steps`) is left out.
    const bool alongX = std::llabs(dx) >= std::llabs(dy);
    const std::int64_t majorStart = alongX ? from.x() : from.y();
    const std::int64_t minorStart = alongX ? from.y() : from.x();
    const std::int64_t majorSign = Sign64(alongX ? dx : dy);
    const std::int64_t minorDelta = alongX ? dy : dx;
    auto pixel = [&](std::int64_t i) {
        const std::int64_t major = majorStart + majorSign * i;
        // 128 bits: i and the delta may each take 33 bits.
        const auto scaled = static_cast<__int128>(2) * i * minorDelta + steps;
        const std::int64_t minor = minorStart + static_cast<std::int64_t>(FloorDivide(scaled, 2 * steps));
        return alongX ? QPoint(static_cast<int>(major), static_cast<int>(minor))
                      : QPoint(static_cast<int>(minor), static_cast<int>(major));
    };

    // Only the steps that can land on the surface are walked, however long the line (a damaged
    // file's coordinates); the dash phase still counts every step.
    std::int64_t first = 0;
    std::int64_t last = steps - 1;
    const QRect visible = VisibleBounds();
    if (visible.isEmpty())
        return;
    {
        const std::int64_t low = alongX ? visible.left() : visible.top();
        const std::int64_t high = alongX ? visible.right() : visible.bottom();
        first = std::max(first, majorSign > 0 ? low - majorStart : majorStart - high);
        last = std::min(last, majorSign > 0 ? high - majorStart : majorStart - low);
    }
    for (std::int64_t i = first; i <= last;) {
        bool on = true;
        std::int64_t run = minorDelta == 0 ? last - i + 1 : 1;
        if (pattern) {
            const auto [patternOn, left] = PatternAt(*pattern, static_cast<int>((startPhase + i) % pattern->total));
            on = patternOn;
            run = std::min<std::int64_t>(run, left);
        }
        if (on ? paintDashes : paintGaps) {
            const QPoint a = pixel(i);
            const QPoint b = pixel(i + run - 1);
            painter_.fillRect(QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                                    QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y()))),
                              on ? dashColor : gapColor);
        }
        i += run;
    }
}

QRect PainterCanvas::VisibleBounds() const
{
    QRect bounds = InPainterCoordinates(painter_, surface_.boundingRect()).value_or(surface_.boundingRect());
    if (HasClipRegion())
        bounds &= GetClipRegion().boundingRect();
    return bounds;
}

void PainterCanvas::WideLine(QPoint from, QPoint to, int width)
{
    const Pen& pen = GetPen();
    if (from == to || IsNoColor(pen.color))
        return;
    // Far ends are cut to what can show, so that the painter never meets coordinates beyond its own.
    QRectF bound = QRectF(VisibleBounds());
    const double reach = static_cast<double>(width) + kCutMargin;
    bound.adjust(-reach, -reach, reach, reach);
    QPointF a = from;
    QPointF b = to;
    if (!KeepInside(a, b, bound))
        return;
    QPainterPath spine;
    spine.moveTo(a);
    spine.lineTo(b);
    FillOutline(PenOutline(spine, pen), ToQColor(pen.color), Placement::Pixels);
}

void PainterCanvas::StrokeLine(QPoint from, QPoint to, int& dashPhase)
{
    const Pen& pen = GetPen();
    if (pen.style == psClear)
        return;
    const bool exclusiveOr = pen.mode == pmXor;
    if (exclusiveOr)
        painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const int width = EffectiveWidth(pen);
    if (width > 1)
        WideLine(from, to, width);
    else
        ThinLine(from, to, dashPhase);
    if (exclusiveOr)
        painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void PainterCanvas::DoLine(QPoint from, QPoint to)
{
    UseCanvasClip();
    int dashPhase = 0;
    StrokeLine(from, to, dashPhase);
}

void PainterCanvas::DoRectangle(const TRect& rect)
{
    UseCanvasClip();
    const Pen& pen = GetPen();
    if (pen.style == psClear) {
        FillWithBrush(PainterRect(rect.Left, rect.Top, std::int64_t{rect.Right} - 1, std::int64_t{rect.Bottom} - 1));
        return;
    }
    FillWithBrush(PainterRect(rect));
    const int width = EffectiveWidth(pen);
    if (pen.style == psInsideFrame && width > 1) {
        if (IsNoColor(pen.color))
            return;
        const QColor color = ToQColor(pen.color);
        const std::int64_t across = std::min(width, rect.Width());
        const std::int64_t down = std::min(width, rect.Height());
        const std::int64_t left = rect.Left;
        const std::int64_t top = rect.Top;
        const std::int64_t right = rect.Right;
        const std::int64_t bottom = rect.Bottom;
        painter_.fillRect(PainterRect(left, top, right, top + down), color);
        painter_.fillRect(PainterRect(left, bottom - down, right, bottom), color);
        painter_.fillRect(PainterRect(left, top, left + across, bottom), color);
        painter_.fillRect(PainterRect(right - across, top, right, bottom), color);
        return;
    }
    const QPoint corners[] = {{rect.Left, rect.Top}, {rect.Right - 1, rect.Top}, {rect.Right - 1, rect.Bottom - 1},
                              {rect.Left, rect.Bottom - 1}};
    if (width > 1) {
        // One closed figure, so that the corners take the pen's join.
        QPainterPath outline;
        outline.addPolygon(QPolygonF(QList<QPointF>(std::begin(corners), std::end(corners))));
        outline.closeSubpath();
        PaintOutline(outline, false, true, Placement::Pixels);
        return;
    }
    int dashPhase = 0;
    for (int i = 0; i < 4; ++i)
        StrokeLine(corners[i], corners[(i + 1) % 4], dashPhase);
}

void PainterCanvas::DoFillRect(const TRect& rect)
{
    UseCanvasClip();
    FillWithBrush(PainterRect(rect));
}

void PainterCanvas::DoFrameRect(const TRect& rect)
{
    UseCanvasClip();
    const std::int64_t left = rect.Left;
    const std::int64_t top = rect.Top;
    const std::int64_t right = rect.Right;
    const std::int64_t bottom = rect.Bottom;
    FillWithBrush(PainterRect(left, top, right, top + 1));
    FillWithBrush(PainterRect(left, bottom - 1, right, bottom));
    FillWithBrush(PainterRect(left, top, left + 1, bottom));
    FillWithBrush(PainterRect(right - 1, top, right, bottom));
}

void PainterCanvas::DoPolygon(std::span<const QPoint> points)
{
    UseCanvasClip();
    QPainterPath outline;
    outline.moveTo(points.front());
    for (const QPoint& point : points.subspan(1))
        outline.lineTo(point);
    outline.closeSubpath();
    outline.setFillRule(GetFillMode() == fmWinding ? Qt::WindingFill : Qt::OddEvenFill);
    PaintOutline(outline, true, true, Placement::Pixels);
}

void PainterCanvas::DoShape(const CanvasShape& shape)
{
    UseCanvasClip();
    PaintOutline(shape.outline, shape.filled, shape.stroked,
                 shape.kind == CanvasShape::Kind::Path ? Placement::Positions : Placement::Pixels);
}

void PainterCanvas::PaintOutline(const QPainterPath& outline, bool filled, bool stroked, Placement placement)
{
    const QRect visible = VisibleBounds();
    if (visible.isEmpty())
        return;
    const Pen& pen = GetPen();
    const int width = EffectiveWidth(pen);
    // A miter may reach its limit beyond the outline; the cut stays beyond that.
    const double reach = width * (width > 1 && pen.join == pjMiter ? std::clamp(pen.miterLimit, 1.0, 1000.0) : 1.0) + kCutMargin;
    const QRectF bound = QRectF(visible).adjusted(-reach, -reach, reach, reach);
    QList<QPolygonF> figures = outline.toSubpathPolygons();
    for (QPolygonF& figure : figures) {
        if (!bound.contains(figure.boundingRect()) && filled)
            figure = CutPolygon(figure, bound);
        // A filled outline is closed: its stroke goes back to each figure's start.
        if (filled && figure.size() > 1 && figure.first() != figure.last())
            figure.append(figure.first());
    }

    const Brush& brush = GetBrush();
    if (filled && brush.style != bsClear && (!brush.bitmap.isNull() || !IsNoColor(brush.color))) {
        QPainterPath inside;
        inside.setFillRule(outline.fillRule());
        for (const QPolygonF& figure : figures)
            inside.addPolygon(figure);
        FillOutline(inside, brush.bitmap.isNull() ? QBrush(ToQColor(brush.color)) : QBrush(brush.bitmap), placement);
    }
    if (!stroked || pen.style == psClear)
        return;
    if (width > 1)
        WideOutline(figures, bound, placement);
    else
        ThinOutline(figures, bound, placement);
}

void PainterCanvas::ThinOutline(const QList<QPolygonF>& figures, const QRectF& bound, Placement placement)
{
    // One dash pattern runs along the whole outline.
    int dashPhase = 0;
    for (const QPolygonF& figure : figures) {
        for (qsizetype i = 0; i + 1 < figure.size(); ++i) {
            QPointF a = figure[i];
            QPointF b = figure[i + 1];
            if (!KeepInside(a, b, bound))
                continue;
            const QPoint from = PixelOf(a, placement);
            const QPoint to = PixelOf(b, placement);
            if (from != to)
                StrokeLine(from, to, dashPhase);
        }
    }
}

void PainterCanvas::WideOutline(const QList<QPolygonF>& figures, const QRectF& bound, Placement placement)
{
    const Pen& pen = GetPen();
    if (IsNoColor(pen.color))
        return;
    QPainterPath spine;
    for (const QPolygonF& figure : figures) {
        if (figure.size() < 2)
            continue;
        if (bound.contains(figure.boundingRect())) {
            spine.addPolygon(figure);
            continue;
        }
        // Cut segment by segment: the pieces that stay joined keep their joins.
        bool joined = false;
        for (qsizetype i = 0; i + 1 < figure.size(); ++i) {
            const std::optional<QLineF> cut = CutSegment(figure[i], figure[i + 1], bound);
            if (!cut) {
                joined = false;
                continue;
            }
            if (!joined || spine.currentPosition() != cut->p1())
                spine.moveTo(cut->p1());
            spine.lineTo(cut->p2());
            joined = cut->p2() == figure[i + 1];
        }
    }
    const bool exclusiveOr = pen.mode == pmXor;
    if (exclusiveOr)
        painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    FillOutline(PenOutline(spine, pen), ToQColor(pen.color), placement);
    if (exclusiveOr)
        painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void PainterCanvas::DoImage(const TRect& rect, const QImage& image)
{
    UseCanvasClip();
    const QRect target = PainterRect(rect);
    const std::int64_t width = std::int64_t{rect.Right} - rect.Left;
    const std::int64_t height = std::int64_t{rect.Bottom} - rect.Top;
    if (target.width() == width && target.height() == height) {
        painter_.drawImage(target, image);
        return;
    }
    // Beyond the painter's reach (where its own stretching loses the scale, too) the pixels that can
    // show are drawn, each the picture's pixel nearest to its centre, as the painter would take it.
    QRect shown = target;
    if (const std::optional<QRectF> area = ShownArea(painter_, surface_)) {
        const double reach = static_cast<double>(kPainterReach);
        shown &= area->intersected(QRectF(-reach, -reach, 2 * reach, 2 * reach)).toAlignedRect();
    }
    if (shown.isEmpty())
        return;
    const double scaleX = image.width() / static_cast<double>(width);
    const double scaleY = image.height() / static_cast<double>(height);
    if (std::int64_t{shown.width()} * shown.height() > kMaxSampledPixels) {
        const QRectF source((shown.left() - static_cast<double>(rect.Left)) * scaleX,
                            (shown.top() - static_cast<double>(rect.Top)) * scaleY, shown.width() * scaleX,
                            shown.height() * scaleY);
        painter_.drawImage(QRectF(shown), image, source);
        return;
    }
    auto nearest = [](int pixel, int from, double scale, int count) {
        const double at = std::floor((pixel + 0.5 - from) * scale);
        return static_cast<int>(std::clamp(at, 0.0, count - 1.0));
    };
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage part(shown.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<int> columns(static_cast<std::size_t>(shown.width()));
    for (int i = 0; i < shown.width(); ++i)
        columns[static_cast<std::size_t>(i)] = nearest(shown.left() + i, rect.Left, scaleX, image.width());
    for (int j = 0; j < shown.height(); ++j) {
        const auto* from = reinterpret_cast<const QRgb*>(
            source.constScanLine(nearest(shown.top() + j, rect.Top, scaleY, image.height())));
        auto* to = reinterpret_cast<QRgb*>(part.scanLine(j));
        for (std::size_t i = 0; i < columns.size(); ++i)
            to[i] = from[columns[i]];
    }
    painter_.drawImage(shown.topLeft(), part);
}

void PainterCanvas::DoText(const TextRun& run)
{
    const bool clipped = (run.options & kEtoClipped) && run.rect;
    if (clipped && run.rect->IsEmpty())
        return;
    // The painter's state is set only where it changes: a text's clip stays until a text with another
    // rectangle or another output needs the painter's clip, so that the lines of one text object share
    // one, and the text is placed by its position rather than by moving the painter. A printer's
    // engine writes every change of clip or transform into the document.
    if (!clipped) {
        UseCanvasClip();
    } else if (textClip_ != *run.rect) {
        const QRegion rect(PainterRect(*run.rect));
        painter_.setClipRegion(HasClipRegion() ? GetClipRegion() & rect : rect);
        textClip_ = *run.rect;
    }
    const TColor background = GetBackgroundColor();
    if ((run.options & kEtoOpaque) && run.rect && !run.rect->IsEmpty() && !IsNoColor(background))
        painter_.fillRect(PainterRect(*run.rect), ToQColor(background));

    if (!TextCanShow(ShownArea(painter_, surface_), run))
        return;
    // A turned text, or one whose cell would pass the coordinates' range, moves the painter instead.
    const bool rotated = run.font.escapement % 3600 != 0;
    const bool moved = rotated || !CellInRange(run);
    QPoint origin = run.origin;
    if (moved) {
        painter_.save();
        painter_.translate(run.origin);
        if (rotated)
            painter_.rotate(-(run.font.escapement % 3600) / 10.0); // whole turns dropped; no overflow at INT_MIN
        origin = QPoint(0, 0);
    }
    const FontMetrics& metrics = run.metrics;
    const std::int64_t left = origin.x();
    const std::int64_t top = origin.y();
    if (GetBackgroundMode() == bkOpaque && !IsNoColor(background) && run.width > 0)
        painter_.fillRect(PainterRect(left, top, left + run.width, top + metrics.height), ToQColor(background));

    if (!IsNoColor(run.font.color) && !run.text.isEmpty()) {
        const QColor color = ToQColor(run.font.color);
        painter_.setPen(color); // no change when it is the pen already
        if (!run.glyphRuns.empty()) {
            for (const QGlyphRun& shaped : run.glyphRuns)
                painter_.drawGlyphRun(QPointF(origin) + QPointF(0, metrics.ascent), shaped);
        } else {
            std::vector<quint32> glyphs;
            run.face->Glyphs(run.text, glyphs);
            QList<QPointF> positions;
            positions.reserve(static_cast<qsizetype>(run.positions.size()));
            for (int position : run.positions)
                positions.append(QPointF(position, metrics.ascent));
            QGlyphRun glyphRun;
            glyphRun.setRawFont(run.face->GlyphFont());
            glyphRun.setGlyphIndexes(QList<quint32>(glyphs.begin(), glyphs.end()));
            glyphRun.setPositions(positions);
            painter_.drawGlyphRun(QPointF(origin), glyphRun);
        }
        if (run.font.style & fsUnderline) {
            const std::int64_t line = top + metrics.ascent + metrics.underlineOffset;
            painter_.fillRect(PainterRect(left, line, left + run.width, line + metrics.underlineThickness), color);
        }
        if (run.font.style & fsStrikeOut) {
            const std::int64_t line = top + metrics.ascent - metrics.strikeOutOffset;
            painter_.fillRect(PainterRect(left, line, left + run.width, line + metrics.strikeOutThickness), color);
        }
    }
    if (moved)
        painter_.restore();
}
