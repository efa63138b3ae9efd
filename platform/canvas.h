#pragma once
// The surface report objects draw on, with the semantics the stored layouts were made for:
// rectangles and lines leave out their right and bottom edge (their end point), pens dash only at
// width 1 and wider pens draw solid, the background (opaque or transparent) fills dash gaps and text
// cells, clip regions are sets of device pixels, and text is placed by the top-left corner of its
// cell with integer advances. Coordinates are device pixels of the surface.
//
// Curves, polygon sets and paths (ellipses, arcs, chords, pies, round rectangles, Béziers, outlines
// with holes) are shapes: each keeps what it was asked for and the outline that draws it, filled by
// the fill mode (alternate or winding) and stroked with the pen's end caps and joins.
//
// Canvas holds the drawing state and does all measuring; PainterCanvas paints over a QPainter,
// RecordingCanvas (recording_canvas.h) keeps the calls.
#include "platform/font.h"
#include "platform/geometry.h"
#include "platform/text_metrics.h"

#include <QGlyphRun>
#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QBrush;
class QPainter;

// The Qt rectangle of the same pixels.
inline QRect ToQRect(const TRect& r) { return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)); }

enum PenStyle : int {
    psSolid = 0,
    psDash = 1,       // 18 on, 6 off
    psDot = 2,        // 3 on, 3 off
    psDashDot = 3,    // 9 on, 6 off, 3 on, 6 off
    psDashDotDot = 4, // 9 on, 3 off, 3 on, 3 off, 3 on, 3 off
    psClear = 5,      // draws nothing
    psInsideFrame = 6 // solid; a Rectangle keeps the whole width inside its bounds
};

// How a pen's pixels combine with what is there.
enum PenMode : int {
    pmCopy = 4, // the pen's colour
    pmXor = 14, // the pen's colour exclusive-or the pixel: drawn twice, the pixels come back
};

// The ends of open lines and the corners between segments of pens wider than one pixel.
enum PenEndCap : int { pecRound = 0, pecSquare = 1, pecFlat = 2 };
enum PenJoin : int { pjRound = 0, pjBevel = 1, pjMiter = 2 };

struct Pen {
    TColor color = clBlack;
    int width = 1; // pixels; 0 draws like 1; above 1 the style draws solid
    int style = psSolid; // PenStyle; other values draw solid
    int mode = pmCopy;   // PenMode; other values copy
    int endCap = pecRound; // PenEndCap
    int join = pjRound;    // PenJoin
    // A miter join longer than this many pen widths (from its inner to its outer corner) is bevelled.
    double miterLimit = 10;

    bool operator==(const Pen&) const = default;
};

// Which points a closed outline holds (polygons, polygon sets, shapes and paths).
enum FillMode : int {
    fmAlternate = 1, // those a ray from the point crosses the outline an odd number of times to reach
    fmWinding = 2,   // those the outline winds around (each figure adds its turns)
};

enum BrushStyle : int {
    bsSolid = 0,
    bsClear = 1,
};

struct Brush {
    TColor color = clWhite;
    int style = bsSolid; // BrushStyle
    // Non-null: a pattern brush, the image tiled from the surface's origin (the colour is then only
    // the background colour).
    QImage bitmap{};

    bool operator==(const Brush&) const = default;
};

enum BackgroundMode : int {
    bkTransparent = 1,
    bkOpaque = 2,
};

// ExtTextOut options.
constexpr unsigned kEtoOpaque = 0x2;      // fill the rectangle with the background colour first
constexpr unsigned kEtoClipped = 0x4;     // clip the text to the rectangle
constexpr unsigned kEtoRtlReading = 0x80; // right-to-left reading order (kept; ShapedTextOut lays text out by it)

// MeasureText flags.
constexpr unsigned kDtWordBreak = 0x10;  // wrap at spaces within the rectangle's width
constexpr unsigned kDtSingleLine = 0x20; // carriage returns and line feeds do not break lines
constexpr unsigned kDtNoPrefix = 0x800;  // "&" is a plain character

