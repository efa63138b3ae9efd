// Text and bitmaps of the player.
#include "platform/metafile_player.h"

#include "platform/codepage.h"
#include "platform/image.h"
#include "platform/metafile_pixels.h"
#include "platform/metafile_reader.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace metafile {

// Text.

void Player::Text(QPointF reference, unsigned options, const std::optional<QRectF>& rect, const std::string& bytes,
                  std::span<const int> advances)
{
    const int charset = dc_.font.font.charset;
    TextInCharset(reference, options, rect, bytes, DecodeFontText(bytes, charset, dc_.font.font.name), advances, charset);
}

void Player::UnicodeText(QPointF reference, unsigned options, const std::optional<QRectF>& rect, const QString& text,
                         std::span<const int> advances)
{
    // Unicode text goes to the canvas in the font's code page; text that code page cannot hold is
    // tried in the program's own (Cyrillic in a font the writer left at another character set).
    // Then the code pages of the other scripts: Hebrew or Greek in a font left at the Western set.
    // A symbol face keeps the bytes of its own table: "✔" in Wingdings is its byte, not "?".
    int charset = dc_.font.font.charset;
    const std::string& face = dc_.font.font.name;
    std::string bytes = EncodeFontText(text, charset, face);
    if (DecodeFontText(bytes, charset, face) != text) {
        constexpr int kOtherCharsets[] = {kRussianCharset, 177 /* Hebrew */, 178 /* Arabic */, 161 /* Greek */,
                                          162 /* Turkish */, 186 /* Baltic */, kEastEuropeCharset, 163 /* Vietnamese */,
                                          222 /* Thai */};
        for (const int other : kOtherCharsets) {
            std::string encoded = EncodeCharset(text, other);
            if (DecodeCharset(encoded, other) == text) {
                bytes = std::move(encoded);
                charset = other;
                break;
            }
        }
    }
    TextInCharset(reference, options, rect, bytes, text, advances, charset);
}

