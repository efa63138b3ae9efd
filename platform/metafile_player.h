#pragma once
// The device context that metafile records act on, played onto a Canvas. The record readers
// (metafile_emf.cpp, metafile_wmf.cpp) turn each record into one call here, in logical units; this
// class keeps the state GDI keeps (mapping and world transform, selected objects, colours,
// alignment, fill mode, clipping, the path being built, the saved states), maps logical units to
// the canvas's pixels and draws with the canvas's operations. Where the transform keeps the axes a
// shape is drawn by the canvas's own primitive of that shape; a turned or sheared one is drawn as
// its transformed outline. Between the records that begin and end a path, shapes go into the path
// instead of onto the canvas. Shapes and paths are in metafile_player_shapes.cpp, text and bitmaps
// in metafile_player_text.cpp.
#include "platform/canvas.h"

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QTransform>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace metafile {

// GDI's constants as the records store them.
enum MapMode : int {
    MM_TEXT = 1,
    MM_LOMETRIC = 2,
    MM_HIMETRIC = 3,
    MM_LOENGLISH = 4,
    MM_HIENGLISH = 5,
    MM_TWIPS = 6,
    MM_ISOTROPIC = 7,
    MM_ANISOTROPIC = 8,
};
enum TextAlign : unsigned {
    TA_UPDATECP = 1,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_HORIZONTAL = 6, // the mask of the horizontal bits
    TA_BOTTOM = 8,
    TA_BASELINE = 24,
    TA_VERTICAL = 24, // the mask of the vertical bits
};
enum RegionMode : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
constexpr unsigned kEtoGlyphIndex = 0x10;
constexpr unsigned kEtoPdy = 0x2000;
constexpr std::uint32_t kRopSrcCopy = 0x00CC0020;
constexpr std::uint32_t kRopPatCopy = 0x00F00021;
constexpr std::uint32_t kRopBlackness = 0x00000042;
constexpr std::uint32_t kRopWhiteness = 0x00FF0062;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOP = 11;
enum PolyFillMode : int { ALTERNATE = 1, WINDING = 2 };
enum ArcDirection : int { AD_COUNTERCLOCKWISE = 1, AD_CLOCKWISE = 2 };
enum WorldTransformMode : int { MWT_IDENTITY = 1, MWT_LEFTMULTIPLY = 2, MWT_RIGHTMULTIPLY = 3, MWT_SET = 4 };
// Point kinds of a poly-draw record.
enum PointKind : std::uint8_t { PT_CLOSEFIGURE = 1, PT_LINETO = 2, PT_BEZIERTO = 4, PT_MOVETO = 6 };

// The objects records create, in logical units.
enum PenStyleKind : int { PS_INSIDEFRAME = 6, PS_USERSTYLE = 7, PS_ALTERNATE = 8 };
struct LogicalPen {
    int style = 0;         // PS_* low four bits
    int width = 0;         // logical units; 0 is one pixel
    bool cosmetic = false; // one pixel whatever the mapping
    // Made by ExtCreatePen as a geometric pen: only such a pen dashes when it is wide (one of
    // CreatePen draws its dashed styles solid beyond a pixel).
    bool geometric = false;
    TColor color = clBlack;
    int endCap = pecRound; // from the PS_ENDCAP_* bits
    int join = pjRound;    // from the PS_JOIN_* bits
    // PS_USERSTYLE: dash and gap lengths in turn, logical units for a geometric pen, pixels for a
    // cosmetic one.
    std::vector<double> userStyle{};
};
// The most entries a user style may have, as GDI allows.
constexpr std::size_t kMaxUserStyleEntries = 16;
// The PS_ENDCAP_* and PS_JOIN_* bits of a pen's style as the canvas's caps and joins.
int PenEndCapOf(std::uint32_t style);
int PenJoinOf(std::uint32_t style);
struct LogicalBrush {
    int style = 0; // BS_SOLID 0, BS_NULL 1, BS_HATCHED 2, patterns 3 and 5
    TColor color = clWhite;
    int hatch = 0;
    QImage pattern; // pattern brushes
};
struct LogicalFont {
    Font font; // height in logical units, colour unused
};
// Objects that take a slot but change nothing when selected (palettes, old-style pattern brushes).
struct InertObject {};
// A region in logical units: a Windows metafile's region object, or the region an enhanced
// metafile's fill, frame, paint or invert record carries. Each rectangle excludes its right and
// bottom edge as QRect's width and height count them.
struct LogicalRegion {
    std::vector<QRect> rects;
};
using GdiObject = std::variant<std::monostate, LogicalPen, LogicalBrush, LogicalFont, LogicalRegion, InertObject>;

// A device-independent bitmap of a record, decoded (top row first) with the orientation it was
// stored in: source rectangles of DIB records count rows from the bottom of a bottom-up DIB.
struct DibImage {
    QImage image;
    bool bottomUp = true;

    // header: BITMAPINFO with its colour table; pixels: the rows.
    static DibImage Decode(std::span<const std::uint8_t> header, std::span<const std::uint8_t> pixels);
    // The same with the alpha of 32-bit pixels kept, premultiplied as they are stored; other
    // bitmaps decode opaque.
    static DibImage DecodeWithAlpha(std::span<const std::uint8_t> header, std::span<const std::uint8_t> pixels);
    // A source rectangle in DIB coordinates, in the decoded image's rows.
    QRectF Source(double x, double y, double width, double height) const;
};

// A corner of a gradient: a point in logical units and its colour.
struct GradientVertex {
    QPointF point;
    TColor color = clBlack;
};

// Where the records' reference device lands on the canvas: device = scale × reference + offset.
struct DeviceMapping {
    QRect destination; // the canvas pixels the metafile is drawn into
    double scaleX = 1;
    double scaleY = 1;
    double offsetX = 0;
    double offsetY = 0;
    double referencePixelsPerMillimetreX = 96 / 25.4; // fixed mapping modes of enhanced metafiles
    double referencePixelsPerMillimetreY = 96 / 25.4;
};

class Player {
public:
    // The canvas's state is saved here and given back by the destructor.
    Player(Canvas& canvas, const DeviceMapping& mapping);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Device-context state.
    void SaveDC();
    void RestoreDC(int which); // below 0 relative to the last saved, above 0 an absolute level
    void SetMapMode(int mode);
    void SetWindowOrg(double x, double y);
    void SetWindowExt(double x, double y);
    void SetViewportOrg(double x, double y);
    void SetViewportExt(double x, double y);
    void OffsetWindowOrg(double dx, double dy);
    void OffsetViewportOrg(double dx, double dy);
    void ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom);
    void ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom);
    void SetTextColor(TColor color) { dc_.textColor = color; }
    void SetBkColor(TColor color) { dc_.bkColor = color; }
    void SetBkMode(int mode);
    void SetTextAlign(unsigned align) { dc_.textAlign = align; }
    void SetRop2(int mode) { dc_.rop2 = mode; }
    void SetTextCharacterExtra(int extra) { dc_.characterExtra = extra; }
    void SetTextJustification(int extra, int count);
    void SetPolyFillMode(int mode);
    void SetArcDirection(int direction);
    void SetMiterLimit(double limit);
    // The world transform, logical units to page units, before the window and viewport.
    void SetWorldTransform(const QTransform& transform);
    void ModifyWorldTransform(const QTransform& transform, int mode);
    // From here on mapping-mode and viewport records are ignored: a Windows metafile's window maps
    // onto the rectangle it is drawn into, whatever its records say about the viewport.
    void KeepViewport() { viewportKept_ = true; }

    // The object table: Windows metafiles put each new object in the first free slot, enhanced
    // metafiles name the slot. Slots beyond the table's size are ignored.
    void ResizeObjectTable(std::size_t size);
    void CreateObject(std::size_t slot, GdiObject object);
    void CreateObjectInFreeSlot(GdiObject object);
    void SelectObject(std::size_t slot);
    void SelectStockObject(std::uint32_t index);
    void DeleteObject(std::size_t slot);

    // Clipping, in logical units; regions in reference device units.
    void IntersectClipRect(double left, double top, double right, double bottom);
    void ExcludeClipRect(double left, double top, double right, double bottom);
    void OffsetClipRegion(double dx, double dy);
    // nullopt with RGN_COPY: back to no clip of the metafile's own.
    void SelectClipRegion(const std::optional<QRegion>& deviceRegion, int mode);
    void SelectClipRegionObject(std::size_t slot);
    // Rectangles as one region (at most kMaxRegionRects of them are taken).
    static QRegion RegionFromRects(std::span<const QRect> rects);
    static constexpr std::size_t kMaxRegionRects = 16384;

    // Paths: between BeginPath and EndPath the shapes below, and lines from the current position,
    // go into the path in canvas pixels instead of being drawn. Filling, stroking and clipping use
    // the path and end it; an unfinished path draws nothing.
    void BeginPath();
    void EndPath();
    void AbortPath();
    void CloseFigure();
    void FillPath();
    void StrokePath();
    void StrokeAndFillPath();
    // Curves become lines; widening makes the path the outline of its stroke with the pen.
    void FlattenPath();
    void WidenPath();
    void SelectClipPath(int mode);
    // The most points a path holds: one that grows beyond it is dropped.
    static constexpr qsizetype kMaxPathElements = 1 << 20;
    // Images the player paints itself (gradients, turned bitmaps) have at most this many pixels; a
    // larger area is painted coarser and stretched.
    static constexpr double kMaxDrawnPixels = 1 << 21;

    // Drawing, in logical units.
    void MoveTo(QPointF point);
    void LineTo(QPointF point);
    void Polyline(std::span<const QPointF> points, bool fromCurrentPosition);
    void Polygon(std::span<const QPointF> points);
    void PolyPolygon(std::span<const std::vector<QPointF>> polygons);
    void PolyBezier(std::span<const QPointF> points, bool fromCurrentPosition);
    // Points with a PointKind each: moves, lines and Bézier triples, a figure closed where the kind
    // carries PT_CLOSEFIGURE; from the current position, which moves to the last point.
    void PolyDraw(std::span<const QPointF> points, std::span<const std::uint8_t> kinds);
    void Rectangle(const QRectF& box);
    void RoundRect(const QRectF& box, double cornerWidth, double cornerHeight);
    void Ellipse(const QRectF& box);
    enum class ArcKind { Arc, ArcTo, Chord, Pie };
    void Arc(ArcKind kind, const QRectF& box, QPointF start, QPointF end);
    // Degrees counter-clockwise from the x axis, in logical space.
    void AngleArc(QPointF centre, double radius, double startDegrees, double sweepDegrees);
    // Triangles shaded between their corners' colours; rectangles from the colour of their first
    // corner to that of their second, across (or down when vertical).
    void GradientTriangles(std::span<const std::array<GradientVertex, 3>> triangles);
    void GradientRectangles(std::span<const std::array<GradientVertex, 2>> rectangles, bool vertical);
    // Text bytes in the font's code page, or Unicode text turned into them; advances (logical) are
    // optional. rect is in logical units, used with kEtoOpaque and kEtoClipped.
    void Text(QPointF reference, unsigned options, const std::optional<QRectF>& rect, const std::string& bytes,
              std::span<const int> advances);
    void UnicodeText(QPointF reference, unsigned options, const std::optional<QRectF>& rect, const QString& text,
                     std::span<const int> advances);
    // An image into a logical rectangle (its width or height negative mirrors it); source in image
    // pixels, cut to the image.
    void Bitmap(const QRectF& destination, const QImage& image, const QRectF& source, std::uint32_t rop);
    // The image blended over what is there: its own alpha (premultiplied) when it has one, then
    // constantAlpha (0 to 255) over all of it.
    void AlphaBlend(const QRectF& destination, QImage image, const QRectF& source, int constantAlpha);
    // A raster operation without source over a logical rectangle: the brush, black or white.
    void PatternBlt(const QRectF& destination, std::uint32_t rop);
    // An image onto the parallelogram whose top-left, top-right and bottom-left corners are given
    // in logical units (the fourth follows).
    void ParallelogramBitmap(const std::array<QPointF, 3>& corners, const QImage& image);

    // One pixel of the reference device at a logical point, in its own colour.
    void SetPixel(QPointF point, TColor color);
    // Regions in logical units: filled with a brush (PaintRegion: the selected one), framed inside
    // their edge by a brush width × height logical units wide, or their pixels inverted.
    void FillRegion(const LogicalRegion& region, const LogicalBrush& brush);
    void PaintRegion(const LogicalRegion& region) { FillRegion(region, dc_.brush); }
    void FrameRegion(const LogicalRegion& region, const LogicalBrush& brush, double width, double height);
    void InvertRegion(const LogicalRegion& region);
    // The region or brush an index names: a slot of the table, or with kStockObject a stock brush.
    const LogicalRegion* RegionObject(std::size_t slot) const;
    std::optional<LogicalBrush> BrushObject(std::uint32_t index) const;
    static constexpr std::uint32_t kStockObject = 0x80000000u;
    // Fills with the brush the pixels joined to a logical point that have the colour (surface) or
    // that do not have it (border, the colour then bounds the fill). Only a canvas whose pixels can
    // be read (an image) is filled; on others nothing is drawn. All fills of one playing together
    // look at no more than kMaxFloodPixels pixels (each also counts an eighth of the pixels it
    // could reach).
    void FloodFill(QPointF point, TColor color, bool surface);
    static constexpr std::int64_t kMaxFloodPixels = 1 << 24;
    // GDI's layout: right to left mirrors the picture's x axis (its text placed from the other
    // side); LAYOUT_BITMAPORIENTATIONPRESERVED keeps bitmaps the way they are stored.
    void SetLayout(std::uint32_t layout);
    static constexpr std::uint32_t kLayoutRtl = 1;
    static constexpr std::uint32_t kLayoutBitmapOrientationPreserved = 8;