// A shape that the pen outlines and, when it is closed, the brush fills: the operation that drew it,
// its arguments in pixels, and the outline drawn, whose fill rule is the fill mode of the call.
struct CanvasShape {
    enum class Kind { Polyline, PolyBezier, PolyPolygon, Ellipse, Arc, ArcTo, AngleArc, Chord, Pie, RoundRect, Path };

    Kind kind = Kind::Path;
    bool filled = false;  // the brush fills the inside
    bool stroked = true;  // the pen draws the outline
    TRect box;            // Ellipse, Arc, ArcTo, Chord, Pie, RoundRect; AngleArc: the circle's box
    // Polyline, PolyBezier: the points; Arc, ArcTo, Chord, Pie: the start and end radial points;
    // AngleArc: the centre.
    std::vector<QPoint> points;
    std::vector<std::vector<QPoint>> polygons; // PolyPolygon
    QSize corner;                              // RoundRect: the width and height of the corner ellipse
    QPainterPath outline;                      // pixels, as drawn
};

// Appends to path the arc of the ellipse in box (its centre and radii, no pixel rules) from the ray
// through start to the ray through end, counter-clockwise on the screen unless clockwise; both rays
// alike give the whole ellipse. With connect a line joins the path's current point to the arc;
// otherwise the arc starts a figure. Returns the arc's end point.
QPointF AppendArc(QPainterPath& path, const QRectF& box, QPointF start, QPointF end, bool clockwise, bool connect);

enum class CanvasKind {
    Raster,   // an image or a window
    Printer,  // a printer page
    Metafile, // a recording: everything drawn is kept, nothing is culled
};

// One text output as the canvas laid it out.
struct TextRun {
    QPoint origin;          // the reference point: top-left corner of the text cell before rotation
    std::string bytes;      // the text as given, in the code page of the font's character set
    QString text;           // the same decoded
    Font font;              // as selected, with its height resolved to pixels on this canvas
    QString family;         // the family whose glyphs draw it
    FontMetrics metrics;
    std::vector<int> positions; // start of each character along the baseline, from origin
    int width = 0;              // advance of the whole text
    unsigned options = 0;       // kEto flags
    std::optional<TRect> rect;  // the rectangle of kEtoClipped or kEtoOpaque
    TRect bounds;               // the cell the text covers (rotated), cut to rect when clipped
    std::shared_ptr<const FontFace> face;
    // Shaped text (ShapedTextOut): the glyphs that draw it in place of one glyph a character, from
    // the left, placed from the origin with y 0 at the baseline; their fonts may be fallbacks for
    // characters the face lacks. text is then in logical order and positions are those of the
    // characters' clusters.
    std::vector<QGlyphRun> glyphRuns;
};

// Text laid out by the platform's shaping: see Canvas::ShapedTextOut.
struct ShapedText {
    std::vector<QGlyphRun> glyphRuns; // as in TextRun
    std::vector<int> positions;       // of each character in logical order: the left of its cluster
    int width = 0;
};

class Canvas {
public:
    virtual ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    CanvasKind Kind() const { return kind_; }
    int DpiX() const { return dpiX_; }
    int DpiY() const { return dpiY_; }
    // The metrics it was given, or else the current backend at the time of each measure.
    const TextMetrics& Metrics() const { return metrics_ ? *metrics_ : CurrentTextMetrics(); }

