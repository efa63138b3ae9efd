#pragma once
// A font as report objects and canvases hold it: face name, size in points or height in pixels,
// style, colour, character set and escapement.
#include "platform/codepage.h"
#include "platform/color.h"

#include <string>

// Style bits, the same word that streams and the property "FONT.STYLE" store.
enum FontStyleBits : int {
    fsItalic = 1,
    fsBold = 2,
    fsUnderline = 4,
    fsStrikeOut = 8,
};

struct Font {
    std::string name = "Arial"; // face name, program code page
    int size = 10;              // points; gives the pixel height when height is 0
    // Pixels on the canvas it is selected into: below 0 the em (character) height, above 0 the cell
    // height (em plus internal leading), 0 to take the height from size and the canvas's resolution.
    int height = 0;
    int style = 0; // FontStyleBits
    TColor color = clBlack;
    int charset = kDefaultCharset;
    int escapement = 0; // tenths of a degree, counter-clockwise; 900 runs the text upward

    bool operator==(const Font&) const = default;
};

// number × numerator / denominator with the platform's rounding of the exact quotient (halves away
// from zero), in 64 bits; a zero denominator gives -1.
int MulDiv(int number, int numerator, int denominator);

// The em height in pixels of a size in points at a resolution: MulDiv(size, dpi, 72).
int PointsToPixels(int points, int dpi);

// The height a canvas selects for a font: its height, or minus the pixels of its size at dpi.
int FontPixelHeight(const Font& font, int dpi);
