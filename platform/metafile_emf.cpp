// Enhanced metafile records to the player. Each record is first checked by libuemf's safety check
// (its sizes and offsets lie within the record) and then read through a bounded reader; a record
// that fails either is passed over.
#include "platform/image.h"
#include "platform/metafile_player.h"
#include "platform/metafile_reader.h"

extern "C" {
#include <uemf.h>
#include <uemf_safe.h>
}

#include <QString>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace metafile {

namespace {

// Drops the top byte, which in a COLORREF can mark a palette colour. Red stays lowest: 0x02FF8040
// becomes blue FF, green 80, red 40.
TColor ColorRef(std::uint32_t value)
{
    return static_cast<TColor>(value & 0xFFFFFFu);
}

// The corners are kept in the record's order, so a box with right < left comes out with a negative
// width. Like the other small readers here it reports no failure; the caller tests reader.Ok()
// once all fields are read.
QRectF ReadBox(RecordReader& reader)
{
    const double left = reader.I32();
    const double top = reader.I32();
    const double right = reader.I32();
    const double bottom = reader.I32();
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QPointF ReadPoint(RecordReader& reader)
{
    const double x = reader.I32();
    const double y = reader.I32();
    return QPointF(x, y);
}

double ReadFloat(RecordReader& reader)
{
    // The 32 bits are taken over as they are, so a NaN or an infinity in the record reaches the
    // caller.
    return std::bit_cast<float>(reader.U32());
}

// An XFORM: x' = eM11 x + eM21 y + eDx, y' = eM12 x + eM22 y + eDy, as QTransform takes them.
QTransform ReadTransform(RecordReader& reader)
{
    double m[6];
    for (double& value : m)
        value = ReadFloat(reader);
    return QTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
}

// count points of 32 or 16 bits each coordinate; empty (and the reader failed) when they are not there.
std::vector<QPointF> ReadPoints(RecordReader& reader, std::uint64_t count, bool small)
{
    const std::uint64_t size = small ? 4 : 8;
    // Compared before memory is reserved, so a false count cannot ask for more than the record
    // could hold: with 40 bytes left, 10 small points pass and 11 make the reader fail.
    if (count > reader.Remaining() / size) {
        reader.Fail();
        return {};
    }
    std::vector<QPointF> points;
    points.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        if (small) {
            // Read into named values first, because the order in which function arguments are
            // evaluated is not fixed and x must be read before y.
            const double x = reader.I16();
            const double y = reader.I16();
            points.emplace_back(x, y);
        } else {
            points.push_back(ReadPoint(reader));
        }
    }
    return points;
}

// Polygons or polylines of a POLYPOLY record: counts, then all points.
std::vector<std::vector<QPointF>> ReadPolyPoints(RecordReader& reader, bool small)
{
    // Skips type, size and the 16-byte bounds, which are not needed for drawing.
    reader.Seek(24);
    const std::uint32_t polygons = reader.U32();
    const std::uint32_t total = reader.U32();
    // One 4-byte count for each polygon must fit what is left before the vector is sized by it.
    if (!reader.Ok() || polygons > reader.Remaining() / 4)
        return {};
    std::vector<std::uint32_t> counts(polygons);
    std::uint64_t sum = 0;
    for (std::uint32_t& count : counts) {
        count = reader.U32();
        sum += count;
    }
    // The sum is kept in 64 bits so that large counts cannot wrap into a small one. A sum below
    // the stated total is accepted, and the points beyond it are left unread.
    if (sum > total)
        return {};
    const std::vector<QPointF> points = ReadPoints(reader, sum, small);
    if (!reader.Ok())
        return {};
    // Cuts the one list of points into pieces by the counts: 3 and 4 give points 0 to 2 and 3 to
    // 6.
    std::vector<std::vector<QPointF>> result;
    std::size_t next = 0;
    for (std::uint32_t count : counts) {
        result.emplace_back(points.begin() + static_cast<std::ptrdiff_t>(next),
                            points.begin() + static_cast<std::ptrdiff_t>(next + count));
        next += count;
    }
    return result;
}

// The DIB a bitmap record points at.
DibImage ReadBitmap(RecordReader& reader, std::uint32_t usage, std::uint32_t offHeader, std::uint32_t header,
                    std::uint32_t offBits, std::uint32_t bits)
{
    if (usage != 0 || header == 0)
        return {}; // palette-index colour tables have no palette to index here
    const auto info = reader.BytesAt(offHeader, header);
    const auto pixels = reader.BytesAt(offBits, bits);
    // An offset beyond the record leaves the reader failed, which CreateDibBrush tests afterwards;
    // a bitmap refused above gives the same empty result with the reader still sound.
    if (!reader.Ok())
        return {};
    return DibImage::Decode(info, pixels);
}

// The rectangles of a RGNDATA at offset (its header, then the rectangles as left, top, right and
// bottom), at most Player::kMaxRegionRects of them; empty ones are left out. Coordinates beyond
// 2^28 are held there: nothing beyond can show, and QRect's sums stay in range.
std::vector<QRect> ReadRegionRects(RecordReader& reader, std::uint64_t offset)
{
    reader.Seek(offset + 8);
    const std::uint32_t count = reader.U32();
    reader.Seek(offset + 32);
    if (!reader.Ok() || count > reader.Remaining() / 16) {
        reader.Fail();
        return {};
    }
    std::vector<QRect> rects;
    rects.reserve(std::min<std::size_t>(count, Player::kMaxRegionRects));
    for (std::uint32_t i = 0; i < count && rects.size() < Player::kMaxRegionRects; ++i) {
        auto coordinate = [&] { return std::clamp(reader.I32(), -(1 << 28), 1 << 28); };
        const int left = coordinate();
        const int top = coordinate();
        const int right = coordinate();
        const int bottom = coordinate();
        if (right > left && bottom > top)
            rects.push_back(QRect(left, top, right - left, bottom - top));
    }
    return rects;
}

LogicalFont ReadLogFont(RecordReader& reader, std::uint64_t offset)
{
    // No check here: the caller must test reader.Ok() before it uses the font.
    const U_LOGFONT logFont = reader.StructAt<U_LOGFONT>(offset);
    LogicalFont result;
    Font& font = result.font;
    font.height = logFont.lfHeight;
    font.escapement = logFont.lfEscapement;
    // Weights fold into two steps: 400 and 500 are regular, 600 and 700 bold.
    font.style = (logFont.lfWeight >= 600 ? fsBold : 0) | (logFont.lfItalic ? fsItalic : 0) |
                 (logFont.lfUnderline ? fsUnderline : 0) | (logFont.lfStrikeOut ? fsStrikeOut : 0);
    font.charset = logFont.lfCharSet;
    // A face name that fills its field has no closing zero, so the search is bounded by the
    // field's size as well.
    std::size_t length = 0;
    while (length < U_LF_FACESIZE && logFont.lfFaceName[length] != 0)
        ++length;
    font.name = ToProgramText(QString::fromUtf16(reinterpret_cast<const char16_t*>(logFont.lfFaceName),
                                                 static_cast<qsizetype>(length)));
    return result;
}

class EnhancedPlayer {
public:
    EnhancedPlayer(Player& player) : player_(player) {}