    // Drawing state.
    const Pen& GetPen() const { return state_.pen; }
    void SetPen(const Pen& pen) { state_.pen = pen; }
    const Brush& GetBrush() const { return state_.brush; }
    // A solid brush makes the background opaque in the brush's colour, a clear one transparent: the
    // background of dash gaps and text cells follows the brush until SetBackgroundMode says otherwise.
    void SetBrush(const Brush& brush);
    // A colour makes a clear brush solid again; a pattern stays.
    void SetBrushColor(TColor color);
    void SetBrushStyle(int style);
    BackgroundMode GetBackgroundMode() const { return state_.backgroundMode; }
    void SetBackgroundMode(BackgroundMode mode) { state_.backgroundMode = mode; }
    TColor GetBackgroundColor() const { return state_.backgroundColor; }
    void SetBackgroundColor(TColor color) { state_.backgroundColor = color; }
    const Font& GetFont() const { return state_.font; }
    void SetFont(const Font& font);
    // How polygons, polygon sets, shapes and paths are filled.
    FillMode GetFillMode() const { return state_.fillMode; }
    void SetFillMode(FillMode mode) { state_.fillMode = mode == fmWinding ? fmWinding : fmAlternate; }
    // The way Arc, ArcTo, Chord and Pie go from their start to their end ray.
    bool ArcsClockwise() const { return state_.arcsClockwise; }
    void SetArcsClockwise(bool clockwise) { state_.arcsClockwise = clockwise; }
    // Pixels added after every character of every text output and measure (limited to ±32767;
    // widths saturate at the 32-bit limits, so spacing read from a damaged file cannot overflow).
    int GetTextCharacterExtra() const { return state_.characterExtra; }
    void SetTextCharacterExtra(int extra);
    // Spreads extra pixels over the next text outputs' breakCount break characters (spaces and
    // no-break spaces): each gets extra / breakCount, the first (extra mod breakCount) one more.
    // SetTextJustification(0, 0) ends it.
    void SetTextJustification(int extra, int breakCount);

    // Clipping. Without a clip region the whole surface is drawn on.
    bool HasClipRegion() const { return state_.clip.has_value(); }
    QRegion GetClipRegion() const { return state_.clip.value_or(QRegion()); }
    void SetClipRegion(const QRegion& region);
    void ResetClipRegion();
    void IntersectClipRect(const TRect& rect);
    void ExcludeClipRect(const TRect& rect);
    // True when some pixel of rect can be drawn on (inside the clip region and the surface).
    bool RectVisible(const TRect& rect) const;

    // Saves the whole drawing state (pen, brush, font, background, spacing, fill mode, arc
    // direction, clip, pen position);
    // Restore brings back the last one saved.
    void Save();
    void Restore();

    // Lines: from the pen position to (x, y), without the end point.
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    QPoint PenPos() const { return state_.penPos; }
    // Outline with the pen, inside with the brush; right and bottom exclusive. With psClear the
    // inside shrinks by one pixel on the right and bottom.
    void Rectangle(const TRect& rect);
    void Rectangle(int left, int top, int right, int bottom) { Rectangle(TRect{left, top, right, bottom}); }
    // The rectangle with the brush; the pen is not used.
    void FillRect(const TRect& rect);
    // A one-pixel border just inside the rectangle, in the brush.
    void FrameRect(const TRect& rect);
    // Filled with the brush by the fill mode, outlined with the pen, closed.
    void Polygon(std::span<const QPoint> points);

    // Shapes. Boxes, like rectangles, leave out their right and bottom edge; curves pass through
    // the centres of the pixels they touch.
    // Joined lines through the points, open.
    void Polyline(std::span<const QPoint> points);
    // Cubic Béziers: the first point, then two control points and an end point for each curve
    // (points past the last whole curve are not drawn).
    void PolyBezier(std::span<const QPoint> points);
    // The same from the pen position, which moves to the last end point.
    void PolyBezierTo(std::span<const QPoint> points);
    // Polygons filled as one shape, so that the fill mode can make holes; each outlined, closed.
    void PolyPolygon(std::span<const std::vector<QPoint>> polygons);
    void Ellipse(const TRect& box);
    // The part of the box's ellipse from the ray through start to the ray through end, in the arc
    // direction; both rays alike give the whole ellipse.
    void Arc(const TRect& box, QPoint start, QPoint end);
    // The arc with a line to its start from the pen position, which moves to the arc's end.
    void ArcTo(const TRect& box, QPoint start, QPoint end);
    // A line from the pen position to the circle's point at startDegrees, then the circle's arc over
    // sweepDegrees (counter-clockwise when positive, whatever the arc direction); the pen position
    // moves to its end.
    void AngleArc(QPoint centre, int radius, double startDegrees, double sweepDegrees);
    // The arc closed by the line between its ends, filled.
    void Chord(const TRect& box, QPoint start, QPoint end);
    // The arc closed by the two radii from its ends to the centre, filled.
    void Pie(const TRect& box, QPoint start, QPoint end);
    // A rectangle whose corners are quarters of a cornerWidth × cornerHeight ellipse.
    void RoundRect(const TRect& box, int cornerWidth, int cornerHeight);
    // Any outline, in pixels with fractions: filled by the fill mode (open figures closed), stroked,
    // or both.
    void FillPath(const QPainterPath& path);
    void StrokePath(const QPainterPath& path);
    void StrokeAndFillPath(const QPainterPath& path);
    // The image scaled into rect (nearest pixel); Draw at its own size.
    void StretchDraw(const TRect& rect, const QImage& image);
    void Draw(int x, int y, const QImage& image);

