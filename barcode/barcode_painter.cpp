/*
 * Centres a caption along the picture edge that the barcode's bottom has turned to: bottom at 0,
 * right at 90, top at 180.
 */
#include "barcode/barcode_painter.h"

#include "platform/rounding.h"

namespace {

constexpr int kCaptionHeight = 12;

} // namespace

void PaintBarcodeCaption(BarcodePainter& painter, std::string_view text, double rotation, int pictureWidth,
                         int pictureHeight)
{
    const int w = painter.TextWidth(text);
    BarcodePoint origin;
    // The comparisons are exact, so any other angle, 360 included, is placed as for 270. For width
    // 200 and text 60, the start is x = 70 at 0 degrees and x = 130 at 180.
    if (rotation == 0)
        origin = {(pictureWidth - w) / 2, pictureHeight - kCaptionHeight};
    else if (rotation == 90)
        origin = {pictureWidth - kCaptionHeight, pictureHeight - (pictureHeight - w) / 2};
    else if (rotation == 180)
        origin = {pictureWidth - (pictureWidth - w) / 2, kCaptionHeight};
    else
        origin = {kCaptionHeight, (pictureHeight - w) / 2};
    painter.DrawText(origin, text, RoundHalfEven32(rotation));
}
