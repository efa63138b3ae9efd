// Windows metafile records to the player. libuemf checks that each record lies within the file
// (U_WMRRECSAFE_get, called with at least a record's first six bytes there); the parameters, 16-bit words in the reverse order of the GDI call's
// arguments, are read through a bounded reader, and a record too short for its parameters is passed
// over.
#include "platform/image.h"
#include "platform/metafile_player.h"
#include "platform/metafile_reader.h"

extern "C" {
#include <uwmf.h>
}

namespace metafile {

namespace {

// Function numbers of the records.
enum WindowsRecord : std::uint16_t {
    kEof = 0x0000,
    kSaveDc = 0x001E,
    kCreatePalette = 0x00F7,
    kSetBkMode = 0x0102,
    kSetMapMode = 0x0103,
    kSetRop2 = 0x0104,
    kSetPolyFillMode = 0x0106,
    kSetTextCharExtra = 0x0108,
    kRestoreDc = 0x0127,
    kSelectClipRegion = 0x012C,
    kSelectObject = 0x012D,
    kSetTextAlign = 0x012E,
    kInvertRegion = 0x012A,
    kPaintRegion = 0x012B,
    kDibCreatePatternBrush = 0x0142,
    kDeleteObject = 0x01F0,
    kCreatePatternBrush = 0x01F9,
    kSetBkColor = 0x0201,
    kSetTextColor = 0x0209,
    kSetTextJustification = 0x020A,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kSetViewportOrg = 0x020D,
    kSetViewportExt = 0x020E,
    kOffsetWindowOrg = 0x020F,
    kOffsetViewportOrg = 0x0211,
    kLineTo = 0x0213,
    kMoveTo = 0x0214,
    kOffsetClipRegion = 0x0220,
    kFillRegion = 0x0228,
    kCreatePenIndirect = 0x02FA,
    kCreateFontIndirect = 0x02FB,
    kCreateBrushIndirect = 0x02FC,
    kPolygon = 0x0324,
    kPolyline = 0x0325,
    kScaleWindowExt = 0x0410,
    kScaleViewportExt = 0x0412,
    kExcludeClipRect = 0x0415,
    kIntersectClipRect = 0x0416,
    kEllipse = 0x0418,
    kFloodFill = 0x0419,
    kRectangle = 0x041B,
    kSetPixel = 0x041F,
    kFrameRegion = 0x0429,
    kTextOut = 0x0521,
    kPolyPolygon = 0x0538,
    kExtFloodFill = 0x0548,
    kRoundRect = 0x061C,
    kPatBlt = 0x061D,
    kEscape = 0x0626,
    kCreateRegion = 0x06FF,
    kArc = 0x0817,
    kPie = 0x081A,
    kChord = 0x0830,
    kDibBitBlt = 0x0940,
    kExtTextOut = 0x0A32,
    kDibStretchBlt = 0x0B41,
    kSetDibToDevice = 0x0D33,
    kStretchDib = 0x0F43,
};

// The top byte of a COLORREF selects how the colour is looked up and is not part of it, so it is
// masked off: 0x020000FF becomes 0x000000FF.
TColor ColorRef(std::uint32_t value)
{
    return static_cast<TColor>(value & 0xFFFFFFu);
}

// A point stored y first, as the records store them.
QPointF ReadYX(RecordReader& reader)
{
    // The reads are separate statements because C++ leaves the order of evaluation of function
    // arguments open. Reading inside the QPointF call could swap x and y.
    const double y = reader.I16();
    const double x = reader.I16();
    return QPointF(x, y);
}

// A box stored bottom, right, top, left.
QRectF ReadBottomRightTopLeft(RecordReader& reader)
{
    // Corners stored in reverse are kept as they are: QRectF then has a negative width or height,
    // while left() and right() still return the stored values.
    const double bottom = reader.I16();
    const double right = reader.I16();
    const double top = reader.I16();
    const double left = reader.I16();
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Point arrays are copied into a record whole, so here x comes first, unlike the single points
// that ReadYX handles. Callers have to test Ok() afterwards, since an empty result also stands for
// a count of zero.
std::vector<QPointF> ReadPointsXY(RecordReader& reader, std::size_t count)
{
    // A point takes four bytes. Testing the count before reserve() keeps a short record from
    // asking for a large allocation: with 8 bytes left, 65535 points exceed 8 / 4 = 2 and the
    // reader is failed.
    if (count > reader.Remaining() / 4) {
        reader.Fail();
        return {};
    }
    std::vector<QPointF> points;
    points.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double x = reader.I16();
        const double y = reader.I16();
        points.emplace_back(x, y);
    }
    return points;
}

// A packed DIB (header, colour table, rows) from the reader's position to the record's end.
DibImage ReadPackedDib(RecordReader& reader)
{
    // The DIB has no length of its own in the record, so it takes all that remains. Callers must
    // therefore have read each other parameter first.
    const auto packed = reader.Bytes(reader.Remaining());
    // A size of zero means there is no usable header, and the result is an empty DibImage.
    // Otherwise the size splits the bytes in two, header with colour table first and the pixel
    // rows after it.
    const std::size_t headerSize = DibInfoSize(packed);
    if (headerSize == 0)
        return {};
    return DibImage::Decode(packed.first(headerSize), packed.subspan(headerSize));
}

// Turns the scans of a region record into rectangles. There is no failure result: when the data
// runs out, the rectangles gathered so far are returned, and Play() stores them as an object in
// either case.
LogicalRegion ReadRegion(RecordReader& reader)
{
    // nextInChain, objectType, objectCount, regionSize, then the scans behind the bounding box.
    reader.Skip(2 + 2 + 4 + 2);
    const std::uint16_t scans = reader.U16();
    reader.Skip(2 + 8);
    LogicalRegion region;
    // Testing Ok() in both loops ends them soon after the data does, whatever the scan and
    // coordinate counts claim.
    for (std::uint16_t s = 0; s < scans && reader.Ok(); ++s) {
        const std::uint16_t count = reader.U16();
        const int top = reader.I16();
        const int bottom = reader.I16();
        // The count is of coordinates, not of pairs: a count of 4 gives i = 0 and 2, so two
        // rectangles sharing top and bottom. A count of 0 or 1 gives none.
        for (std::uint16_t i = 0; i + 1 < count && reader.Ok(); i += 2) {
            const int left = reader.I16();
            const int right = reader.I16();
            // Empty spans add nothing. Once kMaxRegionRects is reached, further spans are still
            // read, so the position stays right, but they are dropped.
            if (right > left && bottom > top && region.rects.size() < Player::kMaxRegionRects)
                region.rects.push_back(QRect(left, top, right - left, bottom - top));
        }
        // Each scan repeats its count behind the coordinates. It has to be stepped over, or the
        // next scan would take it for its own count.
        reader.Skip(2);
    }
    return region;
}

// Reads a LOGFONT with 16-bit numbers. The first 18 bytes are required and the face name may be
// cut short, so after this call Ok() tells whether the fixed part was there.
LogicalFont ReadFont(RecordReader& reader)
{
    LogicalFont result;
    Font& font = result.font;
    font.height = reader.I16();
    reader.Skip(2); // width
    font.escapement = reader.I16();
    reader.Skip(2); // orientation
    const int weight = reader.I16();
    const std::uint8_t italic = reader.U8();
    const std::uint8_t underline = reader.U8();
    const std::uint8_t strikeOut = reader.U8();
    font.charset = reader.U8();
    // Output precision, clip precision, quality, and pitch and family, one byte each, which are
    // not used.
    reader.Skip(4);
    // Weight is a scale that is reduced here to one bold flag: 400 stays regular, 600 and 700
    // become bold.
    font.style = (weight >= 600 ? fsBold : 0) | (italic ? fsItalic : 0) | (underline ? fsUnderline : 0) |
                 (strikeOut ? fsStrikeOut : 0);
    if (!reader.Ok())
        return result;
    // The field has room for 32 bytes, but records may end right after the name, so only what is
    // there is asked for. Asking for 32 outright would fail such fonts.
    const auto face = reader.Bytes(std::min<std::size_t>(reader.Remaining(), 32));
    std::string name;
    for (std::uint8_t c : face) {
        if (c == 0)
            break;
        // The bytes are kept as stored, without conversion to another encoding. A name that fills
        // all 32 bytes has no terminating zero, and then the loop ends with the span.
        name += static_cast<char>(c);
    }
    font.name = name;
    return result;
}

class WindowsPlayer {
public:
    explicit WindowsPlayer(Player& player) : player_(player) {}