    // Text at the top-left reference point (x, y), in the font's colour; an opaque background fills
    // the text cell. TextOut moves the pen position to the end of the text.
    void TextOut(int x, int y, std::string_view text);
    // Clipped to rect; a brush other than clear fills rect with the background colour first.
    void TextRect(const TRect& rect, int x, int y, std::string_view text);
    // The general output: options kEto*, rect for clipping or filling, and optionally the advance
    // of each character (missing entries take the font's; character extra and justification are
    // then not applied).
    void ExtTextOut(int x, int y, unsigned options, const std::optional<TRect>& rect, std::string_view text,
                    std::span<const int> advances = {});

    // Text in a script whose letters take their form from their neighbours (joining, ligatures,
    // marks and vowels placed around their letter), in logical order: Qt's text layout shapes it
    // and orders it as it shows, right to left first with kEtoRtlReading. Each cluster (the
    // characters one glyph or group of glyphs draws) stands after the clusters left of it, as wide as
    // the advances of its characters, or as the layout makes it (with character extra and
    // justification) when advances are missing.
    void ShapedTextOut(int x, int y, unsigned options, const std::optional<TRect>& rect, QStringView text,
                       std::span<const int> advances = {});
    // The same layout, drawing nothing (its width measures the text).
    ShapedText Shape(QStringView text, bool rightToLeft, std::span<const int> advances = {}) const;
    // Whether text needs ShapedTextOut: it holds a character of a script whose letters change form
    // and that an installed font writes, and it is no longer than a line of any page shows (longer
    // text draws a glyph a character).
    static bool NeedsShaping(QStringView text);

    // Measuring in the current font, character extra and justification included.
    int TextWidth(std::string_view text) const;
    int TextHeight(std::string_view text) const; // the cell height
    QSize TextExtent(std::string_view text) const;
    const FontMetrics& GetTextMetrics() const;
    // The rectangle that holds text laid out in rect's width: its right edge at the widest line, its
    // bottom after the last line (lines one cell high). Lines break at carriage returns and line
    // feeds unless kDtSingleLine; with kDtWordBreak also at spaces where a word would pass the right
    // edge (a word wider than the rectangle keeps its own line and widens the result). Without
    // kDtNoPrefix, "&" marks the next character and "&&" is one "&". Empty text gives an empty
    // rectangle at rect's top-left corner.
    TRect MeasureText(std::string_view text, const TRect& rect, unsigned flags) const;

    // Code-page bytes as the current font reads them: a symbol face by its table, other faces by
    // their character set.
    QString Decode(std::string_view text) const;
    // The face of the current font.
    const FontFace& CurrentFace() const;

protected:
    Canvas(CanvasKind kind, int dpiX, int dpiY, const TextMetrics* metrics);

    // What the surface can show at all; nullopt when it has no bounds (a recording).
    virtual std::optional<QRegion> SurfaceArea() const = 0;
    // The primitives, with the state at the time of the call.
    virtual void DoLine(QPoint from, QPoint to) = 0;
    virtual void DoRectangle(const TRect& rect) = 0;
    virtual void DoFillRect(const TRect& rect) = 0;
    virtual void DoFrameRect(const TRect& rect) = 0;
    virtual void DoPolygon(std::span<const QPoint> points) = 0;
    virtual void DoShape(const CanvasShape& shape) = 0;
    virtual void DoImage(const TRect& rect, const QImage& image) = 0;
    virtual void DoText(const TextRun& run) = 0;
    // Called after the clip region changed.
    virtual void ClipChanged() {}

