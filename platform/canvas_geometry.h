#pragma once
// Cutting lines and polygons to a rectangle: shapes whose points lie far outside what can show are
// cut before they are painted, so that no edge is walked across millions of pixels and no
// coordinate overflows the painter's. Inside the rectangle nothing changes.
#include "platform/canvas.h"

#include <QLineF>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <optional>

// The part of the segment inside bound (Liang and Barsky), or nothing.
std::optional<QLineF> CutSegment(QPointF a, QPointF b, const QRectF& bound);
// The segment from a to b cut to bound in place; false when none of it is inside.
bool KeepInside(QPointF& a, QPointF& b, const QRectF& bound);
// The polygon cut to bound (Sutherland and Hodgman): its winding around every point of bound, and
// so its fill there by either rule, is unchanged.
QPolygonF CutPolygon(QPolygonF polygon, const QRectF& bound);

// The outline of a wide pen's stroke along spine, centred on it, with the pen's end caps and joins;
// a pen of width 1 or less strokes one pixel wide. Qt measures a miter from the line's middle, in pen
// widths; the pen's limit counts from the inner corner, twice as far. A longer miter is bevelled.
QPainterPath PenOutline(const QPainterPath& spine, const Pen& pen);