    // False at the end-of-file record.
    bool Play(std::uint16_t function, RecordReader reader);

private:
    void Text(RecordReader& reader);
    void ExtText(RecordReader& reader);
    void DibBlt(RecordReader& reader, std::uint32_t recordWords, bool stretch);
    void StretchDib(RecordReader& reader);
    void SetDibToDevice(RecordReader& reader);
    void RegionRecord(RecordReader& reader, std::uint16_t function);
    void FloodFill(RecordReader& reader, bool extended);

    Player& player_;
};

bool WindowsPlayer::Play(std::uint16_t function, RecordReader reader)
{
    reader.Seek(6);
    switch (function) {
    case kEof: return false;
    case kSaveDc: player_.SaveDC(); break;
    case kRestoreDc: {
        const int which = reader.I16();
        if (reader.Ok())
            player_.RestoreDC(which);
        break;
    }
    case kSetBkMode:
    case kSetMapMode:
    case kSetRop2:
    case kSetPolyFillMode:
    case kSetTextCharExtra:
    case kSetTextAlign:
    case kSelectObject:
    case kSelectClipRegion:
    case kDeleteObject: {
        const std::uint16_t value = reader.U16();
        if (!reader.Ok())
            break;
        switch (function) {
        case kSetBkMode: player_.SetBkMode(value); break;
        case kSetMapMode: player_.SetMapMode(value); break;
        case kSetRop2: player_.SetRop2(value); break;
        case kSetPolyFillMode: player_.SetPolyFillMode(value); break;
        case kSetTextCharExtra: player_.SetTextCharacterExtra(static_cast<std::int16_t>(value)); break;
        case kSetTextAlign: player_.SetTextAlign(value); break;
        case kSelectObject: player_.SelectObject(value); break;
        case kSelectClipRegion: player_.SelectClipRegionObject(value); break;
        default: player_.DeleteObject(value); break;
        }
        break;
    }
    case kSetBkColor:
    case kSetTextColor: {
        const TColor color = ColorRef(reader.U32());
        if (!reader.Ok())
            break;
        if (function == kSetBkColor)
            player_.SetBkColor(color);
        else
            player_.SetTextColor(color);
        break;
    }
    case kSetTextJustification: {
        const int count = reader.I16();
        const int extra = reader.I16();
        if (reader.Ok())
            player_.SetTextJustification(extra, count);
        break;
    }
    case kSetWindowOrg:
    case kSetWindowExt:
    case kSetViewportOrg:
    case kSetViewportExt:
    case kOffsetWindowOrg:
    case kOffsetViewportOrg:
    case kLineTo:
    case kMoveTo:
    case kOffsetClipRegion: {
        const QPointF point = ReadYX(reader);
        if (!reader.Ok())
            break;
        switch (function) {
        case kSetWindowOrg: player_.SetWindowOrg(point.x(), point.y()); break;
        case kSetWindowExt: player_.SetWindowExt(point.x(), point.y()); break;
        case kSetViewportOrg: player_.SetViewportOrg(point.x(), point.y()); break;
        case kSetViewportExt: player_.SetViewportExt(point.x(), point.y()); break;
        case kOffsetWindowOrg: player_.OffsetWindowOrg(point.x(), point.y()); break;
        case kOffsetViewportOrg: player_.OffsetViewportOrg(point.x(), point.y()); break;
        case kLineTo: player_.LineTo(point); break;
        case kMoveTo: player_.MoveTo(point); break;
        default: player_.OffsetClipRegion(point.x(), point.y()); break;
        }
        break;
    }
    case kScaleWindowExt:
    case kScaleViewportExt: {
        const int yDenom = reader.I16();
        const int yNum = reader.I16();
        const int xDenom = reader.I16();
        const int xNum = reader.I16();
        if (!reader.Ok())
            break;
        if (function == kScaleWindowExt)
            player_.ScaleWindowExt(xNum, xDenom, yNum, yDenom);
        else
            player_.ScaleViewportExt(xNum, xDenom, yNum, yDenom);
        break;
    }
    case kExcludeClipRect:
    case kIntersectClipRect:
    case kEllipse:
    case kRectangle: {
        const QRectF box = ReadBottomRightTopLeft(reader);
        if (!reader.Ok())
            break;
        switch (function) {
        case kExcludeClipRect: player_.ExcludeClipRect(box.left(), box.top(), box.right(), box.bottom()); break;
        case kIntersectClipRect: player_.IntersectClipRect(box.left(), box.top(), box.right(), box.bottom()); break;
        case kEllipse: player_.Ellipse(box); break;
        default: player_.Rectangle(box); break;
        }
        break;
    }
    case kRoundRect: {
        const double height = reader.I16();
        const double width = reader.I16();
        const QRectF box = ReadBottomRightTopLeft(reader);
        if (reader.Ok())
            player_.RoundRect(box, width, height);
        break;
    }
    case kArc:
    case kPie:
    case kChord: {
        const QPointF end = ReadYX(reader);
        const QPointF start = ReadYX(reader);
        const QRectF box = ReadBottomRightTopLeft(reader);
        if (!reader.Ok())
            break;
        const Player::ArcKind kind = function == kArc   ? Player::ArcKind::Arc
                                     : function == kPie ? Player::ArcKind::Pie
                                                        : Player::ArcKind::Chord;
        player_.Arc(kind, box, start, end);
        break;
    }
    case kPolygon:
    case kPolyline: {
        const std::uint16_t count = reader.U16();
        const std::vector<QPointF> points = ReadPointsXY(reader, count);
        if (!reader.Ok())
            break;
        if (function == kPolygon)
            player_.Polygon(points);
        else
            player_.Polyline(points, false);
        break;
    }
    case kPolyPolygon: {
        const std::uint16_t polygons = reader.U16();
        std::vector<std::uint16_t> counts(polygons);
        for (std::uint16_t& count : counts)
            count = reader.U16();
        std::vector<std::vector<QPointF>> all;
        for (std::uint16_t count : counts)
            all.push_back(ReadPointsXY(reader, count));
        if (reader.Ok())
            player_.PolyPolygon(all);
        break;
    }
    case kEscape: {
        // Of the escapes only the miter limit changes what is drawn: function, byte count, limit.
        constexpr std::uint16_t kSetMiterLimit = 23;
        const std::uint16_t escape = reader.U16();
        const std::uint16_t bytes = reader.U16();
        const std::int32_t limit = reader.I32();
        if (reader.Ok() && escape == kSetMiterLimit && bytes >= 4)
            player_.SetMiterLimit(limit);
        break;
    }
    case kCreatePenIndirect: {
        LogicalPen pen;
        const std::uint16_t style = reader.U16();
        pen.style = style & 0x0F;
        pen.endCap = PenEndCapOf(style);
        pen.join = PenJoinOf(style);
        pen.width = std::max<int>(reader.I16(), 0);
        reader.Skip(2);
        pen.color = ColorRef(reader.U32());
        if (reader.Ok())
            player_.CreateObjectInFreeSlot(pen);
        else
            player_.CreateObjectInFreeSlot(InertObject{});
        break;
    }
    case kCreateBrushIndirect: {
        LogicalBrush brush;
        brush.style = reader.U16();
        brush.color = ColorRef(reader.U32());
        brush.hatch = reader.U16();
        if (reader.Ok())
            player_.CreateObjectInFreeSlot(brush);
        else
            player_.CreateObjectInFreeSlot(InertObject{});
        break;
    }
    case kCreateFontIndirect: {
        const LogicalFont font = ReadFont(reader);
        if (reader.Ok())
            player_.CreateObjectInFreeSlot(font);
        else
            player_.CreateObjectInFreeSlot(InertObject{});
        break;
    }
    case kDibCreatePatternBrush: {
        const std::uint16_t style = reader.U16();
        const std::uint16_t usage = reader.U16();
        LogicalBrush brush;
        brush.style = 5;
        if (reader.Ok() && usage == 0 && style != 3)
            brush.pattern = ReadPackedDib(reader).image;
        if (brush.pattern.isNull())
            player_.CreateObjectInFreeSlot(InertObject{});
        else
            player_.CreateObjectInFreeSlot(brush);
        break;
    }
    case kCreateRegion: player_.CreateObjectInFreeSlot(ReadRegion(reader)); break;
    case kCreatePalette:
    case kCreatePatternBrush: player_.CreateObjectInFreeSlot(InertObject{}); break;
    case kTextOut: Text(reader); break;
    case kExtTextOut: ExtText(reader); break;
    case kPatBlt: {
        const std::uint32_t rop = reader.U32();
        const double height = reader.I16();
        const double width = reader.I16();
        const QPointF at = ReadYX(reader);
        if (reader.Ok())
            player_.PatternBlt(QRectF(at.x(), at.y(), width, height), rop);
        break;
    }
    case kDibBitBlt: DibBlt(reader, static_cast<std::uint32_t>(reader.Size() / 2), false); break;
    case kDibStretchBlt: DibBlt(reader, static_cast<std::uint32_t>(reader.Size() / 2), true); break;
    case kStretchDib: StretchDib(reader); break;
    case kSetDibToDevice: SetDibToDevice(reader); break;
    case kSetPixel: {
        const TColor color = ColorRef(reader.U32());
        const QPointF at = ReadYX(reader);
        if (reader.Ok())
            player_.SetPixel(at, color);
        break;
    }
    case kFillRegion:
    case kFrameRegion:
    case kInvertRegion:
    case kPaintRegion: RegionRecord(reader, function); break;
    case kFloodFill: FloodFill(reader, false); break;
    case kExtFloodFill: FloodFill(reader, true); break;
    default: break; // records without effect here: palettes, other escapes
    }
    return true;
}

void WindowsPlayer::RegionRecord(RecordReader& reader, std::uint16_t function)
{
    // The region's slot first; a fill or frame then names its brush, a frame its height and width.
    const std::uint16_t regionSlot = reader.U16();
    const std::uint16_t brushSlot = function == kFillRegion || function == kFrameRegion ? reader.U16() : 0;
    const double height = function == kFrameRegion ? reader.I16() : 0;
    const double width = function == kFrameRegion ? reader.I16() : 0;
    const LogicalRegion* region = player_.RegionObject(regionSlot);
    if (!reader.Ok() || !region)
        return;
    const std::optional<LogicalBrush> brush = player_.BrushObject(brushSlot);
    switch (function) {
    case kFillRegion:
        if (brush)
            player_.FillRegion(*region, *brush);
        break;
    case kFrameRegion:
        if (brush)
            player_.FrameRegion(*region, *brush, width, height);
        break;
    case kInvertRegion: player_.InvertRegion(*region); break;
    default: player_.PaintRegion(*region); break;
    }
}

void WindowsPlayer::FloodFill(RecordReader& reader, bool extended)
{
    constexpr std::uint16_t kSurface = 1;
    const std::uint16_t mode = extended ? reader.U16() : 0;
    const TColor color = ColorRef(reader.U32());
    const QPointF at = ReadYX(reader);
    if (reader.Ok())
        player_.FloodFill(at, color, mode == kSurface);
}

// The position follows the string, so it can only be found once the string's length and padding
// are known. A count of zero still yields a call with empty text.
void WindowsPlayer::Text(RecordReader& reader)
{
    const std::int16_t count = reader.I16();
    if (count < 0)
        return;
    const auto text = reader.Bytes(static_cast<std::uint64_t>(count));
    // Strings are padded to whole words: five characters are followed by one filler byte. Without
    // this skip y and x would be read one byte early.
    reader.Skip(count % 2);
    const QPointF at = ReadYX(reader);
    if (reader.Ok())
        player_.Text(at, 0, std::nullopt, std::string(text.begin(), text.end()), {});
}

void WindowsPlayer::ExtText(RecordReader& reader)
{
    const QPointF at = ReadYX(reader);
    const std::int16_t count = reader.I16();
    const std::uint16_t options = reader.U16();
    std::optional<QRectF> rect;
    // The rectangle is in the record only when one of these options is set. Reading it without
    // them would swallow the first eight bytes of the string. It is stored as a whole RECT, so
    // left comes first.
    if (options & (kEtoOpaque | kEtoClipped)) {
        const double left = reader.I16();
        const double top = reader.I16();
        const double right = reader.I16();
        const double bottom = reader.I16();
        rect = QRectF(QPointF(left, top), QPointF(right, bottom));
    }
    if (count < 0)
        return;
    const auto text = reader.Bytes(static_cast<std::uint64_t>(count));
    reader.Skip(count % 2);
    if (!reader.Ok())
        return;
    std::vector<int> advances;
    // Advances are optional and are used only if there is one for each byte of text. With five
    // characters and 8 bytes left, 4 < 5, so the list stays empty.
    if (reader.Remaining() / 2 >= static_cast<std::size_t>(count)) {
        for (std::int16_t i = 0; i < count; ++i)
            advances.push_back(reader.I16());
    }
    player_.Text(at, options, rect, std::string(text.begin(), text.end()), advances);
}

void WindowsPlayer::DibBlt(RecordReader& reader, std::uint32_t recordWords, bool stretch)
{
    const std::uint32_t rop = reader.U32();
    // Without a bitmap the record holds one reserved word more and nothing after the destination.
    const std::uint32_t bareWords = stretch ? 3 + 2 + 10 : 3 + 2 + 8;
    const bool bare = recordWords == bareWords;
    double sourceHeight = 0;
    double sourceWidth = 0;
    if (stretch) {
        sourceHeight = reader.I16();
        sourceWidth = reader.I16();
    }
    const QPointF source = ReadYX(reader);
    if (bare)
        reader.Skip(2);
    const double height = reader.I16();
    const double width = reader.I16();
    const QPointF at = ReadYX(reader);
    if (!reader.Ok())
        return;
    const QRectF destination(at.x(), at.y(), width, height);
    if (bare) {
        player_.PatternBlt(destination, rop);
        return;
    }
    const DibImage bitmap = ReadPackedDib(reader);
    // An unscaled blit stores no source size: the source has the same width and height as the
    // destination.
    if (!stretch) {
        sourceWidth = width;
        sourceHeight = height;
    }
    // Blits read the source as a device reads it: from the top.
    player_.Bitmap(destination, bitmap.image,
                   QRectF(source.x(), source.y(), sourceWidth, sourceHeight),
                   rop);
}

// The bitmap follows the ten parameters directly, so it is decoded last. Palette-indexed bitmaps
// draw nothing, and the source box goes through DibImage::Source, whereas DibBlt passes its box on
// unchanged.
void WindowsPlayer::StretchDib(RecordReader& reader)
{
    const std::uint32_t rop = reader.U32();
    const std::uint16_t usage = reader.U16();
    const int sourceHeight = reader.I16();
    const int sourceWidth = reader.I16();
    const QPointF source = ReadYX(reader);
    const double height = reader.I16();
    const double width = reader.I16();
    const QPointF at = ReadYX(reader);
    if (!reader.Ok() || usage != 0)
        return;
    const DibImage bitmap = ReadPackedDib(reader);
    player_.Bitmap(QRectF(at.x(), at.y(), width, height), bitmap.image,
                   bitmap.Source(source.x(), source.y(), sourceWidth, sourceHeight),
                   rop);
}

// Draws without scaling: the same width and height serve for source and destination. The record
// has no raster operation, so a plain copy is used.
void WindowsPlayer::SetDibToDevice(RecordReader& reader)
{
    const std::uint16_t usage = reader.U16();
    reader.Skip(4); // scan count and first scan: the whole bitmap is drawn
    const QPointF source = ReadYX(reader);
    const int height = reader.I16();
    const int width = reader.I16();
    const QPointF at = ReadYX(reader);
    if (!reader.Ok() || usage != 0)
        return;
    const DibImage bitmap = ReadPackedDib(reader);
    player_.Bitmap(QRectF(at.x(), at.y(), width, height), bitmap.image,
                   bitmap.Source(source.x(), source.y(), width, height),
                   kRopSrcCopy);
}

} // namespace

// Reads the placeable header and the standard header behind it, and checks them together at the
// end. That works because all reads go through the bounded reader. A metafile without a placeable
// header gives no result, as it has no bounding box to scale by.
std::optional<WindowsHeaders> ReadWindowsHeaders(std::span<const std::uint8_t> bytes)
{
    constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7u;
    constexpr std::size_t kPlaceableSize = 22;
    constexpr std::uint16_t kHeaderWords = 9;
    RecordReader reader(bytes);
    WindowsHeaders headers;
    const std::uint32_t key = reader.U32();
    reader.Skip(2);
    headers.left = reader.I16();
    headers.top = reader.I16();
    headers.right = reader.I16();
    headers.bottom = reader.I16();
    headers.unitsPerInch = reader.U16();
    // Jumps over the reserved field and the checksum to where the standard header starts.
    reader.Seek(kPlaceableSize);
    const std::uint16_t type = reader.U16();
    const std::uint16_t headerWords = reader.U16();
    reader.Skip(2 + 4);
    headers.objects = reader.U16();
    // Always 22 + 2 * 9 = 40. The size test below is needed besides Ok(), because the reads end at
    // byte 34: a 36-byte file passes Ok() but has no complete header.
    headers.recordsStart = kPlaceableSize + 2 * kHeaderWords;
    // Type 1 is a metafile in memory, 2 one on disk; both read alike.
    if (!reader.Ok() || key != kPlaceableKey || (type != 1 && type != 2) || headerWords != kHeaderWords ||
        headers.recordsStart > bytes.size())
        return std::nullopt;
    return headers;
}

void PlayWindows(std::span<const std::uint8_t> bytes, Canvas& canvas, const TRect& rect)
{
    const std::optional<WindowsHeaders> headers = ReadWindowsHeaders(bytes);
    if (!headers)
        return;
    const double left = headers->left;
    const double top = headers->top;
    const double width = static_cast<double>(headers->right) - headers->left;
    const double height = static_cast<double>(headers->bottom) - headers->top;
    // A bounding box that is empty or reversed has no usable scale, so nothing is drawn.
    if (width <= 0 || height <= 0 || rect.IsEmpty())
        return;

    // The bounding box is the first window; the viewport is rect.
    DeviceMapping mapping;
    mapping.destination = ToQRect(rect);
    mapping.offsetX = rect.Left;
    mapping.offsetY = rect.Top;
    Player player(canvas, mapping);
    // The mode comes first because GDI heeds extents only in the scalable modes. After that, with
    // a box 2000 units wide and rect 500 pixels wide, a point 1000 units from the left lands 250
    // pixels into rect.
    player.SetMapMode(MM_ANISOTROPIC);
    player.SetWindowOrg(left, top);
    player.SetWindowExt(width, height);
    player.SetViewportExt(rect.Width(), rect.Height());
    player.KeepViewport();
    // The table has to have its size before the first record runs, since records create objects in
    // it.
    player.ResizeObjectTable(headers->objects);

    WindowsPlayer records(player);
    const char* contents = reinterpret_cast<const char*>(bytes.data());
    std::size_t offset = headers->recordsStart;
    // offset never passes the end: the headers guarantee it at the start, and each size is checked
    // before it is added. The unsigned subtraction therefore cannot wrap. A file without an end
    // record stops here.
    while (bytes.size() - offset >= 6) {
        const char* record = contents + offset;
        const std::size_t size = U_WMRRECSAFE_get(record, contents + bytes.size());
        // A size below six could not cover the record's own head, and a size of zero would keep
        // the loop at the same place for ever.
        if (size < 6 || size > bytes.size() - offset)
            break;
        RecordReader reader(bytes.subspan(offset, size));
        offset += size;
        reader.Skip(4);
        const std::uint16_t function = reader.U16();
        if (!records.Play(function, reader))
            break;
    }
}

} // namespace metafile
