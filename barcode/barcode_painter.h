#pragma once
// What the barcode encoder paints on: filled polygons for bars and spaces and, for the caption under
// the bars, text in one fixed font. Coordinates are pixels of the surface, y growing downwards. The
// barcode object implements it over the report canvas; tests implement it over a QImage.
#include <array>
#include <cstdint>
#include <string_view>

// 0x00BBGGRR, the colour values stored files hold (the same as TColor).
using BarcodeColor = std::int32_t;

struct BarcodePoint {
    int x = 0;
    int y = 0;
    bool operator==(const BarcodePoint&) const = default;
};

class BarcodePainter {
public:
    virtual ~BarcodePainter() = default;

    // The surface's font, pen and brush are kept before a barcode is painted and brought back after.
    virtual void SaveState() = 0;
    virtual void RestoreState() = 0;

    // Fills the polygon through the four corners in color and outlines it with a one-pixel pen of the
    // same colour, so that the corner pixels belong to it (a polygon with corners x and x + d - 1 is
    // d pixels wide).
    virtual void FillPolygon(const std::array<BarcodePoint, 4>& corners, BarcodeColor color) = 0;

    // The caption font is a fixed-pitch font 12 pixels high, black. TextWidth measures text unrotated;
    // DrawText puts the top-left corner of the text cell at origin and turns the text angle degrees
    // counter-clockwise about it.
    virtual int TextWidth(std::string_view text) = 0;
    virtual void DrawText(BarcodePoint origin, std::string_view text, int angle) = 0;
};

// The caption of a barcode picture of pictureWidth x pictureHeight pixels painted at rotation degrees
// (0, 90, 180; any other angle is placed as 270): centred along the bars, on the side the bars leave
// free for it, 12 pixels deep.
void PaintBarcodeCaption(BarcodePainter& painter, std::string_view text, double rotation, int pictureWidth,
                         int pictureHeight);