void Player::TextInCharset(QPointF reference, unsigned options, const std::optional<QRectF>& rect,
                           const std::string& bytes, const QString& text, std::span<const int> advances,
                           int charset)
{
    const bool updatePosition = dc_.textAlign & TA_UPDATECP;
    const QPointF anchor = ToDevice(updatePosition ? dc_.position : reference);
    // The lengths of the logical axes on the canvas; a world transform that turns also turns the text.
    const double scaleX = std::hypot(toDevice_.m11(), toDevice_.m12());
    const double scaleY = std::hypot(toDevice_.m21(), toDevice_.m22());
    const double turn = std::atan2(-dc_.world.m12(), dc_.world.m11()) * 180 / std::numbers::pi;

    Font font = dc_.font.font;
    font.color = dc_.textColor;
    font.charset = charset;
    font.escapement %= 3600; // a turn is a turn, and no record's angle overflows when negated
    if (turn != 0)
        font.escapement = (font.escapement + RoundHalfEven32(turn * 10)) % 3600;
    if (font.height != 0) {
        int height = ToPixelValue(font.height * scaleY);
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
    }
    // Joined letters and ligatures come from Qt's shaping (a path takes a glyph a character).
    const bool shaped = Canvas::NeedsShaping(text) && !BuildingPath();
    if (advances.empty())
        width = shaped ? canvas_.Shape(text, options & kEtoRtlReading).width : canvas_.TextWidth(bytes);

    const FontMetrics& metrics = canvas_.GetTextMetrics();
    // A right-to-left layout mirrors the picture but not its glyphs: left and right alignment swap.
    unsigned horizontal = dc_.textAlign & TA_HORIZONTAL;
    if ((dc_.layout & kLayoutRtl) && horizontal != TA_CENTER)
        horizontal = horizontal == TA_RIGHT ? 0u : unsigned{TA_RIGHT};
    double along = 0;
    switch (horizontal) {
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
    if (shaped) {
        if (!DrawsNothing())
            canvas_.ShapedTextOut(ToPixelValue(origin.x()), ToPixelValue(origin.y()),
                                  options & (kEtoOpaque | kEtoClipped | kEtoRtlReading), box, text, deviceAdvances);
    } else {
        // Right-to-left text goes to the canvas in the order it shows, from the left.
        std::string shown = bytes;
        VisualOrder(canvas_.Decode(bytes), options & kEtoRtlReading, shown, deviceAdvances);
        if (BuildingPath())
            AddTextToPath(origin, font.escapement, shown, deviceAdvances);
        else if (!DrawsNothing())
            canvas_.ExtTextOut(ToPixelValue(origin.x()), ToPixelValue(origin.y()),
                               options & (kEtoOpaque | kEtoClipped | kEtoRtlReading), box, shown, deviceAdvances);
    }

    if (updatePosition && scaleX > 0) {
        const double logicalWidth = width / scaleX * (toDevice_.m11() < 0 ? -1 : 1);
        switch (dc_.textAlign & TA_HORIZONTAL) {
        case TA_RIGHT: dc_.position.rx() -= logicalWidth; break;
        case TA_CENTER: break;
        default: dc_.position.rx() += logicalWidth; break;
        }
    }
}

namespace {

bool RightToLeft(QChar c)
{
    const QChar::Direction direction = c.direction();
    return direction == QChar::DirR || direction == QChar::DirAL;
}

} // namespace

void Player::VisualOrder(const QString& text, bool rtlReading, std::string& bytes, std::vector<int>& advances)
{
    // Single-byte code pages: one character a byte.
    if (text.size() != static_cast<qsizetype>(bytes.size()) || text.size() < 1 ||
        (!rtlReading && std::none_of(text.begin(), text.end(), RightToLeft)))
        return;
    // Qt's layout places each character: the x of its glyph orders them as they show. (Longer
    // text, which one line of a picture does not hold, keeps its order.)
    constexpr qsizetype kMaxReordered = 8192;
    if (text.size() > kMaxReordered)
        return;
    QTextLayout layout(text);
    QTextOption option;
    option.setTextDirection(rtlReading ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return;
    struct Placed {
        double left;
        bool rightToLeft;
        std::size_t index;
    };
    std::vector<Placed> placed;
    placed.reserve(bytes.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QList<QGlyphRun> runs = layout.glyphRuns(static_cast<int>(i), 1);
        const bool shown = !runs.isEmpty() && !runs.first().positions().isEmpty();
        // A character without a glyph of its own (a mark joined to its letter) stays after the one before.
        const double left = shown ? runs.first().positions().first().x() : (placed.empty() ? 0 : placed.back().left);
        placed.push_back({left, shown ? runs.first().isRightToLeft() : RightToLeft(text[i]), static_cast<std::size_t>(i)});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.left < b.left; });
    std::string visual;
    visual.reserve(bytes.size());
    std::vector<int> visualAdvances;
    for (const Placed& p : placed) {
        char byte = bytes[p.index];
        // Brackets in a right-to-left run show mirrored.
        const auto ascii = static_cast<unsigned char>(byte);
        if (p.rightToLeft && ascii < 0x80 && QChar(ascii).hasMirrored())
            byte = static_cast<char>(QChar(ascii).mirroredChar().unicode());
        visual.push_back(byte);
        if (!advances.empty())
            visualAdvances.push_back(advances[p.index]);
    }
    bytes = std::move(visual);
    if (!advances.empty())
        advances = std::move(visualAdvances);
}

void Player::AddTextToPath(QPointF origin, int escapement, const std::string& bytes, std::span<const int> advances)
{
    // The outlines of the glyphs the canvas would draw, each at its advance along the baseline.
    const FontFace& face = canvas_.CurrentFace();
    const QString text = canvas_.Decode(bytes);
    std::vector<quint32> glyphs;
    face.Glyphs(text, glyphs);
    std::vector<int> widths;
    face.Advances(text, widths);
    QTransform place;
    place.translate(origin.x(), origin.y());
    place.rotate(-(escapement % 3600) / 10.0);
    place.translate(0, face.Metrics().ascent);
    const QRawFont& font = face.GlyphFont();
    double along = 0;
    QPainterPath outlines;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        QPainterPath glyph = font.pathForGlyph(glyphs[i]);
        glyph.translate(along, 0);
        outlines.addPath(glyph);
        along += i < advances.size() ? advances[i] : (i < widths.size() ? widths[i] + canvas_.GetTextCharacterExtra() : 0);
        // A text that would make the path outgrow what it may hold stops adding at once.
        if (dc_.path->path.elementCount() + outlines.elementCount() > kMaxPathElements) {
            dc_.path->path = QPainterPath();
            dc_.path->dropped = true;
            return;
        }
    }
    AddToPath(place.map(outlines), false);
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

DibImage DibImage::DecodeWithAlpha(std::span<const std::uint8_t> header, std::span<const std::uint8_t> pixels)
{
    DibImage result = Decode(header, pixels);
    RecordReader reader(header);
    const std::uint32_t size = reader.U32();
    const std::int32_t width = reader.I32();
    reader.Skip(6);
    const std::uint16_t bitCount = reader.U16();
    const std::uint32_t compression = reader.U32();
    constexpr std::uint32_t kRgb = 0;
    if (result.image.isNull() || !reader.Ok() || size < 40 || bitCount != 32 || compression != kRgb ||
        width != result.image.width())
        return result;
    // Rows of blue, green, red and alpha, the colours already multiplied by the alpha.
    const int height = result.image.height();
    const std::uint64_t stride = 4ull * static_cast<std::uint64_t>(width);
    if (pixels.size() / stride < static_cast<std::uint64_t>(height))
        return result;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels.data() + stride * static_cast<std::uint64_t>(result.bottomUp ? height - 1 - y : y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = row + 4 * x;
            const int alpha = p[3];
            // A colour above its alpha is no premultiplied colour: it is held to the alpha.
            out[x] = qRgba(std::min<int>(p[2], alpha), std::min<int>(p[1], alpha), std::min<int>(p[0], alpha), alpha);
        }
    }
    result.image = std::move(image);
    return result;
}