    // The pen width that is drawn: 0 counts as 1.
    static int EffectiveWidth(const Pen& pen) { return pen.width < 1 ? 1 : pen.width; }

private:
    struct State {
        Pen pen;
        Brush brush;
        Font font;
        BackgroundMode backgroundMode = bkOpaque;
        TColor backgroundColor = clWhite;
        int characterExtra = 0;
        int justificationExtra = 0;
        int justificationBreaks = 0;
        FillMode fillMode = fmAlternate;
        bool arcsClockwise = false;
        std::optional<QRegion> clip;
        QPoint penPos;
    };

    // The shape with its outline's fill rule set, if it has anything to draw.
    void Draw(CanvasShape shape);
    void DrawArc(CanvasShape::Kind kind, const TRect& box, QPoint start, QPoint end);

    TextRun LayoutText(int x, int y, unsigned options, const std::optional<TRect>& rect, std::string_view text,
                       std::span<const int> advances) const;
    // A run's font, face and options, before its glyphs are placed; and its bounds after.
    TextRun StartRun(int x, int y, unsigned options, const std::optional<TRect>& rect) const;
    static void FinishRun(TextRun& run);
    void ApplyJustification(QStringView text, std::vector<int>& advances) const;
    int MeasureDecoded(QStringView text) const;

    CanvasKind kind_;
    int dpiX_;
    int dpiY_;
    const TextMetrics* metrics_;
    State state_;
    std::vector<State> saved_;
    mutable std::shared_ptr<const FontFace> face_;
    mutable const TextMetrics* faceMetrics_ = nullptr; // the backend face_ came from
};

// Paints over a QPainter that draws in device pixels (an image, a widget, a printer page). The
// painter must outlive the canvas; the canvas turns antialiasing off for shapes and keeps smooth
// text. Its clip region starts as the painter's own clip; the device and the painter's system clip
// (a widget's exposed area) bound what RectVisible reports. The resolution is the device's.
class PainterCanvas final : public Canvas {
public:
    explicit PainterCanvas(QPainter& painter, CanvasKind kind = CanvasKind::Raster, const TextMetrics* metrics = nullptr);
    ~PainterCanvas() override;

    // The painter, with the canvas's clip on it.
    QPainter& Painter();

    // What the points of an outline are: pixels (of the shapes), or positions between them (of paths).
    enum class Placement { Pixels, Positions };

protected:
    std::optional<QRegion> SurfaceArea() const override;
    void DoLine(QPoint from, QPoint to) override;
    void DoRectangle(const TRect& rect) override;
    void DoFillRect(const TRect& rect) override;
    void DoFrameRect(const TRect& rect) override;
    void DoPolygon(std::span<const QPoint> points) override;
    void DoShape(const CanvasShape& shape) override;
    void DoImage(const TRect& rect, const QImage& image) override;
    void DoText(const TextRun& run) override;
    void ClipChanged() override;

private:
    // Fills the outline with the brush and strokes it with the pen, as far as it can show.
    void PaintOutline(const QPainterPath& outline, bool filled, bool stroked, Placement placement);
    void FillOutline(const QPainterPath& outline, const QBrush& brush, Placement placement);
    void ThinOutline(const QList<QPolygonF>& figures, const QRectF& bound, Placement placement);
    void WideOutline(const QList<QPolygonF>& figures, const QRectF& bound, Placement placement);
    void FillWithBrush(const QRect& rect);
    void StrokeLine(QPoint from, QPoint to, int& dashPhase);
    void ThinLine(QPoint from, QPoint to, int& dashPhase);
    void WideLine(QPoint from, QPoint to, int width);
    // The box of what can be painted: the surface within the clip region's box.
    QRect VisibleBounds() const;
    // Puts the canvas's clip on the painter.
    void ApplyCanvasClip();
    // Puts it back after a text's clip.
    void UseCanvasClip();

    QPainter& painter_;
    QRegion surface_;
    // The rectangle of the clipped text whose clip the painter holds in place of the canvas's own.
    std::optional<TRect> textClip_;
};
