/*
 * Rounds as a double first, then narrows to 64 and to 32 bits, with a range check before each
 * cast.
 */
#include "platform/rounding.h"

#include <cfenv>
#include <cmath>
#include <limits>

double RoundHalfEvenValue(double value)
{
    // nearbyint follows the current rounding mode; make sure it is to-nearest (ties to even).
    const int previous = std::fegetround();
    if (previous != FE_TONEAREST)
        std::fesetround(FE_TONEAREST);
    const double result = std::nearbyint(value);
    // The caller's rounding mode is put back, so other arithmetic on this thread is not affected.
    if (previous != FE_TONEAREST)
        std::fesetround(previous);
    return result;
}

std::int64_t RoundHalfEven(double value)
{
    // NaN would fail both range tests below and reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    const double rounded = RoundHalfEvenValue(value);
    // As a double this literal is 2^63, one above the largest 64-bit integer, so equality must
    // saturate too.
    if (rounded >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (rounded <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
}

std::int32_t RoundHalfEven32(double value)
{
    const std::int64_t rounded = RoundHalfEven(value);
    if (rounded > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (rounded < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(rounded);
}
