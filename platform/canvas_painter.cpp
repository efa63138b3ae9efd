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
#include <cstdint>
#include <cstdlib>
#include <limits>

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
    QRect bounds = surface_.boundingRect();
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
        FillWithBrush(ToQRect(TRect{rect.Left, rect.Top, rect.Right - 1, rect.Bottom - 1}));
        return;
    }
    FillWithBrush(ToQRect(rect));
    const int width = EffectiveWidth(pen);
    if (pen.style == psInsideFrame && width > 1) {
        if (IsNoColor(pen.color))
            return;
        const QColor color = ToQColor(pen.color);
        const int across = std::min(width, rect.Width());
        const int down = std::min(width, rect.Height());
        painter_.fillRect(QRect(rect.Left, rect.Top, rect.Width(), down), color);
        painter_.fillRect(QRect(rect.Left, rect.Bottom - down, rect.Width(), down), color);
        painter_.fillRect(QRect(rect.Left, rect.Top, across, rect.Height()), color);
        painter_.fillRect(QRect(rect.Right - across, rect.Top, across, rect.Height()), color);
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
    FillWithBrush(ToQRect(rect));
}

void PainterCanvas::DoFrameRect(const TRect& rect)
{
    UseCanvasClip();
    FillWithBrush(QRect(rect.Left, rect.Top, rect.Width(), 1));
    FillWithBrush(QRect(rect.Left, rect.Bottom - 1, rect.Width(), 1));
    FillWithBrush(QRect(rect.Left, rect.Top, 1, rect.Height()));
    FillWithBrush(QRect(rect.Right - 1, rect.Top, 1, rect.Height()));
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
    painter_.drawImage(ToQRect(rect), image);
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
        const QRegion rect(ToQRect(*run.rect));
        painter_.setClipRegion(HasClipRegion() ? GetClipRegion() & rect : rect);
        textClip_ = *run.rect;
    }
    const TColor background = GetBackgroundColor();
    if ((run.options & kEtoOpaque) && run.rect && !run.rect->IsEmpty() && !IsNoColor(background))
        painter_.fillRect(ToQRect(*run.rect), ToQColor(background));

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
    if (GetBackgroundMode() == bkOpaque && !IsNoColor(background) && run.width > 0)
        painter_.fillRect(QRect(origin.x(), origin.y(), run.width, metrics.height), ToQColor(background));

    if (!IsNoColor(run.font.color) && !run.text.isEmpty()) {
        const QColor color = ToQColor(run.font.color);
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
        painter_.setPen(color); // no change when it is the pen already
        painter_.drawGlyphRun(QPointF(origin), glyphRun);
        if (run.font.style & fsUnderline)
            painter_.fillRect(QRect(origin.x(), origin.y() + metrics.ascent + metrics.underlineOffset, run.width,
                                    metrics.underlineThickness),
                              color);
        if (run.font.style & fsStrikeOut)
            painter_.fillRect(QRect(origin.x(), origin.y() + metrics.ascent - metrics.strikeOutOffset, run.width,
                                    metrics.strikeOutThickness),
                              color);
    }
    if (moved)
        painter_.restore();
}
