#include "platform/canvas.h"

#include "platform/codepage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

constexpr int kMaxSpacing = 32767;
constexpr int kMaxJustification = 1 << 24;

int Saturated(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool IsBreakCharacter(QChar c)
{
    return c == QChar(0x20) || c == QChar(0xA0);
}

// The second unit of a surrogate pair (symbol fonts decode to characters beyond the basic plane):
// the pair is one character, which takes one advance, one spacing and one given width.
bool ContinuesCharacter(QStringView text, std::size_t i)
{
    const auto at = static_cast<qsizetype>(i);
    return at > 0 && text[at].isLowSurrogate() && text[at - 1].isHighSurrogate();
}

// Where a point (u along the baseline, v downward across it) of a text lands for an escapement in
// tenths of a degree, counter-clockwise on the screen.
QPointF RotatedPoint(QPoint origin, int escapement, double u, double v)
{
    double cosine = 1;
    double sine = 0;
    switch (((escapement % 3600) + 3600) % 3600) {
    case 0: break;
    case 900: cosine = 0; sine = 1; break;
    case 1800: cosine = -1; sine = 0; break;
    case 2700: cosine = 0; sine = -1; break;
    default: {
        const double radians = escapement / 10.0 * M_PI / 180.0;
        cosine = std::cos(radians);
        sine = std::sin(radians);
    }
    }
    return QPointF(origin.x() + u * cosine + v * sine, origin.y() - u * sine + v * cosine);
}

TRect CellBounds(QPoint origin, int escapement, int width, int height)
{
    const QPointF corners[] = {RotatedPoint(origin, escapement, 0, 0), RotatedPoint(origin, escapement, width, 0),
                               RotatedPoint(origin, escapement, 0, height),
                               RotatedPoint(origin, escapement, width, height)};
    double left = corners[0].x(), right = left, top = corners[0].y(), bottom = top;
    for (const QPointF& corner : corners) {
        left = std::min(left, corner.x());
        right = std::max(right, corner.x());
        top = std::min(top, corner.y());
        bottom = std::max(bottom, corner.y());
    }
    // Outward to whole pixels; the small allowance absorbs the sine's rounding at right angles.
    constexpr double kSlack = 1e-9;
    auto pixel = [](double value) {
        return static_cast<int>(std::clamp(value, double(std::numeric_limits<int>::min()),
                                           double(std::numeric_limits<int>::max())));
    };
    return {pixel(std::floor(left + kSlack)), pixel(std::floor(top + kSlack)), pixel(std::ceil(right - kSlack)),
            pixel(std::ceil(bottom - kSlack))};
}

TRect Intersected(const TRect& a, const TRect& b)
{
    TRect result{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                 std::min(a.Bottom, b.Bottom)};
    if (result.IsEmpty())
        result = {result.Left, result.Top, result.Left, result.Top};
    return result;
}

QRegion RegionOf(const TRect& rect)
{
    return rect.IsEmpty() ? QRegion() : QRegion(ToQRect(rect));
}

// Removes the "&" prefixes of control captions: "&x" is x, "&&" is "&", a final "&" is dropped.
QString StripPrefixes(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size())
                result += text[++i];
            continue;
        }
        result += text[i];
    }
    return result;
}

} // namespace

Canvas::Canvas(CanvasKind kind, int dpiX, int dpiY, const TextMetrics* metrics)
    : kind_(kind), dpiX_(dpiX > 0 ? dpiX : 96), dpiY_(dpiY > 0 ? dpiY : 96),
      metrics_(metrics)
{
}

Canvas::~Canvas() = default;

void Canvas::SetBrush(const Brush& brush)
{
    state_.brush = brush;
    if (brush.style == bsClear) {
        state_.backgroundMode = bkTransparent;
    } else {
        state_.backgroundMode = bkOpaque;
        state_.backgroundColor = brush.color;
    }
}

void Canvas::SetBrushColor(TColor color)
{
    Brush brush = state_.brush;
    brush.color = color;
    brush.style = bsSolid;
    SetBrush(brush);
}

void Canvas::SetBrushStyle(int style)
{
    Brush brush = state_.brush;
    brush.style = style;
    SetBrush(brush);
}

void Canvas::SetFont(const Font& font)
{
    if (font == state_.font && face_)
        return;
    state_.font = font;
    face_.reset();
}

void Canvas::SetTextCharacterExtra(int extra)
{
    state_.characterExtra = std::clamp(extra, -kMaxSpacing, kMaxSpacing);
}

void Canvas::SetTextJustification(int extra, int breakCount)
{
    state_.justificationExtra = breakCount > 0 ? std::clamp(extra, -kMaxJustification, kMaxJustification) : 0;
    state_.justificationBreaks = std::max(breakCount, 0);
}