    // False at the end-of-file record.
    bool Play(std::uint32_t type, RecordReader reader);

private:
    // The text of an EMRTEXT at offset; its rectangle is there unless ETO_NO_RECT says otherwise
    // or always (the fixed-size entries of a poly-text record).
    void Text(RecordReader& reader, std::uint64_t offset, bool unicode, bool rectAlways = false);
    void PolyText(RecordReader& reader, bool unicode);
    void SmallText(RecordReader& reader);
    void RegionRecord(RecordReader& reader, std::uint32_t type);
    void MaskBlt(RecordReader& reader);
    void PlgBlt(RecordReader& reader);
    void TransparentBlt(RecordReader& reader);
    void ClipRegion(RecordReader& reader);
    void StretchDibits(RecordReader& reader);
    void Blt(RecordReader& reader, bool stretch);
    void SetDibitsToDevice(RecordReader& reader);
    void CreatePen(RecordReader& reader, bool extended);
    void CreateDibBrush(RecordReader& reader);
    void PolyDraw(RecordReader& reader, bool small);
    void AngleArc(RecordReader& reader);
    void GradientFill(RecordReader& reader);
    void AlphaBlend(RecordReader& reader);

    Player& player_;
};

bool EnhancedPlayer::Play(std::uint32_t type, RecordReader reader)
{
    reader.Seek(8);
    switch (type) {
    case U_EMR_EOF: return false;
    case U_EMR_POLYBEZIER:
    case U_EMR_POLYGON:
    case U_EMR_POLYLINE:
    case U_EMR_POLYBEZIERTO:
    case U_EMR_POLYLINETO:
    case U_EMR_POLYBEZIER16:
    case U_EMR_POLYGON16:
    case U_EMR_POLYLINE16:
    case U_EMR_POLYBEZIERTO16:
    case U_EMR_POLYLINETO16: {
        const bool small = type >= U_EMR_POLYBEZIER16;
        const std::uint32_t kind = small ? type - U_EMR_POLYBEZIER16 + U_EMR_POLYBEZIER : type;
        reader.Seek(24);
        const std::uint32_t count = reader.U32();
        const std::vector<QPointF> points = ReadPoints(reader, count, small);
        if (!reader.Ok())
            break;
        switch (kind) {
        case U_EMR_POLYBEZIER: player_.PolyBezier(points, false); break;
        case U_EMR_POLYGON: player_.Polygon(points); break;
        case U_EMR_POLYLINE: player_.Polyline(points, false); break;
        case U_EMR_POLYBEZIERTO: player_.PolyBezier(points, true); break;
        default: player_.Polyline(points, true); break;
        }
        break;
    }
    case U_EMR_POLYPOLYLINE:
    case U_EMR_POLYPOLYGON:
    case U_EMR_POLYPOLYLINE16:
    case U_EMR_POLYPOLYGON16: {
        const bool small = type == U_EMR_POLYPOLYLINE16 || type == U_EMR_POLYPOLYGON16;
        const auto polygons = ReadPolyPoints(reader, small);
        if (type == U_EMR_POLYPOLYGON || type == U_EMR_POLYPOLYGON16) {
            player_.PolyPolygon(polygons);
        } else {
            for (const std::vector<QPointF>& line : polygons)
                player_.Polyline(line, false);
        }
        break;
    }
    case U_EMR_SETWINDOWEXTEX:
    case U_EMR_SETWINDOWORGEX:
    case U_EMR_SETVIEWPORTEXTEX:
    case U_EMR_SETVIEWPORTORGEX:
    case U_EMR_MOVETOEX:
    case U_EMR_LINETO:
    case U_EMR_OFFSETCLIPRGN: {
        const QPointF point = ReadPoint(reader);
        if (!reader.Ok())
            break;
        switch (type) {
        case U_EMR_SETWINDOWEXTEX: player_.SetWindowExt(point.x(), point.y()); break;
        case U_EMR_SETWINDOWORGEX: player_.SetWindowOrg(point.x(), point.y()); break;
        case U_EMR_SETVIEWPORTEXTEX: player_.SetViewportExt(point.x(), point.y()); break;
        case U_EMR_SETVIEWPORTORGEX: player_.SetViewportOrg(point.x(), point.y()); break;
        case U_EMR_MOVETOEX: player_.MoveTo(point); break;
        case U_EMR_LINETO: player_.LineTo(point); break;
        default: player_.OffsetClipRegion(point.x(), point.y()); break;
        }
        break;
    }
    case U_EMR_SETMAPMODE:
    case U_EMR_SETPOLYFILLMODE:
    case U_EMR_SETARCDIRECTION:
    case U_EMR_SETMITERLIMIT:
    case U_EMR_SELECTCLIPPATH:
    case U_EMR_SETBKMODE:
    case U_EMR_SETROP2:
    case U_EMR_SETTEXTALIGN:
    case U_EMR_SETTEXTCOLOR:
    case U_EMR_SETBKCOLOR:
    case U_EMR_RESTOREDC:
    case U_EMR_SELECTOBJECT:
    case U_EMR_DELETEOBJECT: {
        const std::uint32_t value = reader.U32();
        if (!reader.Ok())
            break;
        switch (type) {
        case U_EMR_SETMAPMODE: player_.SetMapMode(static_cast<int>(value)); break;
        case U_EMR_SETPOLYFILLMODE: player_.SetPolyFillMode(static_cast<int>(value)); break;
        case U_EMR_SETARCDIRECTION: player_.SetArcDirection(static_cast<int>(value)); break;
        // A whole number in the record, though a fraction where it was set.
        case U_EMR_SETMITERLIMIT: player_.SetMiterLimit(value); break;
        case U_EMR_SELECTCLIPPATH: player_.SelectClipPath(static_cast<int>(value)); break;
        case U_EMR_SETBKMODE: player_.SetBkMode(static_cast<int>(value)); break;
        case U_EMR_SETROP2: player_.SetRop2(static_cast<int>(value)); break;
        case U_EMR_SETTEXTALIGN: player_.SetTextAlign(value); break;
        case U_EMR_SETTEXTCOLOR: player_.SetTextColor(ColorRef(value)); break;
        case U_EMR_SETBKCOLOR: player_.SetBkColor(ColorRef(value)); break;
        case U_EMR_RESTOREDC: player_.RestoreDC(static_cast<std::int32_t>(value)); break;
        case U_EMR_SELECTOBJECT:
            if (value & U_STOCK_OBJECT)
                player_.SelectStockObject(value & ~U_STOCK_OBJECT);
            else
                player_.SelectObject(value);
            break;
        default: player_.DeleteObject(value); break;
        }
        break;
    }
    case U_EMR_SCALEVIEWPORTEXTEX:
    case U_EMR_SCALEWINDOWEXTEX: {
        const std::int32_t xNum = reader.I32();
        const std::int32_t xDenom = reader.I32();
        const std::int32_t yNum = reader.I32();
        const std::int32_t yDenom = reader.I32();
        if (!reader.Ok())
            break;
        if (type == U_EMR_SCALEVIEWPORTEXTEX)
            player_.ScaleViewportExt(xNum, xDenom, yNum, yDenom);
        else
            player_.ScaleWindowExt(xNum, xDenom, yNum, yDenom);
        break;
    }
    case U_EMR_SAVEDC: player_.SaveDC(); break;
    case U_EMR_SETWORLDTRANSFORM:
    case U_EMR_MODIFYWORLDTRANSFORM: {
        const QTransform transform = ReadTransform(reader);
        const std::uint32_t mode = type == U_EMR_SETWORLDTRANSFORM ? std::uint32_t{MWT_SET} : reader.U32();
        if (reader.Ok())
            player_.ModifyWorldTransform(transform, static_cast<int>(mode));
        break;
    }
    case U_EMR_BEGINPATH: player_.BeginPath(); break;
    case U_EMR_ENDPATH: player_.EndPath(); break;
    case U_EMR_ABORTPATH: player_.AbortPath(); break;
    case U_EMR_CLOSEFIGURE: player_.CloseFigure(); break;
    case U_EMR_FILLPATH: player_.FillPath(); break;
    case U_EMR_STROKEPATH: player_.StrokePath(); break;
    case U_EMR_STROKEANDFILLPATH: player_.StrokeAndFillPath(); break;
    case U_EMR_FLATTENPATH: player_.FlattenPath(); break;
    case U_EMR_WIDENPATH: player_.WidenPath(); break;
    case U_EMR_POLYDRAW: PolyDraw(reader, false); break;
    case U_EMR_POLYDRAW16: PolyDraw(reader, true); break;
    case U_EMR_ANGLEARC: AngleArc(reader); break;
    case U_EMR_GRADIENTFILL: GradientFill(reader); break;
    case U_EMR_ALPHABLEND: AlphaBlend(reader); break;
    case U_EMR_EXCLUDECLIPRECT:
    case U_EMR_INTERSECTCLIPRECT:
    case U_EMR_ELLIPSE:
    case U_EMR_RECTANGLE: {
        const QRectF box = ReadBox(reader);
        if (!reader.Ok())
            break;
        switch (type) {
        case U_EMR_EXCLUDECLIPRECT: player_.ExcludeClipRect(box.left(), box.top(), box.right(), box.bottom()); break;
        case U_EMR_INTERSECTCLIPRECT:
            player_.IntersectClipRect(box.left(), box.top(), box.right(), box.bottom());
            break;
        case U_EMR_ELLIPSE: player_.Ellipse(box); break;
        default: player_.Rectangle(box); break;
        }
        break;
    }
    case U_EMR_ROUNDRECT: {
        const QRectF box = ReadBox(reader);
        const QPointF corner = ReadPoint(reader);
        if (reader.Ok())
            player_.RoundRect(box, corner.x(), corner.y());
        break;
    }
    case U_EMR_ARC:
    case U_EMR_ARCTO:
    case U_EMR_CHORD:
    case U_EMR_PIE: {
        const QRectF box = ReadBox(reader);
        const QPointF start = ReadPoint(reader);
        const QPointF end = ReadPoint(reader);
        if (!reader.Ok())
            break;
        const Player::ArcKind kind = type == U_EMR_ARC     ? Player::ArcKind::Arc
                                     : type == U_EMR_ARCTO ? Player::ArcKind::ArcTo
                                     : type == U_EMR_CHORD ? Player::ArcKind::Chord
                                                           : Player::ArcKind::Pie;
        player_.Arc(kind, box, start, end);
        break;
    }
    case U_EMR_CREATEPEN: CreatePen(reader, false); break;
    case U_EMR_EXTCREATEPEN: CreatePen(reader, true); break;
    case U_EMR_CREATEBRUSHINDIRECT: {
        const std::uint32_t slot = reader.U32();
        LogicalBrush brush;
        brush.style = static_cast<int>(reader.U32());
        brush.color = ColorRef(reader.U32());
        brush.hatch = static_cast<int>(reader.U32());
        if (reader.Ok())
            player_.CreateObject(slot, brush);
        break;
    }
    case U_EMR_CREATEDIBPATTERNBRUSHPT:
    case U_EMR_CREATEMONOBRUSH: CreateDibBrush(reader); break;
    case U_EMR_EXTCREATEFONTINDIRECTW: {
        const std::uint32_t slot = reader.U32();
        const LogicalFont font = ReadLogFont(reader, 12);
        if (reader.Ok())
            player_.CreateObject(slot, font);
        break;
    }
    case U_EMR_CREATEPALETTE:
    case U_EMR_CREATECOLORSPACE:
    case U_EMR_CREATECOLORSPACEW: {
        const std::uint32_t slot = reader.U32();
        if (reader.Ok())
            player_.CreateObject(slot, InertObject{});
        break;
    }
    case U_EMR_EXTSELECTCLIPRGN: ClipRegion(reader); break;
    case U_EMR_EXTTEXTOUTA: Text(reader, 36, false); break;
    case U_EMR_EXTTEXTOUTW: Text(reader, 36, true); break;
    case U_EMR_POLYTEXTOUTA: PolyText(reader, false); break;
    case U_EMR_POLYTEXTOUTW: PolyText(reader, true); break;
    case U_EMR_SMALLTEXTOUT: SmallText(reader); break;
    case U_EMR_SETPIXELV: {
        const QPointF point = ReadPoint(reader);
        const TColor color = ColorRef(reader.U32());
        if (reader.Ok())
            player_.SetPixel(point, color);
        break;
    }
    case U_EMR_EXTFLOODFILL: {
        const QPointF point = ReadPoint(reader);
        const TColor color = ColorRef(reader.U32());
        const std::uint32_t mode = reader.U32();
        if (reader.Ok())
            player_.FloodFill(point, color, mode == U_FLOODFILLSURFACE);
        break;
    }
    case U_EMR_SETLAYOUT: {
        const std::uint32_t layout = reader.U32();
        if (reader.Ok())
            player_.SetLayout(layout);
        break;
    }
    case U_EMR_FILLRGN:
    case U_EMR_FRAMERGN:
    case U_EMR_INVERTRGN:
    case U_EMR_PAINTRGN: RegionRecord(reader, type); break;
    case U_EMR_MASKBLT: MaskBlt(reader); break;
    case U_EMR_PLGBLT: PlgBlt(reader); break;
    case U_EMR_TRANSPARENTBLT: TransparentBlt(reader); break;
    case U_EMR_STRETCHDIBITS: StretchDibits(reader); break;
    case U_EMR_BITBLT: Blt(reader, false); break;
    case U_EMR_STRETCHBLT: Blt(reader, true); break;
    case U_EMR_SETDIBITSTODEVICE: SetDibitsToDevice(reader); break;
    default: break; // records without effect here: palettes, comments (an EMF+ part among them), colour spaces
    }
    return true;
}

void EnhancedPlayer::CreatePen(RecordReader& reader, bool extended)
{
    const std::uint32_t slot = reader.U32();
    LogicalPen pen;
    if (extended) {
        reader.Seek(28);
        const std::uint32_t style = reader.U32();
        pen.style = static_cast<int>(style & U_PS_STYLE_MASK);
        pen.width = static_cast<int>(std::min<std::uint32_t>(reader.U32(), 1u << 24));
        pen.cosmetic = (style & U_PS_TYPE_MASK) == U_PS_COSMETIC;
        pen.geometric = !pen.cosmetic;
        pen.endCap = PenEndCapOf(style);
        pen.join = PenJoinOf(style);
        const std::uint32_t brushStyle = reader.U32();
        pen.color = ColorRef(reader.U32());
        reader.Skip(4); // hatch
        const std::uint32_t entries = reader.U32();
        if (brushStyle == U_BS_NULL)
            pen.style = psClear;
        if (pen.style == PS_USERSTYLE) {
            // GDI makes no pen of no entries, of more than it allows, or of lengths below zero or
            // all zero: neither is a pen made here.
            if (entries == 0 || entries > kMaxUserStyleEntries || entries > reader.Remaining() / 4)
                return;
            double total = 0;
            for (std::uint32_t i = 0; i < entries; ++i) {
                const std::int32_t length = reader.I32();
                if (length < 0)
                    return;
                pen.userStyle.push_back(length);
                total += length;
            }
            if (total == 0)
                return;
        }
    } else {
        pen.style = static_cast<int>(reader.U32() & U_PS_STYLE_MASK);
        pen.width = std::clamp(reader.I32(), 0, 1 << 24);
        reader.Skip(4);
        pen.color = ColorRef(reader.U32());
    }
    if (reader.Ok())
        player_.CreateObject(slot, pen);
}

void EnhancedPlayer::CreateDibBrush(RecordReader& reader)
{
    const U_EMRCREATEDIBPATTERNBRUSHPT record = reader.StructAt<U_EMRCREATEDIBPATTERNBRUSHPT>(0);
    if (!reader.Ok())
        return;
    LogicalBrush brush;
    brush.style = 5;
    brush.pattern = ReadBitmap(reader, record.iUsage, record.offBmi, record.cbBmi, record.offBits, record.cbBits).image;
    // A bitmap that cannot be decoded still gives a brush, without a pattern, so its slot is
    // filled. Only data outside the record keeps the brush from being created.
    if (reader.Ok())
        player_.CreateObject(record.ihBrush, brush);
}

void EnhancedPlayer::PolyDraw(RecordReader& reader, bool small)
{
    reader.Seek(24);
    const std::uint32_t count = reader.U32();
    const std::vector<QPointF> points = ReadPoints(reader, count, small);
    // One byte a point, directly behind the points, telling how each continues the figure. If the
    // points could not be read the reader has already failed, so the one test below covers both
    // lists.
    const std::span<const std::uint8_t> kinds = reader.Bytes(count);
    if (reader.Ok())
        player_.PolyDraw(points, kinds);
}

void EnhancedPlayer::AngleArc(RecordReader& reader)
{
    const QPointF centre = ReadPoint(reader);
    const double radius = reader.U32();
    const double start = ReadFloat(reader);
    // The second angle is the extent of the arc from the start, not the angle where it ends.
    const double sweep = ReadFloat(reader);
    if (reader.Ok())
        player_.AngleArc(centre, radius, start, sweep);
}

// Reads a table of coloured vertices, then the shapes as indices into it. Shapes with a wrong
// index are left out one by one, and the rest are drawn in a single call.
void EnhancedPlayer::GradientFill(RecordReader& reader)
{
    reader.Seek(24);
    const std::uint32_t vertexCount = reader.U32();
    const std::uint32_t objectCount = reader.U32();
    const std::uint32_t mode = reader.U32();
    constexpr std::uint64_t kVertexSize = 16;
    // Each vertex takes 16 bytes: two 32-bit coordinates and four 16-bit channels. The count is
    // tested before the vector is sized by it.
    if (!reader.Ok() || vertexCount > reader.Remaining() / kVertexSize)
        return;
    std::vector<GradientVertex> vertices(vertexCount);
    for (GradientVertex& vertex : vertices) {
        vertex.point = ReadPoint(reader);
        // Channels of 16 bits; the alpha is for blending later, not for this fill.
        const int red = reader.U16() >> 8;
        const int green = reader.U16() >> 8;
        const int blue = reader.U16() >> 8;
        reader.Skip(2);
        // Red goes into the lowest byte: channels 0xFF00, 0x8000 and 0 become FF, 80 and 0,
        // together 0x0080FF.
        vertex.color = static_cast<TColor>(red | (green << 8) | (blue << 16));
    }
    const std::uint64_t corners = mode == U_GRADIENT_FILL_TRIANGLE ? 3 : 2;
    // A triangle takes three indices and a rectangle two, 12 or 8 bytes: 48 bytes left hold at
    // most 4 triangles or 6 rectangles. Modes above the triangle's have no known layout and are
    // skipped.
    if (mode > U_GRADIENT_FILL_TRIANGLE || objectCount > reader.Remaining() / (4 * corners))
        return;
    // Uses up 4 bytes even when the index is out of range, so the next shape is still read from
    // its proper place.
    auto corner = [&]() -> std::optional<GradientVertex> {
        const std::uint32_t index = reader.U32();
        if (index >= vertices.size())
            return std::nullopt;
        return vertices[index];
    };
    if (corners == 3) {
        std::vector<std::array<GradientVertex, 3>> triangles;
        for (std::uint32_t i = 0; i < objectCount; ++i) {
            // The three declarations are evaluated from left to right, so the corners are read in
            // the record's order.
            const auto a = corner(), b = corner(), c = corner();
            if (a && b && c)
                triangles.push_back({*a, *b, *c});
        }
        player_.GradientTriangles(triangles);
    } else {
        std::vector<std::array<GradientVertex, 2>> rectangles;
        for (std::uint32_t i = 0; i < objectCount; ++i) {
            const auto a = corner(), b = corner();
            if (a && b)
                rectangles.push_back({*a, *b});
        }
        player_.GradientRectangles(rectangles, mode == U_GRADIENT_FILL_RECT_V);
    }
}

void EnhancedPlayer::AlphaBlend(RecordReader& reader)
{
    const U_EMRALPHABLEND record = reader.StructAt<U_EMRALPHABLEND>(0);
    if (!reader.Ok() || record.iUsageSrc != U_DIB_RGB_COLORS || record.cbBmiSrc == 0)
        return;
    const auto header = reader.BytesAt(record.offBmiSrc, record.cbBmiSrc);
    const auto pixels = reader.BytesAt(record.offBitsSrc, record.cbBitsSrc);
    if (!reader.Ok())
        return;
    // ReadBitmap is not used here because the record decides how to decode: only with
    // U_AC_SRC_ALPHA set are the pixels taken to carry their own alpha. Blend.Global is passed on
    // in both cases.
    const DibImage bitmap = (record.Blend.Op & U_AC_SRC_ALPHA) ? DibImage::DecodeWithAlpha(header, pixels)
                                                               : DibImage::Decode(header, pixels);
    // Despite their names x and y, the fields of cDest are a width and a height, which is what the
    // last two arguments need.
    const QRectF destination(record.Dest.x, record.Dest.y, record.cDest.x, record.cDest.y);
    player_.AlphaBlend(destination, bitmap.image, bitmap.Source(record.Src.x, record.Src.y, record.cSrc.x, record.cSrc.y),
                       record.Blend.Global);
}

void EnhancedPlayer::Text(RecordReader& reader, std::uint64_t offset, bool unicode, bool rectAlways)
{
    reader.Seek(offset);
    const QPointF reference = ReadPoint(reader);
    const std::uint32_t count = reader.U32();
    const std::uint32_t offString = reader.U32();
    const std::uint32_t options = reader.U32();
    std::optional<QRectF> rect;
    if (rectAlways || !(options & U_ETO_NO_RECT))
        rect = ReadBox(reader);
    const std::uint32_t offDx = reader.U32();
    if (!reader.Ok() || (options & kEtoGlyphIndex))
        return; // glyph indices name no characters: nothing to draw or find
    const auto text = reader.BytesAt(offString, static_cast<std::uint64_t>(count) * (unicode ? 2 : 1));
    if (!reader.Ok())
        return;
    // One advance a character, or an x and a y advance a character with ETO_PDY.
    std::vector<int> advances;
    const std::uint64_t perCharacter = (options & kEtoPdy) ? 2 : 1;
    if (offDx != 0) {
        RecordReader dx(reader.All());
        dx.Seek(offDx);
        if (dx.Ok() && dx.Remaining() / 4 / perCharacter >= count) {
            advances.reserve(count);
            for (std::uint32_t i = 0; i < count; ++i) {
                advances.push_back(dx.I32());
                if (perCharacter == 2)
                    dx.Skip(4);
            }
        }
    }
    if (unicode) {
        QString string;
        string.resize(static_cast<qsizetype>(count));
        for (std::uint32_t i = 0; i < count; ++i)
            string[static_cast<qsizetype>(i)] = QChar(static_cast<char16_t>(text[2 * i] | (text[2 * i + 1] << 8)));
        player_.UnicodeText(reference, options, rect, string, advances);
    } else {
        player_.Text(reference, options, rect, std::string(text.begin(), text.end()), advances);
    }
}

void EnhancedPlayer::PolyText(RecordReader& reader, bool unicode)
{
    // Bounds, graphics mode and scales, then the strings' EMRTEXT entries of 40 bytes each.
    reader.Seek(36);
    const std::uint32_t strings = reader.U32();
    constexpr std::uint64_t kEntrySize = 40;
    if (!reader.Ok() || strings > reader.Remaining() / kEntrySize)
        return;
    for (std::uint32_t i = 0; i < strings; ++i) {
        RecordReader entry(reader.All());
        Text(entry, 40 + kEntrySize * i, unicode, true);
    }
}

void EnhancedPlayer::SmallText(RecordReader& reader)
{
    const QPointF reference = ReadPoint(reader);
    const std::uint32_t count = reader.U32();
    const std::uint32_t options = reader.U32();
    reader.Skip(12); // graphics mode and scales
    std::optional<QRectF> rect;
    if (!(options & U_ETO_NO_RECT))
        rect = ReadBox(reader);
    // Characters of 8 bits are the low bytes of characters below 256: Latin-1.
    const bool small = options & U_ETO_SMALL_CHARS;
    const auto text = reader.Bytes(static_cast<std::uint64_t>(count) * (small ? 1 : 2));
    if (!reader.Ok() || (options & kEtoGlyphIndex))
        return;
    QString string(static_cast<qsizetype>(count), QChar());
    for (std::uint32_t i = 0; i < count; ++i)
        string[static_cast<qsizetype>(i)] =
            small ? QChar(static_cast<char16_t>(text[i])) : QChar(static_cast<char16_t>(text[2 * i] | (text[2 * i + 1] << 8)));
    player_.UnicodeText(reference, options, rect, string, {});
}

void EnhancedPlayer::RegionRecord(RecordReader& reader, std::uint32_t type)
{
    // Bounds, the region's size, then a brush (fill, frame), the frame's width and height, the region.
    reader.Seek(24);
    const std::uint32_t size = reader.U32();
    const std::uint32_t brushIndex = type == U_EMR_FILLRGN || type == U_EMR_FRAMERGN ? reader.U32() : 0;
    const double width = type == U_EMR_FRAMERGN ? reader.I32() : 0;
    const double height = type == U_EMR_FRAMERGN ? reader.I32() : 0;
    const std::uint64_t offset = reader.Position();
    if (!reader.Ok() || size < 32 || size > reader.Remaining())
        return;
    RecordReader data(reader.All().subspan(0, static_cast<std::size_t>(offset + size)));
    LogicalRegion region;
    region.rects = ReadRegionRects(data, offset);
    if (!data.Ok())
        return;
    const std::optional<LogicalBrush> brush = player_.BrushObject(brushIndex);
    switch (type) {
    case U_EMR_FILLRGN:
        if (brush)
            player_.FillRegion(region, *brush);
        break;
    case U_EMR_FRAMERGN:
        if (brush)
            player_.FrameRegion(region, *brush, width, height);
        break;
    case U_EMR_INVERTRGN: player_.InvertRegion(region); break;
    default: player_.PaintRegion(region); break;
    }
}

// The raster operation of a quaternary code, foreground (mask set) or background (mask clear):
// whether it leaves the destination as it is.
bool KeepsDestination(std::uint32_t rop, bool foreground)
{
    constexpr std::uint32_t kDestination = 0xAA;
    return ((rop >> (foreground ? 16 : 24)) & 0xFF) == kDestination;
}

// The source rectangle of a mask or parallelogram blit's bitmap, transparent where its mask (when
// it has one and setShows is given) is clear or, with setShows false, set.
template <class Blit>
QImage MaskedSource(RecordReader& reader, const Blit& record, double width, double height, std::optional<bool> setShows)
{
    const DibImage bitmap = ReadBitmap(reader, record.iUsageSrc, record.offBmiSrc, record.cbBmiSrc, record.offBitsSrc,
                                       record.cbBitsSrc);
    if (bitmap.image.isNull())
        return {};
    const QImage source = SourcePart(bitmap.image, bitmap.Source(record.Src.x, record.Src.y, width, height));
    if (!setShows)
        return source;
    const DibImage mask = ReadBitmap(reader, record.iUsageMask, record.offBmiMask, record.cbBmiMask, record.offBitsMask,
                                     record.cbBitsMask);
    if (source.isNull() || mask.image.isNull())
        return source;
    const QRectF area = mask.Source(record.Mask.x, record.Mask.y, width, height);
    return Masked(source, mask.image, QPoint(static_cast<int>(area.left()), static_cast<int>(area.top())), *setShows);
}

void EnhancedPlayer::MaskBlt(RecordReader& reader)
{
    const U_EMRMASKBLT record = reader.StructAt<U_EMRMASKBLT>(0);
    if (!reader.Ok())
        return;
    const QRectF destination(record.Dest.x, record.Dest.y, record.cDest.x, record.cDest.y);
    if (record.cbBmiSrc == 0 || record.cbBitsSrc == 0) {
        player_.PatternBlt(destination, record.dwRop & 0x00FFFFFFu);
        return;
    }
    const bool foreground = !KeepsDestination(record.dwRop, true);
    const bool background = !KeepsDestination(record.dwRop, false);
    if (!foreground && !background)
        return;
    // The source as large as the destination, as a blit without stretching takes it; when both
    // operations draw the source the mask changes nothing.
    const QImage source = MaskedSource(reader, record, record.cDest.x, record.cDest.y,
                                       foreground == background ? std::nullopt : std::optional<bool>(foreground));
    if (!source.isNull())
        player_.Bitmap(destination, source, QRectF(source.rect()), kRopSrcCopy);
}

void EnhancedPlayer::PlgBlt(RecordReader& reader)
{
    const U_EMRPLGBLT record = reader.StructAt<U_EMRPLGBLT>(0);
    if (!reader.Ok())
        return;
    const QImage source = MaskedSource(reader, record, record.cSrc.x, record.cSrc.y, true);
    const std::array<QPointF, 3> corners = {QPointF(record.aptlDst[0].x, record.aptlDst[0].y),
                                            QPointF(record.aptlDst[1].x, record.aptlDst[1].y),
                                            QPointF(record.aptlDst[2].x, record.aptlDst[2].y)};
    if (!source.isNull())
        player_.ParallelogramBitmap(corners, source);
}

void EnhancedPlayer::TransparentBlt(RecordReader& reader)
{
    const U_EMRTRANSPARENTBLT record = reader.StructAt<U_EMRTRANSPARENTBLT>(0);
    if (!reader.Ok())
        return;
    const DibImage bitmap = ReadBitmap(reader, record.iUsageSrc, record.offBmiSrc, record.cbBmiSrc, record.offBitsSrc,
                                       record.cbBitsSrc);
    if (bitmap.image.isNull())
        return;
    const QImage source = SourcePart(bitmap.image, bitmap.Source(record.Src.x, record.Src.y, record.cSrc.x, record.cSrc.y));
    if (source.isNull())
        return;
    const QRectF destination(record.Dest.x, record.Dest.y, record.cDest.x, record.cDest.y);
    player_.Bitmap(destination, WithoutColor(source, ColorRef(record.TColor)), QRectF(source.rect()), kRopSrcCopy);
}

void EnhancedPlayer::ClipRegion(RecordReader& reader)
{
    const std::uint32_t size = reader.U32();
    const int mode = static_cast<int>(reader.U32());
    if (!reader.Ok())
        return;
    if (size == 0) {
        player_.SelectClipRegion(std::nullopt, mode);
        return;
    }
    // In reference device units.
    const std::vector<QRect> rects = ReadRegionRects(reader, 16);
    if (reader.Ok())
        player_.SelectClipRegion(Player::RegionFromRects(rects), mode);
}

void EnhancedPlayer::StretchDibits(RecordReader& reader)
{
    const U_EMRSTRETCHDIBITS record = reader.StructAt<U_EMRSTRETCHDIBITS>(0);
    if (!reader.Ok())
        return;
    const QRectF destination(record.Dest.x, record.Dest.y, record.cDest.x, record.cDest.y);
    // Without source pixels the operation can involve only the brush and what is already on the
    // canvas, so it is played as a pattern fill.
    if (record.cbBitsSrc == 0) {
        player_.PatternBlt(destination, record.dwRop);
        return;
    }
    const DibImage bitmap = ReadBitmap(reader, record.iUsageSrc, record.offBmiSrc, record.cbBmiSrc,
                                           record.offBitsSrc, record.cbBitsSrc);
    player_.Bitmap(destination, bitmap.image,
                   bitmap.Source(record.Src.x, record.Src.y, record.cSrc.x, record.cSrc.y), record.dwRop);
}

// Plays both block transfers through the longer STRETCHBLT layout, so that one path serves them.
void EnhancedPlayer::Blt(RecordReader& reader, bool stretch)
{
    const U_EMRSTRETCHBLT record = stretch ? reader.StructAt<U_EMRSTRETCHBLT>(0) : [&] {
        U_EMRSTRETCHBLT widened{};
        const U_EMRBITBLT bitBlt = reader.StructAt<U_EMRBITBLT>(0);
        // The shorter record is laid out as the beginning of the longer one, which adds only the
        // source size at its end. A plain transfer does not scale, so the destination's size is
        // filled in there.
        std::memcpy(&widened, &bitBlt, sizeof(bitBlt));
        widened.cSrc = bitBlt.cDest;
        return widened;
    }();
    if (!reader.Ok())
        return;
    const QRectF destination(record.Dest.x, record.Dest.y, record.cDest.x, record.cDest.y);
    if (record.cbBmiSrc == 0 || record.cbBitsSrc == 0) {
        player_.PatternBlt(destination, record.dwRop);
        return;
    }
    const DibImage bitmap = ReadBitmap(reader, record.iUsageSrc, record.offBmiSrc, record.cbBmiSrc,
                                           record.offBitsSrc, record.cbBitsSrc);
    // The source rectangle through the source's own scale; a writer's odd transform counts as none.
    auto scaled = [](double value, float scale) {
        const double product = value * scale;
        return std::isfinite(product) && scale > 0 ? product : value;
    };
    // Only the two scale factors of the source's transform are used, not its shears or offsets. A
    // source x of 10 with eM11 = 2 becomes 20; with a factor of 0, a negative one or NaN it stays
    // 10.
    const QRectF source(scaled(record.Src.x, record.xformSrc.eM11), scaled(record.Src.y, record.xformSrc.eM22),
                        scaled(record.cSrc.x, record.xformSrc.eM11), scaled(record.cSrc.y, record.xformSrc.eM22));
    player_.Bitmap(destination, bitmap.image, source, record.dwRop);
}

void EnhancedPlayer::SetDibitsToDevice(RecordReader& reader)
{
    const U_EMRSETDIBITSTODEVICE record = reader.StructAt<U_EMRSETDIBITSTODEVICE>(0);
    if (!reader.Ok())
        return;
    const DibImage bitmap = ReadBitmap(reader, record.iUsageSrc, record.offBmiSrc, record.cbBmiSrc,
                                           record.offBitsSrc, record.cbBitsSrc);
    // The record has no destination size, so the source's size serves for both, one source pixel
    // to one unit. Nor does it name a raster operation, hence the plain copy.
    const QRectF destination(record.Dest.x, record.Dest.y, record.cSrc.x, record.cSrc.y);
    player_.Bitmap(destination, bitmap.image, bitmap.Source(record.Src.x, record.Src.y, record.cSrc.x, record.cSrc.y),
                   kRopSrcCopy);
}

} // namespace