QRectF DibImage::Source(double x, double y, double width, double height) const
{
    if (bottomUp)
        y = image.height() - y - height;
    return QRectF(x, y, width, height);
}

QImage SourcePart(const QImage& image, const QRectF& source)
{
    const QRectF wanted = source.normalized() & QRectF(image.rect());
    if (wanted.isEmpty())
        return {};
    const QRect pixels = QRect(QPoint(static_cast<int>(std::floor(wanted.left())), static_cast<int>(std::floor(wanted.top()))),
                               QPoint(static_cast<int>(std::ceil(wanted.right())) - 1,
                                      static_cast<int>(std::ceil(wanted.bottom())) - 1)) &
                         image.rect();
    if (pixels.isEmpty())
        return {};
    return pixels == image.rect() ? image : image.copy(pixels);
}

QImage WithoutColor(const QImage& image, TColor key)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb wanted = ToQColor(key).rgb() & 0xFFFFFF;
    for (int y = 0; y < result.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            if ((row[x] & 0xFFFFFF) == wanted)
                row[x] = 0;
        }
    }
    return result;
}

QImage Masked(const QImage& image, const QImage& mask, QPoint maskOrigin, bool setShows)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QPoint at = maskOrigin + QPoint(x, y);
            // Beyond the mask its bits count as clear.
            const bool set = mask.rect().contains(at) && qGray(mask.pixel(at)) >= 128;
            if (set != setShows)
                row[x] = 0;
        }
    }
    return result;
}

