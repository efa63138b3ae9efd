// The canvas's shapes: each call becomes a CanvasShape with its outline in pixels, which the
// surface fills and strokes. Outlines pass through the centres of the pixels a box's edges hold,
// so a box of width w spans w - 1 from its first to its last pixel.
#include "platform/canvas.h"
#include "platform/canvas_geometry.h"
#include "platform/rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kDegreesPerRadian = 180 / std::numbers::pi;

// The outline box of a pixel box: from its first pixel's centre to its last one's.
QRectF OutlineBox(const TRect& box)
{
    return QRectF(box.Left, box.Top, std::max(box.Width() - 1, 0), std::max(box.Height() - 1, 0));
}

// The angle, in degrees counter-clockwise on the screen, of the ellipse's point on the ray from its
// centre through point (the parameter of that point, as arcs are drawn by it).
double RayAngle(const QRectF& box, QPointF point)
{
    const double rx = box.width() / 2;
    const double ry = box.height() / 2;
    const double dx = point.x() - box.center().x();
    // Screen y grows downwards, so the difference is taken the other way round to make angles run
    // counter-clockwise.
    const double dy = box.center().y() - point.y();
    // A flat box would divide by zero below, so the plain direction of the point is used instead.
    if (!(std::abs(rx) > 0) || !(std::abs(ry) > 0))
        return std::atan2(dy, dx) * kDegreesPerRadian;
    // Dividing by the radii turns the ellipse into a circle first. With radii 100 and 50, a point
    // 100 right and 50 up gives 45 degrees, not the 26.6 of its plain direction.
    return std::atan2(dy / std::abs(ry), dx / std::abs(rx)) * kDegreesPerRadian;
}

QPoint Rounded(QPointF point)
{
    return QPoint(RoundHalfEven32(point.x()), RoundHalfEven32(point.y()));
}

} // namespace

// Start and end only give directions from the box's centre and need not lie on the ellipse. The
// returned position is where the arc really ends, which ArcTo needs for the pen.
QPointF AppendArc(QPainterPath& path, const QRectF& box, QPointF start, QPointF end, bool clockwise, bool connect)
{
    const double from = RayAngle(box, start);
    double sweep = RayAngle(box, end) - from;
    // Both angles lie within half a turn of zero, so one added or removed turn is enough to give
    // the sweep the right sign. From 90 to 0 is -90 clockwise, but 270 counter-clockwise. Equal
    // angles give a whole turn, not an empty arc.
    if (clockwise) {
        if (sweep >= 0)
            sweep -= 360;
    } else if (sweep <= 0) {
        sweep += 360;
    }
    // arcTo draws a line from the current position to the arc's start. Moving there first avoids
    // that line when it is unwanted, and avoids one from the origin when the path has no elements
    // yet.
    if (!connect || path.elementCount() == 0)
        path.arcMoveTo(box, from);
    path.arcTo(box, from, sweep);
    return path.currentPosition();
}

void Canvas::Draw(CanvasShape shape)
{
    // Qt also counts a path holding just a single move as empty, so a shape that never got a line
    // or curve is dropped here.
    if (shape.outline.isEmpty())
        return;
    // The canvas's current fill mode replaces whatever rule a caller's path carried, as in
    // FillPath.
    shape.outline.setFillRule(state_.fillMode == fmWinding ? Qt::WindingFill : Qt::OddEvenFill);
    DoShape(shape);
}

void Canvas::Polyline(std::span<const QPoint> points)
{
    if (points.size() < 2)
        return;
    CanvasShape shape;
    shape.kind = CanvasShape::Kind::Polyline;
    shape.points.assign(points.begin(), points.end());
    shape.outline.moveTo(points.front());
    for (const QPoint& point : points.subspan(1))
        shape.outline.lineTo(point);
    Draw(std::move(shape));
}

void Canvas::PolyBezier(std::span<const QPoint> points)
{
    if (points.size() < 4)
        return;
    CanvasShape shape;
    shape.kind = CanvasShape::Kind::PolyBezier;
    shape.points.assign(points.begin(), points.end());
    shape.outline.moveTo(points.front());
    // Each curve takes two control points and an end point, and starts where the last one ended.
    // With 6 points the loop draws one curve from points 0 to 3 and leaves out the last two.
    for (std::size_t i = 1; i + 2 < points.size(); i += 3)
        shape.outline.cubicTo(points[i], points[i + 1], points[i + 2]);
    Draw(std::move(shape));
}

