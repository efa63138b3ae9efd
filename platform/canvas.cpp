#include "platform/canvas.h"

#include "platform/codepage.h"

#include <QFont>
#include <QFontDatabase>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <tuple>

namespace {

// Both limits keep the int sums of LayoutText in range: one character can gain at most 16777216 +
// 32767 = 16809983 pixels on top of its own advance.
constexpr int kMaxSpacing = 32767;
constexpr int kMaxJustification = 1 << 24;

int Saturated(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Justification also stretches the no-break space, although MeasureText wraps lines at the
// ordinary space only.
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
    // The double modulo brings negative angles into 0..3599, so -900 takes the 2700 case. Right
    // angles use exact values because the computed cosine of 90 degrees is not quite zero and
    // would shift pixel edges.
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
    // Screen y grows downward, hence the minus before u. With escapement 900 and origin (100,
    // 200), u = 50 and v = 12 land at (112, 150): the text runs upward.
    return QPointF(origin.x() + u * cosine + v * sine, origin.y() - u * sine + v * cosine);
}

// The smallest upright rectangle around the turned text cell. A 50 by 12 cell at (100, 200) with
// escapement 900 gives left 100, top 150, right 112, bottom 200.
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
    // Converting a double outside the int range is undefined behaviour, so the value is clamped
    // before the cast.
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

// The text background follows the brush. A clear brush makes it transparent and leaves the earlier
// background colour in place.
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

// Choosing a colour also makes the brush solid, so it ends the transparent background that a clear
// brush had set.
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
    // Setting an equal font keeps the face already found; otherwise the face is dropped and
    // CurrentFace looks it up at the next use.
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
    // The extra is a total for the whole line, shared out later by ApplyJustification. With no
    // breaks to take it, it is stored as zero.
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
    // No clip and an empty clip differ: the first lets everything through, the second nothing. An
    // empty rectangle therefore leaves an empty region here, not an absent one.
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
    // Both comparisons must come before the move, which overwrites the current state. The face is
    // not part of the saved state, so a changed font has to discard it.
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
    // Corners may come in any order here, whereas FillRect and FrameRect ignore a rectangle whose
    // sides are reversed.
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
    // The pen moves to the end of the text along x, whatever the escapement. ExtTextOut and
    // TextRect leave the pen where it was.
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
    // The metrics source is compared as well as the face, because a face obtained from another
    // source would measure differently.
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

// Widens the break characters of a line, one advance per character of text. The division's
// remainder goes to the first breaks, one pixel each: 10 over 3 breaks gives 4, 3, 3, and -10
// gives -4, -3, -3. Breaks beyond the stated count still receive the plain share.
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

// Only the top-left corner and width of rect matter; the result grows from that corner and may
// exceed rect. Empty text gives a zero-sized rectangle, not one line's height.
TRect Canvas::MeasureText(std::string_view bytes, const TRect& rect, unsigned flags) const
{
    QString text = Decode(bytes);
    if (!(flags & kDtNoPrefix))
        text = StripPrefixes(text);
    if (text.isEmpty())
        return {rect.Left, rect.Top, rect.Left, rect.Top};

    // A CR LF pair ends one line, not two, and a final line end adds an empty line: "a", CR LF,
    // "b", LF measures as three lines.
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
            // The first word is taken untested, so the loop cannot stall on a word that is too
            // wide. With 10-pixel characters and 60 available, "aa bb cc" accepts "aa bb" at 50,
            // finds 80 with "cc", closes the line and restarts at "cc": two lines, 50 wide.
            if (lineEnd >= 0 && MeasureDecoded(QStringView(paragraph).mid(lineStart, wordEnd - lineStart)) > available) {
                addLine(QStringView(paragraph).mid(lineStart, lineEnd - lineStart));
                lineStart = i;
            }
            lineEnd = wordEnd;
            i = wordEnd;
            while (i < paragraph.size() && paragraph[i] == QLatin1Char(' '))
                ++i;
        }
        // Adds the line still open; an empty paragraph also counts as a line here.
        addLine(QStringView(paragraph).mid(lineStart));
    }
    return {rect.Left, rect.Top, Saturated(std::int64_t{rect.Left} + widest),
            Saturated(rect.Top + std::int64_t{lines} * GetTextMetrics().height)};
}