void Player::Bitmap(const QRectF& destination, const QImage& image, const QRectF& source, std::uint32_t rop)
{
    if (image.isNull() || DrawsNothing())
        return;
    (void)rop; // every operation with a source draws the source: the common copy
    QImage part = SourcePart(image, source);
    if (part.isNull())
        return;
    if (!AxisAligned()) {
        TurnedBitmap(destination, part);
        return;
    }
    const QPointF a = ToDevice(destination.topLeft());
    const QPointF b = ToDevice(QPointF(destination.left() + destination.width(), destination.top() + destination.height()));
    // A right-to-left layout mirrors bitmaps with the picture, unless they keep their orientation.
    const bool kept = (dc_.layout & kLayoutRtl) && (dc_.layout & kLayoutBitmapOrientationPreserved);
    const bool mirrorX = (b.x() < a.x()) != kept;
    const bool mirrorY = b.y() < a.y();
    if (mirrorX || mirrorY)
        part = part.mirrored(mirrorX, mirrorY);
    const TRect rect{ToPixelValue(std::min(a.x(), b.x())), ToPixelValue(std::min(a.y(), b.y())),
                     ToPixelValue(std::max(a.x(), b.x())), ToPixelValue(std::max(a.y(), b.y()))};
    canvas_.StretchDraw(rect, part);
}

void Player::TurnedBitmap(const QRectF& destination, const QImage& image)
{
    TransformedBitmap(QTransform::fromScale(destination.width() / image.width(), destination.height() / image.height()) *
                          QTransform::fromTranslate(destination.left(), destination.top()),
                      image);
}

void Player::ParallelogramBitmap(const std::array<QPointF, 3>& corners, const QImage& image)
{
    if (image.isNull() || DrawsNothing() || BuildingPath())
        return;
    // Image pixels to the parallelogram: its x axis along the top edge, its y axis down the left.
    const QPointF across = (corners[1] - corners[0]) / image.width();
    const QPointF down = (corners[2] - corners[0]) / image.height();
    const QTransform placed(across.x(), across.y(), down.x(), down.y(), corners[0].x(), corners[0].y());
    if (!placed.isInvertible())
        return;
    TransformedBitmap(placed, image);
}

void Player::TransformedBitmap(const QTransform& imageToLogical, const QImage& image)
{
    // Painted through the transform onto an image of the pixels it covers where they can show
    // (coarser when they are more than an image may have), which the canvas then draws.
    const QTransform placed = imageToLogical * toDevice_;
    const QRect covered = (placed.mapRect(QRectF(image.rect())) & ShowingBound()).toAlignedRect();
    if (covered.isEmpty())
        return;
    const double pixels = static_cast<double>(covered.width()) * covered.height();
    const double scale = pixels > kMaxDrawnPixels ? std::sqrt(kMaxDrawnPixels / pixels) : 1.0;
    QImage turned(std::max(1, static_cast<int>(std::ceil(covered.width() * scale))),
                  std::max(1, static_cast<int>(std::ceil(covered.height() * scale))), QImage::Format_ARGB32_Premultiplied);
    turned.fill(Qt::transparent);
    QPainter painter(&turned);
    painter.setTransform(placed * QTransform::fromTranslate(-covered.left(), -covered.top()) * QTransform::fromScale(scale, scale));
    painter.drawImage(QPointF(0, 0), image);
    painter.end();
    canvas_.StretchDraw(TRect{covered.left(), covered.top(), covered.right() + 1, covered.bottom() + 1}, turned);
}

void Player::AlphaBlend(const QRectF& destination, QImage image, const QRectF& source, int constantAlpha)
{
    if (image.isNull())
        return;
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (constantAlpha < 255) {
        // Premultiplied: every channel takes the constant share.
        const int alpha = std::clamp(constantAlpha, 0, 255);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = row[x];
                auto share = [&](int channel) { return (channel * alpha + 127) / 255; };
                row[x] = qRgba(share(qRed(pixel)), share(qGreen(pixel)), share(qBlue(pixel)), share(qAlpha(pixel)));
            }
        }
    }
    Bitmap(destination, image, source, kRopSrcCopy);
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
