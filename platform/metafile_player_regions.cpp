// Pixels, regions and flood fills of the player: what GDI draws a pixel or a set of rectangles at
// a time rather than as an outline.
#include "platform/metafile_player.h"

#include "platform/metafile_pixels.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace metafile {

namespace {

TRect FromQRect(const QRect& rect)
{
    return TRect{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
}

// The image a canvas paints on, when its pixels can be read.
const QImage* ReadableImage(Canvas& canvas)
{
    auto* painterCanvas = dynamic_cast<PainterCanvas*>(&canvas);
    if (!painterCanvas)
        return nullptr;
    QPaintDevice* device = painterCanvas->Painter().device();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    return static_cast<const QImage*>(device);
}

} // namespace

void Player::SetPixel(QPointF point, TColor color)
{
    if (DrawsNothing() || BuildingPath())
        return;
    // A reference pixel covers the device mapping's scale in canvas pixels, and at least one.
    const QPoint at = ToPixel(point);
    const int width = std::max(1, ToPixelValue(std::abs(mapping_.scaleX)));
    const int height = std::max(1, ToPixelValue(std::abs(mapping_.scaleY)));
    canvas_.SetBrush(Brush{color, bsSolid, {}});
    canvas_.FillRect(TRect{at.x(), at.y(), at.x() + width, at.y() + height});
}

QRegion Player::DeviceRegion(const LogicalRegion& region) const
{
    // Each rectangle cut to where it can show before they are joined: however many rectangles and
    // however they cross, the joined region has no more pieces than the pixels that show.
    const QRect bound = ShowingBound().toAlignedRect();
    std::vector<QRect> rects;
    rects.reserve(std::min(region.rects.size(), kMaxRegionRects));
    for (const QRect& rect : region.rects) {
        if (rects.size() >= kMaxRegionRects)
            break;
        const QRectF box(QPointF(rect.left(), rect.top()), QPointF(rect.right() + 1.0, rect.bottom() + 1.0));
        for (const QRect& piece : LogicalRectRegion(box) & bound)
            rects.push_back(piece);
    }
    return RegionFromRects(rects);
}

void Player::FillDeviceRegion(const QRegion& region, const LogicalBrush& brush)
{
    if (region.isEmpty() || DrawsNothing())
        return;
    const LogicalBrush selected = dc_.brush;
    dc_.brush = brush;
    ApplyDrawingState();
    dc_.brush = selected;
    for (const QRect& rect : region)
        canvas_.FillRect(FromQRect(rect));
}

void Player::FillRegion(const LogicalRegion& region, const LogicalBrush& brush)
{
    if (BuildingPath())
        return;
    FillDeviceRegion(DeviceRegion(region), brush);
}

void Player::FrameRegion(const LogicalRegion& region, const LogicalBrush& brush, double width, double height)
{
    if (BuildingPath())
        return;
    // The frame is what the region loses when it shrinks by the brush's width on the left and
    // right and its height at the top and bottom.
    const int across = std::clamp(ToPixelValue(std::abs(width * std::hypot(toDevice_.m11(), toDevice_.m12()))), 1, 1 << 16);
    const int down = std::clamp(ToPixelValue(std::abs(height * std::hypot(toDevice_.m21(), toDevice_.m22()))), 1, 1 << 16);
    const QRegion whole = DeviceRegion(region);
    const QRegion inner = whole & whole.translated(across, 0) & whole.translated(-across, 0) & whole.translated(0, down) &
                          whole.translated(0, -down);
    FillDeviceRegion(whole - inner, brush);
}

void Player::InvertRegion(const LogicalRegion& region)
{
    if (BuildingPath() || DrawsNothing())
        return;
    const QRegion device = DeviceRegion(region);
    // A white pen in exclusive-or turns every pixel it covers into its inverse: one row at a time.
    Pen pen;
    pen.color = clWhite;
    pen.width = 1;
    pen.mode = pmXor;
    canvas_.SetPen(pen);
    for (const QRect& rect : device) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            canvas_.MoveTo(rect.left(), y);
            canvas_.LineTo(rect.right() + 1, y);
        }
    }
}

const LogicalRegion* Player::RegionObject(std::size_t slot) const
{
    return slot < objects_.size() ? std::get_if<LogicalRegion>(&objects_[slot]) : nullptr;
}

void Player::FloodFill(QPointF point, TColor color, bool surface)
{
    if (BuildingPath() || DrawsNothing())
        return;
    const QImage* image = ReadableImage(canvas_);
    if (!image || image->isNull())
        return;
    // Only pixels that can be drawn on take part: those of the image within the clip's box.
    QRect area = image->rect();
    if (visibleArea_)
        area &= *visibleArea_;
    if (dc_.clip)
        area &= dc_.clip->boundingRect();
    const QPoint start = ToPixel(point);
    if (!area.contains(start))
        return;
    const QRgb wanted = ToQColor(color).rgb() & 0xFFFFFF;
    auto fills = [&](int x, int y) {
        const bool same = (image->pixel(x, y) & 0xFFFFFF) == wanted;
        return surface ? same : !same;
    };
    // Every fill pays for the pixels it looks at and an eighth of its area for its bookkeeping.
    const std::int64_t bookkeeping = static_cast<std::int64_t>(area.width()) * area.height() / 8;
    if (floodPixelsLeft_ <= bookkeeping || !fills(start.x(), start.y()))
        return;
    floodPixelsLeft_ -= bookkeeping;
    // Spans of a row, found from seeds; each pixel is looked at a bounded number of times.
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(area.width()) * static_cast<std::size_t>(area.height()));
    auto index = [&](int x, int y) {
        return static_cast<std::size_t>(y - area.top()) * static_cast<std::size_t>(area.width()) +
               static_cast<std::size_t>(x - area.left());
    };
    std::vector<QPoint> seeds{start};
    std::vector<QRect> spans;
    while (!seeds.empty() && floodPixelsLeft_ > 0) {
        const QPoint seed = seeds.back();
        seeds.pop_back();
        if (seen[index(seed.x(), seed.y())] || !fills(seed.x(), seed.y()))
            continue;
        int left = seed.x();
        int right = seed.x();
        while (left > area.left() && !seen[index(left - 1, seed.y())] && fills(left - 1, seed.y()))
            --left;
        while (right < area.right() && !seen[index(right + 1, seed.y())] && fills(right + 1, seed.y()))
            ++right;
        floodPixelsLeft_ -= right - left + 1;
        for (int x = left; x <= right; ++x)
            seen[index(x, seed.y())] = 1;
        spans.emplace_back(QPoint(left, seed.y()), QPoint(right, seed.y()));
        for (const int y : {seed.y() - 1, seed.y() + 1}) {
            if (y < area.top() || y > area.bottom())
                continue;
            for (int x = left; x <= right; ++x) {
                // One seed for each run of fillable pixels above and below the span.
                if (!seen[index(x, y)] && fills(x, y) && (x == left || seen[index(x - 1, y)] || !fills(x - 1, y)))
                    seeds.emplace_back(x, y);
            }
            floodPixelsLeft_ -= right - left + 1;
        }
    }
    // The spans are filled once all are found: filling while looking would change what is looked at.
    FillDeviceRegion(RegionFromRects(spans), dc_.brush);
}

} // namespace metafile
