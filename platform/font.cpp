/*
 * Scales integers with rounding and uses that to turn font sizes in points into pixel heights at a
 * given resolution.
 */
#include "platform/font.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    std::int64_t quotient = product / denominator;
    const std::int64_t remainder = product % denominator;
    // The sign comes from product and denominator, since a quotient of 0 has none: -1 × 1 / 2
    // gives -1.
    if (2 * std::llabs(remainder) >= std::llabs(static_cast<std::int64_t>(denominator)))
        quotient += ((product < 0) != (denominator < 0)) ? -1 : 1;
    if (quotient > std::numeric_limits<int>::max() || quotient < std::numeric_limits<int>::min())
        return -1;
    return static_cast<int>(quotient);
}

int PointsToPixels(int points, int dpi)
{
    return MulDiv(points, dpi, 72);
}

int FontPixelHeight(const Font& font, int dpi)
{
    return font.height != 0 ? font.height : -PointsToPixels(font.size, dpi);
}