TextRun Canvas::LayoutText(int x, int y, unsigned options, const std::optional<TRect>& rect, std::string_view text,
                           std::span<const int> advances) const
{
    TextRun run = StartRun(x, y, options, rect);
    run.bytes.assign(text);
    run.text = Decode(text);
    const FontFace& face = *run.face;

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
    FinishRun(run);
    return run;
}

TextRun Canvas::StartRun(int x, int y, unsigned options, const std::optional<TRect>& rect) const
{
    TextRun run;
    run.origin = QPoint(x, y);
    run.font = state_.font;
    run.font.height = FontPixelHeight(state_.font, dpiY_);
    const FontFace& face = CurrentFace();
    run.face = face_;
    run.family = face.Family();
    run.metrics = face.Metrics();
    run.options = options;
    if (options & (kEtoClipped | kEtoOpaque))
        run.rect = rect;
    return run;
}

void Canvas::FinishRun(TextRun& run)
{
    run.bounds = CellBounds(run.origin, run.font.escapement, run.width, run.metrics.height);
    if ((run.options & kEtoClipped) && run.rect)
        run.bounds = Intersected(run.bounds, *run.rect);
}


// Shaped text.

namespace {

// Text longer than this draws a glyph a character: no line of a page shows more, and the layout's
// cost grows with it.
constexpr qsizetype kMaxShapedCharacters = 8192;

// The writing system of a script whose letters change form with their neighbours.
std::optional<QFontDatabase::WritingSystem> ShapedWritingSystem(QChar::Script script)
{
    switch (script) {
    case QChar::Script_Arabic: return QFontDatabase::Arabic;
    case QChar::Script_Syriac: return QFontDatabase::Syriac;
    case QChar::Script_Thaana: return QFontDatabase::Thaana;
    case QChar::Script_Nko: return QFontDatabase::Nko;
    case QChar::Script_Devanagari: return QFontDatabase::Devanagari;
    case QChar::Script_Bengali: return QFontDatabase::Bengali;
    case QChar::Script_Gurmukhi: return QFontDatabase::Gurmukhi;
    case QChar::Script_Gujarati: return QFontDatabase::Gujarati;
    case QChar::Script_Oriya: return QFontDatabase::Oriya;
    case QChar::Script_Tamil: return QFontDatabase::Tamil;
    case QChar::Script_Telugu: return QFontDatabase::Telugu;
    case QChar::Script_Kannada: return QFontDatabase::Kannada;
    case QChar::Script_Malayalam: return QFontDatabase::Malayalam;
    case QChar::Script_Sinhala: return QFontDatabase::Sinhala;
    case QChar::Script_Tibetan: return QFontDatabase::Tibetan;
    case QChar::Script_Myanmar: return QFontDatabase::Myanmar;
    case QChar::Script_Khmer: return QFontDatabase::Khmer;
    default: return std::nullopt;
    }
}

// Whether an installed font writes it: without one the text draws the missing glyph's box either
// way, and Qt's shaping would only complain of every font it tries.
bool Installed(QFontDatabase::WritingSystem system)
{
    static const std::vector<bool> installed = [] {
        std::vector<bool> found(QFontDatabase::WritingSystemsCount, false);
        for (const QFontDatabase::WritingSystem each : QFontDatabase::writingSystems())
            found[static_cast<std::size_t>(each)] = true;
        return found;
    }();
    return static_cast<std::size_t>(system) < installed.size() && installed[static_cast<std::size_t>(system)];
}

int ClampedPixel(double value)
{
    return static_cast<int>(std::clamp(std::round(value), double(std::numeric_limits<int>::min()),
                                       double(std::numeric_limits<int>::max())));
}

// The characters one glyph or group of glyphs draws: a ligature's letters, a letter and its marks.
struct Cluster {
    qsizetype first = 0; // logical, with the following characters up to the next cluster's first
    qsizetype end = 0;
    std::vector<int> glyphs; // into the line's glyphs
    double anchor = 0;       // the layout's x of its left edge
    double width = 0;        // as the layout advances it
    double left = 0;         // where it is put
};

// Every glyph of a laid-out line once, known by its index and place.
struct LineGlyphs {
    struct Glyph {
        int run = 0; // of the line's runs
        quint32 index = 0;
        QPointF position;
        bool advances = true; // moves the pen (a mark placed on its letter does not)
        int cluster = -1;
    };