void Canvas::PolyBezierTo(std::span<const QPoint> points)
{
    if (points.size() < 3)
        return;
    std::vector<QPoint> all{state_.penPos};
    all.insert(all.end(), points.begin(), points.end());
    // The pen moves to the end of the last complete curve, not to the last point given. Five
    // points plus the pen make 6, and (6 - 1) / 3 * 3 is index 3.
    state_.penPos = all[(all.size() - 1) / 3 * 3];
    PolyBezier(all);
}

// All polygons go into one outline, so the fill mode decides what happens where they overlap.
// Those with fewer than two points are left out.
void Canvas::PolyPolygon(std::span<const std::vector<QPoint>> polygons)
{
    CanvasShape shape;
    shape.kind = CanvasShape::Kind::PolyPolygon;
    shape.filled = true;
    for (const std::vector<QPoint>& polygon : polygons) {
        if (polygon.size() < 2)
            continue;
        shape.polygons.push_back(polygon);
        shape.outline.moveTo(polygon.front());
        for (std::size_t i = 1; i < polygon.size(); ++i)
            shape.outline.lineTo(polygon[i]);
        shape.outline.closeSubpath();
    }
    Draw(std::move(shape));
}

void Canvas::Ellipse(const TRect& box)
{
    if (box.IsEmpty())
        return;
    CanvasShape shape;
    shape.kind = CanvasShape::Kind::Ellipse;
    shape.filled = true;
    shape.box = box;
    shape.outline.addEllipse(OutlineBox(box));
    Draw(std::move(shape));
}

void Canvas::DrawArc(CanvasShape::Kind kind, const TRect& box, QPoint start, QPoint end)
{
    if (box.IsEmpty())
        return;
    CanvasShape shape;
    shape.kind = kind;
    shape.box = box;
    shape.points = {start, end};
    const QRectF outlineBox = OutlineBox(box);
    switch (kind) {
    // The line from the pen to the arc is part of the outline. The pen then takes the arc's
    // rounded end on the ellipse, not the end argument; an empty box has returned earlier and
    // leaves the pen alone.
    case CanvasShape::Kind::ArcTo: {
        shape.outline.moveTo(state_.penPos);
        state_.penPos = Rounded(AppendArc(shape.outline, outlineBox, start, end, state_.arcsClockwise, true));
        break;
    }
    case CanvasShape::Kind::Pie:
        shape.filled = true;
        // Starting at the centre makes AppendArc draw the first radius, and closing the subpath
        // draws the second.
        shape.outline.moveTo(outlineBox.center());
        AppendArc(shape.outline, outlineBox, start, end, state_.arcsClockwise, true);
        shape.outline.closeSubpath();
        break;
    case CanvasShape::Kind::Chord:
        shape.filled = true;
        AppendArc(shape.outline, outlineBox, start, end, state_.arcsClockwise, false);
        shape.outline.closeSubpath();
        break;
    default: AppendArc(shape.outline, outlineBox, start, end, state_.arcsClockwise, false); break;
    }
    Draw(std::move(shape));
}

void Canvas::Arc(const TRect& box, QPoint start, QPoint end)
{
    DrawArc(CanvasShape::Kind::Arc, box, start, end);
}

void Canvas::ArcTo(const TRect& box, QPoint start, QPoint end)
{
    DrawArc(CanvasShape::Kind::ArcTo, box, start, end);
}

void Canvas::Chord(const TRect& box, QPoint start, QPoint end)
{
    DrawArc(CanvasShape::Kind::Chord, box, start, end);
}

void Canvas::Pie(const TRect& box, QPoint start, QPoint end)
{
    DrawArc(CanvasShape::Kind::Pie, box, start, end);
}

void Canvas::AngleArc(QPoint centre, int radius, double startDegrees, double sweepDegrees)
{
    if (radius < 0 || !std::isfinite(startDegrees) || !std::isfinite(sweepDegrees))
        return;
    CanvasShape shape;
    shape.kind = CanvasShape::Kind::AngleArc;
    shape.points = {centre};
    // The box's right and bottom edges lie one past its last pixel: radius 5 gives width 11, while
    // the circle's outline spans 10.
    shape.box = TRect{centre.x() - radius, centre.y() - radius, centre.x() + radius + 1, centre.y() + radius + 1};
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2.0 * radius, 2.0 * radius);
    // A sweep of more than a turn goes round the same circle again: one turn draws it.
    const double sweep = std::clamp(sweepDegrees, -360.0, 360.0);
    const double start = std::fmod(startDegrees, 360.0);
    shape.outline.moveTo(state_.penPos);
    shape.outline.arcTo(circle, start, sweep);
    // The pen uses the full sweep, not the clamped one. Start 0 with sweep 450 draws one turn, yet
    // leaves the pen at 90 degrees, the top of the circle.
    const double end = (startDegrees + sweepDegrees) / kDegreesPerRadian;
    state_.penPos = Rounded(QPointF(centre.x() + radius * std::cos(end), centre.y() - radius * std::sin(end)));
    Draw(std::move(shape));
}