private:
    // The path being built or finished, in canvas pixels.
    struct PathState {
        QPainterPath path;
        bool open = true;        // between BeginPath and EndPath
        bool figureOpen = false; // lines go on from the current position in the last figure
        bool dropped = false;    // grew beyond kMaxPathElements: draws nothing
    };
    struct DcState {
        int mapMode = MM_TEXT;
        QPointF windowOrg;
        QPointF windowExt{1, 1};
        QPointF viewportOrg;
        QPointF viewportExt{1, 1};
        LogicalPen pen;
        LogicalBrush brush;
        LogicalFont font;
        TColor textColor = clBlack;
        TColor bkColor = clWhite;
        int bkMode = bkOpaque;
        unsigned textAlign = 0;
        int rop2 = 13;
        int characterExtra = 0;
        int justificationExtra = 0;
        int justificationCount = 0;
        QPointF position;
        std::optional<QRegion> clip; // canvas pixels, the metafile's own
        QTransform world;
        int fillMode = ALTERNATE;
        std::uint32_t layout = 0;
        bool arcsClockwise = false;
        double miterLimit = 10;
        std::optional<PathState> path;
    };

    void UpdateTransform();
    // Whether logical axes stay canvas axes (no turn, no shear): then boxes stay boxes.
    bool AxisAligned() const { return toDevice_.type() <= QTransform::TxScale; }
    QPointF ToDevice(QPointF point) const;
    QPoint ToPixel(QPointF point) const;
    TRect ToPixelRect(const QRectF& box) const;
    std::vector<QPoint> ToPixels(std::span<const QPointF> points) const;
    QPainterPath ToDevicePath(const QPainterPath& logical) const;
    // The canvas pixels of a logical rectangle (a polygon when the transform turns it).
    QRegion LogicalRectRegion(const QRectF& box) const;
    QRegion ReferenceToDevice(const QRegion& region) const;
    void ApplyClip();
    void CombineClip(const QRegion& region, int mode);
    void ApplyDrawingState();
    bool DrawsNothing() const { return dc_.rop2 == R2_NOP; }
    // A shape: into the path when one is being built; else drawn by primitive where the transform
    // keeps the axes, or as its transformed outline.
    enum class Outline { Open, Closed };
    template <class Primitive>
    void Shape(const QPainterPath& logical, Outline outline, Primitive&& primitive);
    // A shape that goes on from the current position: lines, poly-lines and Béziers to, arcs to.
    template <class Primitive>
    void ShapeFromPosition(const QPainterPath& logical, QPointF end, Primitive&& primitive);
    void DrawDevicePath(const QPainterPath& path, bool filled, bool stroked);
    void AddToPath(const QPainterPath& device, bool fromPosition);
    bool ArcsClockwiseInLogicalSpace() const;
    // text is what the bytes hold in Unicode; text in a script that needs shaping draws shaped.
    void TextInCharset(QPointF reference, unsigned options, const std::optional<QRectF>& rect,
                       const std::string& bytes, const QString& text, std::span<const int> advances, int charset);
    // Right-to-left text (by its characters or the reading order asked for) reordered as Qt's
    // layout shows it, from the left, with the advances; brackets in right-to-left runs mirrored.
    static void VisualOrder(const QString& text, bool rtlReading, std::string& bytes, std::vector<int>& advances);
    // The glyph outlines of text in the canvas's font into the path, from the cell's top-left corner.
    void AddTextToPath(QPointF origin, int escapement, const std::string& bytes, std::span<const int> advances);
    std::optional<QRectF> DrawingBound(int margin) const;
    // Where what the player paints itself (clip paths, gradients, turned bitmaps) can show, whatever
    // the clip: the visible pixels, or without them the destination.
    QRectF ShowingBound() const;
    // Logical pen units to canvas pixels: along the x axis where the axes stay, else by area.
    double PenScale() const;
    int DevicePenWidth() const;
    // The dashes the player draws itself, in canvas pixels, on and off in turn: a user style, every
    // other pixel, or a dashed style of a wide geometric pen (the canvas dashes one-pixel pens
    // only). Empty when the canvas's own stroke serves.
    std::vector<double> PlayerDashes() const;
    // The pieces of the outline that the dashes cover, as open figures, where they can show.
    QPainterPath Dashed(const QPainterPath& device, std::span<const double> dashes) const;
    // Strokes the outline with the dashes and a solid pen; an opaque background fills a one-pixel
    // pen's gaps, as it does those of the canvas's dashes.
    void StrokeDashes(const QPainterPath& device, std::span<const double> dashes);
    // The most dash pieces one stroke draws.
    static constexpr std::size_t kMaxDashes = 1 << 16;
    // The box an inside-frame pen's shape is drawn in: shrunk by half the pen's width, so that the
    // stroke stays within box.
    QRectF InsideFrame(const QRectF& box) const;
    Pen DevicePen() const;
    void TurnedBitmap(const QRectF& destination, const QImage& image);
    // The image painted through imageToLogical and the transform (coarser where it is large).
    void TransformedBitmap(const QTransform& imageToLogical, const QImage& image);
    // The canvas pixels of a logical region, cut to where they can show.
    QRegion DeviceRegion(const LogicalRegion& region) const;
    void FillDeviceRegion(const QRegion& region, const LogicalBrush& brush);
    bool BuildingPath() const { return dc_.path && dc_.path->open; }
    // The finished path, which ends; nothing when there is none or it is not finished.
    std::optional<QPainterPath> TakePath();

    Canvas& canvas_;
    DeviceMapping mapping_;
    bool viewportKept_ = false;
    std::optional<QRegion> canvasClip_; // the canvas's own clip when playing started
    std::optional<QRect> visibleArea_;  // the pixels that can show at all, when the canvas knows them
    DcState dc_;
    std::vector<DcState> saved_;
    std::vector<GdiObject> objects_;
    QTransform page_;     // page units to canvas pixels: window, viewport and the device mapping
    QTransform toDevice_; // the world transform, then page_
    std::int64_t floodPixelsLeft_ = kMaxFloodPixels;
};