    explicit LineGlyphs(const QList<QGlyphRun>& lineRuns) : runs(lineRuns)
    {
        for (qsizetype r = 0; r < runs.size(); ++r) {
            const QList<quint32> indexes = runs[r].glyphIndexes();
            const QList<QPointF> places = runs[r].positions();
            const QList<QPointF> moves = runs[r].rawFont().advancesForGlyphIndexes(indexes);
            runStarts.push_back(static_cast<int>(glyphs.size()));
            searchFrom.push_back(0);
            for (qsizetype g = 0; g < indexes.size() && g < places.size(); ++g) {
                byPlace.emplace(Key(indexes[g], places[g]), static_cast<int>(glyphs.size()));
                const bool advances = g >= moves.size() || moves[g].x() != 0;
                glyphs.push_back({static_cast<int>(r), indexes[g], places[g], advances, -1});
            }
        }
        runStarts.push_back(static_cast<int>(glyphs.size()));
    }
    static std::tuple<quint32, double, double> Key(quint32 index, QPointF place) { return {index, place.x(), place.y()}; }
    Glyph& operator[](int g) { return glyphs[static_cast<std::size_t>(g)]; }
    const Glyph& operator[](int g) const { return glyphs[static_cast<std::size_t>(g)]; }

    // The line's glyphs that a part of the text's glyph run names. Qt places such a run's glyphs
    // where the line has them, except in a stretch of several fonts, where the run may stand
    // shifted: it is then found as the same glyphs at the same distances in a run of its font, the
    // first from where the last such search in that run matched.
    std::vector<int> Find(const QGlyphRun& part)
    {
        const QList<quint32> indexes = part.glyphIndexes();
        const QList<QPointF> places = part.positions();
        const qsizetype count = std::min(indexes.size(), places.size());
        std::vector<int> found;
        for (qsizetype g = 0; g < count; ++g) {
            const auto at = byPlace.find(Key(indexes[g], places[g]));
            if (at == byPlace.end())
                break;
            found.push_back(at->second);
        }
        if (static_cast<qsizetype>(found.size()) == count)
            return found;
        found.clear();
        constexpr double kSame = 1e-6;
        for (qsizetype r = 0; r < runs.size(); ++r) {
            if (!(runs[r].rawFont() == part.rawFont()))
                continue;
            const int first = runStarts[static_cast<std::size_t>(r)];
            const int size = runStarts[static_cast<std::size_t>(r) + 1] - first;
            // A part follows the one found before it closely: the search looks a short way on.
            constexpr int kReach = 256;
            const int from = searchFrom[static_cast<std::size_t>(r)];
            for (int start = from; start + count <= size && start <= from + kReach; ++start) {
                const QPointF shift = (*this)[first + start].position - places[0];
                bool same = true;
                for (qsizetype g = 0; g < count && same; ++g) {
                    const Glyph& glyph = (*this)[first + start + static_cast<int>(g)];
                    const QPointF distance = glyph.position - places[g] - shift;
                    same = glyph.index == indexes[g] && std::abs(distance.x()) < kSame && std::abs(distance.y()) < kSame;
                }
                if (same) {
                    searchFrom[static_cast<std::size_t>(r)] = start;
                    for (qsizetype g = 0; g < count; ++g)
                        found.push_back(first + start + static_cast<int>(g));
                    return found;
                }
            }
        }
        return found;
    }

