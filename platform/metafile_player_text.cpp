// Text and bitmaps of the player.
#include "platform/metafile_player.h"

#include "platform/codepage.h"
#include "platform/image.h"
#include "platform/metafile_pixels.h"
#include "platform/metafile_reader.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace metafile {

// Text.

void Player::Text(QPointF reference, unsigned options, const std::optional<QRectF>& rect, const std::string& bytes,
                  std::span<const int> advances)
{
    TextInCharset(reference, options, rect, bytes, advances, dc_.font.font.charset);
}

void Player::UnicodeText(QPointF reference, unsigned options, const std::optional<QRectF>& rect, const QString& text,
                         std::span<const int> advances)
{
    // Unicode text goes to the canvas in the font's code page; text that code page cannot hold is
    // tried in the program's own (Cyrillic in a font the writer left at another character set).
    int charset = dc_.font.font.charset;
    std::string bytes = EncodeCharset(text, charset);
    if (DecodeCharset(bytes, charset) != text) {
        std::string program = EncodeCharset(text, kRussianCharset);
        if (DecodeCharset(program, kRussianCharset) == text) {
            bytes = std::move(program);
            charset = kRussianCharset;
        }
    }
    TextInCharset(reference, options, rect, bytes, advances, charset);
}

void Player::TextInCharset(QPointF reference, unsigned options, const std::optional<QRectF>& rect,
                           const std::string& bytes, std::span<const int> advances, int charset)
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
    } else {
        width = canvas_.TextWidth(bytes);
    }

    const FontMetrics& metrics = canvas_.GetTextMetrics();
    double along = 0;
    switch (dc_.textAlign & TA_HORIZONTAL) {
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
    // Text in a path would add its glyphs' outlines, which are not kept: it is left out there.
    if (!DrawsNothing() && !BuildingPath())
        canvas_.ExtTextOut(ToPixelValue(origin.x()), ToPixelValue(origin.y()),
                           options & (kEtoOpaque | kEtoClipped | kEtoRtlReading), box, bytes, deviceAdvances);

    if (updatePosition && scaleX > 0) {
        const double logicalWidth = width / scaleX * (toDevice_.m11() < 0 ? -1 : 1);
        switch (dc_.textAlign & TA_HORIZONTAL) {
        case TA_RIGHT: dc_.position.rx() -= logicalWidth; break;
        case TA_CENTER: break;
        default: dc_.position.rx() += logicalWidth; break;
        }
    }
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

void Player::Bitmap(const QRectF& destination, const QImage& image, const QRectF& source, std::uint32_t rop)
{
    if (image.isNull() || DrawsNothing())
        return;
    (void)rop; // every operation with a source draws the source: the common copy
    const QRectF wanted = source.normalized() & QRectF(image.rect());
    if (wanted.isEmpty())
        return;
    const QRect pixels = QRect(QPoint(static_cast<int>(std::floor(wanted.left())), static_cast<int>(std::floor(wanted.top()))),
                               QPoint(static_cast<int>(std::ceil(wanted.right())) - 1,
                                      static_cast<int>(std::ceil(wanted.bottom())) - 1)) &
                         image.rect();
    if (pixels.isEmpty())
        return;
    QImage part = pixels == image.rect() ? image : image.copy(pixels);
    if (!AxisAligned()) {
        TurnedBitmap(destination, part);
        return;
    }
    const QPointF a = ToDevice(destination.topLeft());
    const QPointF b = ToDevice(QPointF(destination.left() + destination.width(), destination.top() + destination.height()));
    const bool mirrorX = b.x() < a.x();
    const bool mirrorY = b.y() < a.y();
    if (mirrorX || mirrorY)
        part = part.mirrored(mirrorX, mirrorY);
    const TRect rect{ToPixelValue(std::min(a.x(), b.x())), ToPixelValue(std::min(a.y(), b.y())),
                     ToPixelValue(std::max(a.x(), b.x())), ToPixelValue(std::max(a.y(), b.y()))};
    canvas_.StretchDraw(rect, part);
}

void Player::TurnedBitmap(const QRectF& destination, const QImage& image)
{
    // Painted through the transform onto an image of the pixels it covers where they can show
    // (coarser when they are more than an image may have), which the canvas then draws.
    const QTransform placed = QTransform::fromScale(destination.width() / image.width(), destination.height() / image.height()) *
                              QTransform::fromTranslate(destination.left(), destination.top()) * toDevice_;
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
