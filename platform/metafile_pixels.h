#pragma once
// Canvas coordinates as the metafile player makes them: every mapped point is held within
// kPixelLimit of the origin, so that no width or height of a damaged record overflows, and rounds
// halves to even.
#include "platform/rounding.h"

#include <QPoint>
#include <QPointF>
#include <algorithm>
#include <cmath>

namespace metafile {

constexpr double kPixelLimit = 1 << 24;

inline int ToPixelValue(double value)
{
    if (!(value > -kPixelLimit)) // NaN too
        return -static_cast<int>(kPixelLimit);
    if (value > kPixelLimit)
        return static_cast<int>(kPixelLimit);
    return RoundHalfEven32(value);
}

inline QPoint Rounded(QPointF point)
{
    return QPoint(ToPixelValue(point.x()), ToPixelValue(point.y()));
}

inline QPointF Clamped(QPointF point)
{
    auto clamp = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, -kPixelLimit, kPixelLimit); };
    return QPointF(clamp(point.x()), clamp(point.y()));
}

} // namespace metafile