    QList<QGlyphRun> runs;
    std::vector<Glyph> glyphs;
    std::map<std::tuple<quint32, double, double>, int> byPlace;
    std::vector<int> runStarts;  // of each run in glyphs, and the end
    std::vector<int> searchFrom; // of each run
};

// Qt gives the glyphs of each character (with those of the cluster it shares): characters that
// share a glyph share a cluster, and one without glyphs joins the cluster before it. Clusters are
// runs of characters, so a glyph shared with an earlier one takes in those between.
std::vector<Cluster> FindClusters(const QTextLayout& layout, qsizetype length, LineGlyphs& line)
{
    std::vector<Cluster> clusters;
    for (qsizetype i = 0; i < length; ++i) {
        std::vector<int> own;
        int joins = -1;
        for (const QGlyphRun& run : layout.glyphRuns(static_cast<int>(i), 1)) {
            for (int g : line.Find(run)) {
                const int cluster = line[g].cluster;
                if (cluster >= 0)
                    joins = joins < 0 ? cluster : std::min(joins, cluster);
                else
                    own.push_back(g);
            }
        }
        if (joins < 0) {
            // A new cluster, unless the one before has no glyph yet (characters that draw nothing).
            if (clusters.empty() || (!own.empty() && !clusters.back().glyphs.empty()))
                clusters.push_back({i, i, {}, 0, 0});
            joins = static_cast<int>(clusters.size()) - 1;
        }
        for (std::size_t later = static_cast<std::size_t>(joins) + 1; later < clusters.size(); ++later)
            own.insert(own.end(), clusters[later].glyphs.begin(), clusters[later].glyphs.end());
        clusters.resize(static_cast<std::size_t>(joins) + 1);
        Cluster& target = clusters.back();
        for (int g : own) {
            target.glyphs.push_back(g);
            line[g].cluster = joins;
        }
        target.end = i + 1;
    }
    // A glyph no character named stays with the last cluster.
    for (std::size_t g = 0; g < line.glyphs.size(); ++g)
        if (line.glyphs[g].cluster < 0 && !clusters.empty()) {
            line.glyphs[g].cluster = static_cast<int>(clusters.size()) - 1;
            clusters.back().glyphs.push_back(static_cast<int>(g));
        }
    // A cluster's left edge is that of its leftmost glyph that advances, or of its leftmost glyph.
    for (Cluster& c : clusters) {
        std::optional<double> advancing;
        std::optional<double> any;
        for (int g : c.glyphs) {
            const double x = line[g].position.x();
            any = std::min(any.value_or(x), x);
            if (line[g].advances)
                advancing = std::min(advancing.value_or(x), x);
        }
        c.anchor = advancing.value_or(any.value_or(0));
    }
    return clusters;
}

// The glyphs moved with their clusters (taken as they show), one run for each stretch in one font;
// y from the baseline.
std::vector<QGlyphRun> MovedGlyphs(const std::vector<Cluster>& clusters, std::span<const std::size_t> shown,
                                   const LineGlyphs& line, double baseline)
{
    std::vector<QGlyphRun> moved;
    QList<quint32> indexes;
    QList<QPointF> places;
    int runOfGlyphs = -1;
    auto flush = [&] {
        if (indexes.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(line.runs[runOfGlyphs].rawFont());
        run.setRightToLeft(line.runs[runOfGlyphs].isRightToLeft());
        run.setGlyphIndexes(indexes);
        run.setPositions(places);
        moved.push_back(run);
        indexes.clear();
        places.clear();
    };
    for (std::size_t k : shown) {
        const Cluster& c = clusters[k];
        if (c.glyphs.empty())
            continue;
        const double shift = c.left - c.anchor;
        for (int g : c.glyphs) {
            const LineGlyphs::Glyph& glyph = line[g];
            if (runOfGlyphs >= 0 && glyph.run != runOfGlyphs &&
                !(line.runs[glyph.run].rawFont() == line.runs[runOfGlyphs].rawFont()))
                flush();
            runOfGlyphs = glyph.run;
            indexes.append(glyph.index);
            places.append(QPointF(glyph.position.x() + shift, glyph.position.y() - baseline));
        }
    }
    flush();
    return moved;
}

} // namespace

bool Canvas::NeedsShaping(QStringView text)
{
    if (text.size() > kMaxShapedCharacters)
        return false;
    for (const QChar c : text) {
        if (c.unicode() < 0x0590)
            continue;
        const std::optional<QFontDatabase::WritingSystem> system = ShapedWritingSystem(c.script());
        if (system && Installed(*system))
            return true;
    }
    return false;
}

ShapedText Canvas::Shape(QStringView text, bool rightToLeft, std::span<const int> advances) const
{
    ShapedText shaped;
    const FontFace& face = CurrentFace();
    QFont font(face.Family());
    font.setPixelSize(std::max(1, face.Metrics().emHeight));
    font.setBold(state_.font.style & fsBold);
    font.setItalic(state_.font.style & fsItalic);
    font.setHintingPreference(QFont::PreferNoHinting);
    const QString string = text.left(kMaxShapedCharacters).toString();
    QTextLayout layout(string, font);
    QTextOption option;
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    shaped.positions.assign(static_cast<std::size_t>(string.size()), 0);
    if (!line.isValid() || string.isEmpty())
        return shaped;
    LineGlyphs glyphs(line.glyphRuns());
    std::vector<Cluster> clusters = FindClusters(layout, string.size(), glyphs);

    // The clusters as they show, from the left; each is as wide as the layout advances it to the next.
    auto anchor = [](const Cluster& c) { return c.anchor; };
    std::vector<std::size_t> shown(clusters.size());
    for (std::size_t k = 0; k < shown.size(); ++k)
        shown[k] = k;
    std::stable_sort(shown.begin(), shown.end(),
                     [&](std::size_t a, std::size_t b) { return anchor(clusters[a]) < anchor(clusters[b]); });
    for (std::size_t v = 0; v < shown.size(); ++v) {
        const double next = v + 1 < shown.size() ? anchor(clusters[shown[v + 1]]) : line.horizontalAdvance();
        clusters[shown[v]].width = std::max(0.0, next - anchor(clusters[shown[v]]));
    }
    // Without advances, the layout's widths with character extra and justification.
    std::vector<int> spacing;
    if (advances.empty()) {
        spacing.assign(static_cast<std::size_t>(string.size()), 0);
        ApplyJustification(string, spacing);
        for (std::size_t i = 0; i < spacing.size(); ++i)
            if (!ContinuesCharacter(string, i))
                spacing[i] += state_.characterExtra;
    }
    double along = 0;
    for (std::size_t k : shown) {
        Cluster& c = clusters[k];
        double given = 0;
        bool allGiven = !advances.empty();
        for (qsizetype i = c.first; i < c.end; ++i) {
            const auto at = static_cast<std::size_t>(i);
            if (advances.empty())
                given += spacing[at];
            else if (at < advances.size())
                given += advances[at];
            else
                allGiven = false;
        }
        c.left = along;
        along += allGiven ? given : c.width + (advances.empty() ? given : 0);
        for (qsizetype i = c.first; i < c.end; ++i)
            shaped.positions[static_cast<std::size_t>(i)] = ClampedPixel(c.left);
    }
    shaped.width = ClampedPixel(along);
    shaped.glyphRuns = MovedGlyphs(clusters, shown, glyphs, line.ascent());
    return shaped;
}

void Canvas::ShapedTextOut(int x, int y, unsigned options, const std::optional<TRect>& rect, QStringView text,
                           std::span<const int> advances)
{
    TextRun run = StartRun(x, y, options, rect);
    run.text = text.left(kMaxShapedCharacters).toString();
    run.bytes = EncodeFontText(run.text, state_.font.charset, state_.font.name);
    ShapedText shaped = Shape(run.text, options & kEtoRtlReading, advances);
    run.positions = std::move(shaped.positions);
    run.width = shaped.width;
    run.glyphRuns = std::move(shaped.glyphRuns);
    FinishRun(run);
    DoText(run);
}