void Canvas::SetClipRegion(const QRegion& region)
{
    state_.clip = region;
    ClipChanged();
}

void Canvas::ResetClipRegion()
{
    state_.clip.reset();
    ClipChanged();
}

void Canvas::IntersectClipRect(const TRect& rect)
{
    state_.clip = state_.clip ? (*state_.clip & RegionOf(rect)) : RegionOf(rect);
    ClipChanged();
}

void Canvas::ExcludeClipRect(const TRect& rect)
{
    if (!state_.clip) {
        // Without a clip everything is drawable: start from the surface, or for a recording from a
        // rectangle larger than any page.
        constexpr int kUnbounded = 1 << 28;
        state_.clip = SurfaceArea().value_or(QRegion(-kUnbounded, -kUnbounded, 2 * kUnbounded, 2 * kUnbounded));
    }
    state_.clip = *state_.clip - RegionOf(rect);
    ClipChanged();
}

bool Canvas::RectVisible(const TRect& rect) const
{
    QRegion area = RegionOf(rect);
    if (state_.clip)
        area &= *state_.clip;
    if (const auto surface = SurfaceArea())
        area &= *surface;
    return !area.isEmpty();
}

void Canvas::Save()
{
    saved_.push_back(state_);
}

void Canvas::Restore()
{
    if (saved_.empty())
        return;
    const bool clipChanged = saved_.back().clip != state_.clip;
    const bool fontChanged = !(saved_.back().font == state_.font);
    state_ = std::move(saved_.back());
    saved_.pop_back();
    if (fontChanged)
        face_.reset();
    if (clipChanged)
        ClipChanged();
}

void Canvas::MoveTo(int x, int y)
{
    state_.penPos = QPoint(x, y);
}

void Canvas::LineTo(int x, int y)
{
    const QPoint to(x, y);
    DoLine(state_.penPos, to);
    state_.penPos = to;
}

void Canvas::Rectangle(const TRect& rect)
{
    const TRect normal{std::min(rect.Left, rect.Right), std::min(rect.Top, rect.Bottom),
                       std::max(rect.Left, rect.Right), std::max(rect.Top, rect.Bottom)};
    if (normal.IsEmpty())
        return;
    DoRectangle(normal);
}

void Canvas::FillRect(const TRect& rect)
{
    if (!rect.IsEmpty())
        DoFillRect(rect);
}

void Canvas::FrameRect(const TRect& rect)
{
    if (!rect.IsEmpty())
        DoFrameRect(rect);
}

void Canvas::Polygon(std::span<const QPoint> points)
{
    if (points.size() >= 2)
        DoPolygon(points);
}

void Canvas::StretchDraw(const TRect& rect, const QImage& image)
{
    if (!rect.IsEmpty() && !image.isNull())
        DoImage(rect, image);
}

void Canvas::Draw(int x, int y, const QImage& image)
{
    // A picture placed near the end of the coordinate range keeps its far edges at that end.
    const auto farEdge = [](int from, int size) {
        return static_cast<int>(std::min<std::int64_t>(std::int64_t{from} + size, std::numeric_limits<int>::max()));
    };
    StretchDraw(TRect{x, y, farEdge(x, image.width()), farEdge(y, image.height())}, image);
}

void Canvas::TextOut(int x, int y, std::string_view text)
{
    const TextRun run = LayoutText(x, y, 0, std::nullopt, text, {});
    DoText(run);
    state_.penPos = QPoint(Saturated(std::int64_t{x} + run.width), y);
}

void Canvas::TextRect(const TRect& rect, int x, int y, std::string_view text)
{
    unsigned options = kEtoClipped;
    if (state_.brush.style != bsClear)
        options |= kEtoOpaque;
    ExtTextOut(x, y, options, rect, text);
}

void Canvas::ExtTextOut(int x, int y, unsigned options, const std::optional<TRect>& rect, std::string_view text,
                        std::span<const int> advances)
{
    DoText(LayoutText(x, y, options, rect, text, advances));
}

const FontFace& Canvas::CurrentFace() const
{
    const TextMetrics& metrics = Metrics();
    if (!face_ || faceMetrics_ != &metrics) {
        face_ = metrics.Face(state_.font, FontPixelHeight(state_.font, dpiY_));
        faceMetrics_ = &metrics;
    }
    return *face_;
}

const FontMetrics& Canvas::GetTextMetrics() const
{
    return CurrentFace().Metrics();
}

QString Canvas::Decode(std::string_view text) const
{
    return DecodeFontText(text, state_.font.charset, state_.font.name);
}

void Canvas::ApplyJustification(QStringView text, std::vector<int>& advances) const
{
    const int breaks = state_.justificationBreaks;
    if (breaks <= 0)
        return;
    const int share = state_.justificationExtra / breaks;
    const int remainder = state_.justificationExtra % breaks;
    int seen = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!IsBreakCharacter(text[i]))
            continue;
        advances[static_cast<std::size_t>(i)] += share + (seen < std::abs(remainder) ? (remainder < 0 ? -1 : 1) : 0);
        ++seen;
    }
}