// The image with the pixels of one colour transparent.
QImage WithoutColor(const QImage& image, TColor key);
// The image shown where the mask (its pixel at maskOrigin over the image's first) is set or, with
// setShows false, where it is clear; transparent elsewhere. A mask pixel is set when it is light:
// the 1 bits of a monochrome mask, whose colour table makes them white.
QImage Masked(const QImage& image, const QImage& mask, QPoint maskOrigin, bool setShows = true);
// The pixels of source (image pixels, cut to the image) as an image of their own.
QImage SourcePart(const QImage& image, const QRectF& source);

// The placeable header and the metafile header of a Windows metafile. (libuemf's wmfheader_get
// measures the headers against the bytes after the placeable header and so turns down metafiles
// shorter than 62 bytes; these fixed fields are read here.)
struct WindowsHeaders {
    int left = 0, top = 0, right = 0, bottom = 0; // bounding box in the metafile's units
    int unitsPerInch = 0;
    std::uint16_t objects = 0;   // size of the object table
    std::size_t recordsStart = 0; // offset of the first record
};
std::optional<WindowsHeaders> ReadWindowsHeaders(std::span<const std::uint8_t> bytes);

// Records of each form, played in order; a record that is damaged within itself is passed over.
void PlayEnhanced(std::span<const std::uint8_t> bytes, Canvas& canvas, const TRect& rect);
void PlayWindows(std::span<const std::uint8_t> bytes, Canvas& canvas, const TRect& rect);

} // namespace metafile