void PlayEnhanced(std::span<const std::uint8_t> bytes, Canvas& canvas, const TRect& rect)
{
    RecordReader header(bytes, 24);
    const double frameLeft = header.I32();
    const double frameTop = header.I32();
    const double frameRight = header.I32();
    const double frameBottom = header.I32();
    header.Seek(56);
    const std::uint16_t handles = header.U16();
    header.Seek(72);
    const double devicePixelsX = header.I32();
    const double devicePixelsY = header.I32();
    const double deviceMillimetresX = header.I32();
    const double deviceMillimetresY = header.I32();
    if (!header.Ok() || devicePixelsX <= 0 || devicePixelsY <= 0 || deviceMillimetresX <= 0 || deviceMillimetresY <= 0)
        return;

    // The frame (0.01 mm) in reference device pixels fills rect.
    DeviceMapping mapping;
    mapping.destination = ToQRect(rect);
    mapping.referencePixelsPerMillimetreX = devicePixelsX / deviceMillimetresX;
    mapping.referencePixelsPerMillimetreY = devicePixelsY / deviceMillimetresY;
    const double left = frameLeft / 100 * mapping.referencePixelsPerMillimetreX;
    const double top = frameTop / 100 * mapping.referencePixelsPerMillimetreY;
    const double width = (frameRight - frameLeft) / 100 * mapping.referencePixelsPerMillimetreX;
    const double height = (frameBottom - frameTop) / 100 * mapping.referencePixelsPerMillimetreY;
    if (!(width > 0) || !(height > 0) || rect.IsEmpty())
        return;
    mapping.scaleX = rect.Width() / width;
    mapping.scaleY = rect.Height() / height;
    mapping.offsetX = rect.Left - left * mapping.scaleX;
    mapping.offsetY = rect.Top - top * mapping.scaleY;

    Player player(canvas, mapping);
    player.ResizeObjectTable(handles);
    EnhancedPlayer records(player);
    std::size_t offset = 0;
    while (bytes.size() - offset >= 8) {
        RecordReader frame(bytes, offset);
        const std::uint32_t type = frame.U32();
        const std::uint32_t size = frame.U32();
        if (size < 8 || size % 4 != 0 || size > bytes.size() - offset)
            break;
        const std::span<const std::uint8_t> record = bytes.subspan(offset, size);
        offset += size;
        // Every record played here but two is of a type libuemf can check (it warns on the others:
        // the reserved 69 and, from 96 on, those not listed here, none of which draws).
        // The poly-text records, which it cannot check, and the small text records, which its
        // check turns down when they are sound, are read by the bounded reader alone.
        constexpr std::uint32_t kReserved = 69;
        const bool ownCheck =
            type == U_EMR_POLYTEXTOUTA || type == U_EMR_POLYTEXTOUTW || type == U_EMR_SMALLTEXTOUT;
        const bool played = (type >= U_EMR_HEADER && type <= U_EMR_EXTCREATEPEN && type != kReserved) ||
                            type == U_EMR_ALPHABLEND || type == U_EMR_GRADIENTFILL ||
                            type == U_EMR_SETLAYOUT || type == U_EMR_TRANSPARENTBLT || ownCheck;
        if (!played || (!ownCheck && !U_emf_record_safe(reinterpret_cast<const char*>(record.data()))))
            continue;
        if (!records.Play(type, RecordReader(record)))
            break;
    }
}

} // namespace metafile