int Canvas::MeasureDecoded(QStringView text) const
{
    std::vector<int> advances;
    CurrentFace().Advances(text, advances);
    ApplyJustification(text, advances);
    std::int64_t width = 0;
    for (std::size_t i = 0; i < advances.size(); ++i)
        width += static_cast<std::int64_t>(advances[i]) + (ContinuesCharacter(text, i) ? 0 : state_.characterExtra);
    return Saturated(width);
}

int Canvas::TextWidth(std::string_view text) const
{
    return MeasureDecoded(Decode(text));
}

int Canvas::TextHeight(std::string_view) const
{
    return GetTextMetrics().height;
}

QSize Canvas::TextExtent(std::string_view text) const
{
    return QSize(TextWidth(text), TextHeight(text));
}

TRect Canvas::MeasureText(std::string_view bytes, const TRect& rect, unsigned flags) const
{
    QString text = Decode(bytes);
    if (!(flags & kDtNoPrefix))
        text = StripPrefixes(text);
    if (text.isEmpty())
        return {rect.Left, rect.Top, rect.Left, rect.Top};

    QStringList paragraphs;
    if (flags & kDtSingleLine) {
        paragraphs.append(text);
    } else {
        QString current;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                paragraphs.append(current);
                current.clear();
                if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                    ++i;
                continue;
            }
            current += c;
        }
        paragraphs.append(current);
    }

    const int available = rect.Width();
    int widest = 0;
    int lines = 0;
    auto addLine = [&](QStringView line) {
        while (!line.isEmpty() && line.back() == QLatin1Char(' '))
            line.chop(1);
        widest = std::max(widest, MeasureDecoded(line));
        ++lines;
    };
    for (const QString& paragraph : paragraphs) {
        if (!(flags & kDtWordBreak)) {
            addLine(paragraph);
            continue;
        }
        // Greedy filling: a line takes words while they fit; a word that does not fit starts the next
        // line, and a word wider than the rectangle stands alone.
        qsizetype lineStart = 0;
        qsizetype lineEnd = -1; // end of the last word on the line, -1 while it has none
        qsizetype i = 0;
        while (i < paragraph.size()) {
            qsizetype wordEnd = i;
            while (wordEnd < paragraph.size() && paragraph[wordEnd] != QLatin1Char(' '))
                ++wordEnd;
            if (lineEnd >= 0 && MeasureDecoded(QStringView(paragraph).mid(lineStart, wordEnd - lineStart)) > available) {
                addLine(QStringView(paragraph).mid(lineStart, lineEnd - lineStart));
                lineStart = i;
            }
            lineEnd = wordEnd;
            i = wordEnd;
            while (i < paragraph.size() && paragraph[i] == QLatin1Char(' '))
                ++i;
        }
        addLine(QStringView(paragraph).mid(lineStart));
    }
    return {rect.Left, rect.Top, Saturated(std::int64_t{rect.Left} + widest),
            Saturated(rect.Top + std::int64_t{lines} * GetTextMetrics().height)};
}

TextRun Canvas::LayoutText(int x, int y, unsigned options, const std::optional<TRect>& rect, std::string_view text,
                           std::span<const int> advances) const
{
    TextRun run;
    run.origin = QPoint(x, y);
    run.bytes.assign(text);
    run.text = Decode(text);
    run.font = state_.font;
    run.font.height = FontPixelHeight(state_.font, dpiY_);
    const FontFace& face = CurrentFace();
    run.face = face_;
    run.family = face.Family();
    run.metrics = face.Metrics();
    run.options = options;
    if (options & (kEtoClipped | kEtoOpaque))
        run.rect = rect;

    std::vector<int> widths;
    face.Advances(run.text, widths);
    if (!advances.empty()) {
        std::size_t character = 0;
        for (std::size_t i = 0; i < widths.size() && character < advances.size(); ++i)
            if (!ContinuesCharacter(run.text, i))
                widths[i] = advances[character++];
    } else {
        ApplyJustification(run.text, widths);
        for (std::size_t i = 0; i < widths.size(); ++i)
            if (!ContinuesCharacter(run.text, i))
                widths[i] += state_.characterExtra;
    }
    run.positions.resize(widths.size());
    std::int64_t position = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        run.positions[i] = Saturated(position);
        position += widths[i];
    }
    run.width = Saturated(position);
    run.bounds = CellBounds(run.origin, run.font.escapement, run.width, run.metrics.height);
    if ((options & kEtoClipped) && run.rect)
        run.bounds = Intersected(run.bounds, *run.rect);
    return run;
}