void Canvas::RoundRect(const TRect& box, int cornerWidth, int cornerHeight)
{
    if (box.IsEmpty())
        return;
    CanvasShape shape;
    shape.kind = CanvasShape::Kind::RoundRect;
    shape.filled = true;
    shape.box = box;
    shape.corner = QSize(cornerWidth, cornerHeight);
    const QRectF outlineBox = OutlineBox(box);
    // The corner sizes are whole ellipse widths and heights, so they are halved, with their sign
    // ignored. The cap stops opposite corners overlapping: in a box 21 wide, a corner width of 30
    // gives 15, cut to 10.
    const double rx = std::min(std::abs(static_cast<double>(cornerWidth)) / 2, outlineBox.width() / 2);
    const double ry = std::min(std::abs(static_cast<double>(cornerHeight)) / 2, outlineBox.height() / 2);
    shape.outline.addRoundedRect(outlineBox, rx, ry);
    Draw(std::move(shape));
}

void Canvas::FillPath(const QPainterPath& path)
{
    CanvasShape shape;
    shape.filled = true;
    shape.stroked = false;
    shape.outline = path;
    Draw(std::move(shape));
}

void Canvas::StrokePath(const QPainterPath& path)
{
    CanvasShape shape;
    shape.outline = path;
    Draw(std::move(shape));
}

void Canvas::StrokeAndFillPath(const QPainterPath& path)
{
    CanvasShape shape;
    shape.filled = true;
    shape.outline = path;
    Draw(std::move(shape));
}

// Cutting.

std::optional<QLineF> CutSegment(QPointF a, QPointF b, const QRectF& bound)
{
    double t0 = 0;
    double t1 = 1;
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {a.x() - bound.left(), bound.right() - a.x(), a.y() - bound.top(), bound.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, so no crossing exists: it is wholly outside or
        // the edge does not limit it.
        if (p[i] == 0) {
            if (q[i] < 0)
                return std::nullopt;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means the segment enters across this edge, a positive one that it leaves.
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return std::nullopt;
    }
    return QLineF(QPointF(a.x() + t0 * dx, a.y() + t0 * dy), QPointF(a.x() + t1 * dx, a.y() + t1 * dy));
}

// Changes a and b only when part of the segment remains; on false they keep their values.
bool KeepInside(QPointF& a, QPointF& b, const QRectF& bound)
{
    if (bound.contains(a) && bound.contains(b))
        return true;
    const std::optional<QLineF> cut = CutSegment(a, b, bound);
    if (!cut)
        return false;
    a = cut->p1();
    b = cut->p2();
    return true;
}

QPolygonF CutPolygon(QPolygonF polygon, const QRectF& bound)
{
    // Each pass cuts against one edge and replaces polygon, so the next pass works on what is
    // left.
    auto cutAgainst = [&](auto inside, auto intersect) {
        QPolygonF result;
        for (qsizetype i = 0; i < polygon.size(); ++i) {
            const QPointF current = polygon[i];
            // For the first point this wraps to the last, so the closing edge is cut too.
            const QPointF previous = polygon[(i + polygon.size() - 1) % polygon.size()];
            if (inside(current)) {
                if (!inside(previous))
                    result.append(intersect(previous, current));
                result.append(current);
            } else if (inside(previous)) {
                result.append(intersect(previous, current));
            }
        }
        polygon = std::move(result);
    };
    // Called only for an edge with one end inside and one outside, so the two x values differ and
    // the division is sound. From (0, 0) to (10, 4) at x = 5, y is 2.
    auto atX = [](QPointF a, QPointF b, double x) {
        return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()));
    };
    auto atY = [](QPointF a, QPointF b, double y) {
        return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y);
    };
    cutAgainst([&](QPointF p) { return p.x() >= bound.left(); }, [&](QPointF a, QPointF b) { return atX(a, b, bound.left()); });
    cutAgainst([&](QPointF p) { return p.x() <= bound.right(); }, [&](QPointF a, QPointF b) { return atX(a, b, bound.right()); });
    cutAgainst([&](QPointF p) { return p.y() >= bound.top(); }, [&](QPointF a, QPointF b) { return atY(a, b, bound.top()); });
    cutAgainst([&](QPointF p) { return p.y() <= bound.bottom(); }, [&](QPointF a, QPointF b) { return atY(a, b, bound.bottom()); });
    return polygon;
}
