#include "platform/canvas.h"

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

} // namespace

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
    // A wide pen is centred on the line's pixels, the odd pixel of an even width above or to the
    // left, with round ends; pixels whose centres lie inside the outline are painted.
    const double offset = (width % 2) ? 0.5 : 0.0;
    QPainterPath spine;
    spine.moveTo(from.x() + offset, from.y() + offset);
    spine.lineTo(to.x() + offset, to.y() + offset);
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    painter_.fillPath(stroker.createStroke(spine), ToQColor(pen.color));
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
    int dashPhase = 0;
    StrokeLine(from, to, dashPhase);
}

void PainterCanvas::DoRectangle(const TRect& rect)
{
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
    int dashPhase = 0;
    for (int i = 0; i < 4; ++i)
        StrokeLine(corners[i], corners[(i + 1) % 4], dashPhase);
}

void PainterCanvas::DoFillRect(const TRect& rect)
{
    FillWithBrush(ToQRect(rect));
}

void PainterCanvas::DoFrameRect(const TRect& rect)
{
    FillWithBrush(QRect(rect.Left, rect.Top, rect.Width(), 1));
    FillWithBrush(QRect(rect.Left, rect.Bottom - 1, rect.Width(), 1));
    FillWithBrush(QRect(rect.Left, rect.Top, 1, rect.Height()));
    FillWithBrush(QRect(rect.Right - 1, rect.Top, 1, rect.Height()));
}

void PainterCanvas::DoPolygon(std::span<const QPoint> points)
{
    const Brush& brush = GetBrush();
    if (brush.style != bsClear && (!brush.bitmap.isNull() || !IsNoColor(brush.color))) {
        painter_.setPen(Qt::NoPen);
        painter_.setBrush(brush.bitmap.isNull() ? QBrush(ToQColor(brush.color)) : QBrush(brush.bitmap));
        painter_.drawPolygon(points.data(), static_cast<int>(points.size()), Qt::OddEvenFill);
        painter_.setBrush(Qt::NoBrush);
    }
    int dashPhase = 0;
    for (std::size_t i = 0; i < points.size(); ++i)
        StrokeLine(points[i], points[(i + 1) % points.size()], dashPhase);
}

void PainterCanvas::DoImage(const TRect& rect, const QImage& image)
{
    painter_.drawImage(ToQRect(rect), image);
}

void PainterCanvas::DoText(const TextRun& run)
{
    const bool clipped = (run.options & kEtoClipped) && run.rect;
    if (clipped && run.rect->IsEmpty())
        return;
    painter_.save();
    if (clipped) {
        const QRegion rect(ToQRect(*run.rect));
        painter_.setClipRegion(HasClipRegion() ? GetClipRegion() & rect : rect);
    }
    const TColor background = GetBackgroundColor();
    if ((run.options & kEtoOpaque) && run.rect && !run.rect->IsEmpty() && !IsNoColor(background))
        painter_.fillRect(ToQRect(*run.rect), ToQColor(background));

    painter_.translate(run.origin);
    if (run.font.escapement % 3600 != 0)
        painter_.rotate(-(run.font.escapement % 3600) / 10.0); // whole turns dropped; no overflow at INT_MIN
    const FontMetrics& metrics = run.metrics;
    if (GetBackgroundMode() == bkOpaque && !IsNoColor(background) && run.width > 0)
        painter_.fillRect(QRect(0, 0, run.width, metrics.height), ToQColor(background));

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
        painter_.setPen(color);
        painter_.drawGlyphRun(QPointF(0, 0), glyphRun);
        if (run.font.style & fsUnderline)
            painter_.fillRect(QRect(0, metrics.ascent + metrics.underlineOffset, run.width, metrics.underlineThickness),
                              color);
        if (run.font.style & fsStrikeOut)
            painter_.fillRect(QRect(0, metrics.ascent - metrics.strikeOutOffset, run.width, metrics.strikeOutThickness),
                              color);
    }
    painter_.restore();
}
