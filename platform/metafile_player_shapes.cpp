// Shapes, paths and gradients of the player. Each shape is built as its logical outline; inside a
// path it goes into the path through the transform, otherwise the canvas draws it with the shape's
// own primitive where the axes stay, or as the transformed outline.
#include "platform/metafile_player.h"

#include "platform/canvas_geometry.h"
#include "platform/metafile_pixels.h"

#include <QLineF>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace metafile {

namespace {

// A path holding one figure: a move to start, then a line to each point. With no points it holds
// the move alone, so callers that have no current position to start from pass the first point as
// start and the rest as points.
QPainterPath LogicalPolyline(QPointF start, std::span<const QPointF> points)
{
    QPainterPath path;
    path.moveTo(start);
    for (const QPointF& point : points)
        path.lineTo(point);
    return path;
}

// Curves through start and the control and end points that follow, three a curve; the end of the
// last whole curve.
QPointF AppendBeziers(QPainterPath& path, std::span<const QPointF> points)
{
    // Points left over after the last group of three are ignored: of 7 points, 0 to 2 and 3 to 5
    // make two curves and point 6 is unused, so the end returned is point 5. With fewer than
    // three, no curve is added and the end is where the path already stood.
    for (std::size_t i = 0; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    return path.currentPosition();
}

// Paths much larger than this are not merged into one outline when widened: merging costs more
// than a bounded amount per point there.
constexpr int kMaxMergedElements = 4096;

} // namespace

template <class Primitive>
void Player::Shape(const QPainterPath& logical, Outline outline, Primitive&& primitive)
{
    if (BuildingPath()) {
        AddToPath(ToDevicePath(logical), false);
        return;
    }
    if (DrawsNothing())
        return;
    ApplyDrawingState();
    if (!AxisAligned()) {
        DrawDevicePath(ToDevicePath(logical), outline == Outline::Closed, true);
        return;
    }
    const std::vector<double> dashes = PlayerDashes();
    if (dashes.empty()) {
        primitive();
        return;
    }
    // The primitive fills with a pen that shows nothing; the dashes follow the outline.
    if (outline == Outline::Closed) {
        Pen none = DevicePen();
        none.color = clNone;
        none.style = psSolid;
        canvas_.SetPen(none);
        primitive();
    }
    StrokeDashes(ToDevicePath(logical), dashes);
}

template <class Primitive>
void Player::ShapeFromPosition(const QPainterPath& logical, QPointF end, Primitive&& primitive)
{
    const QPointF from = dc_.position;
    dc_.position = end;
    if (BuildingPath()) {
        AddToPath(ToDevicePath(logical), true);
        return;
    }
    if (DrawsNothing())
        return;
    ApplyDrawingState();
    if (AxisAligned() && PlayerDashes().empty()) {
        const QPoint start = ToPixel(from);
        canvas_.MoveTo(start.x(), start.y());
        primitive();
    } else {
        DrawDevicePath(ToDevicePath(logical), false, true);
    }
}

void Player::DrawDevicePath(const QPainterPath& path, bool filled, bool stroked)
{
    if (stroked) {
        if (const std::vector<double> dashes = PlayerDashes(); !dashes.empty()) {
            if (filled)
                canvas_.FillPath(path);
            StrokeDashes(path, dashes);
            return;
        }
    }
    if (filled && stroked)
        canvas_.StrokeAndFillPath(path);
    else if (filled)
        canvas_.FillPath(path);
    else
        canvas_.StrokePath(path);
}

// Dashes.

namespace {

// The dashed styles of geometric pens, in pen widths: dash, dot, dash-dot, dash-dot-dot.
constexpr std::array<std::array<double, 6>, 4> kGeometricDashes = {{
    {3, 1, 0, 0, 0, 0},
    {1, 1, 0, 0, 0, 0},
    {3, 1, 1, 1, 0, 0},
    {3, 1, 1, 1, 1, 1},
}};
constexpr std::array<int, 4> kGeometricDashCounts = {2, 2, 4, 6};

} // namespace

std::vector<double> Player::PlayerDashes() const
{
    const LogicalPen& pen = dc_.pen;
    std::vector<double> dashes;
    if (pen.style == PS_USERSTYLE) {
        // A cosmetic pen's entries are pixels, a geometric pen's logical units.
        const double unit = pen.cosmetic ? 1.0 : PenScale();
        for (double entry : pen.userStyle)
            dashes.push_back(entry * unit);
    } else if (pen.style == PS_ALTERNATE && pen.cosmetic) {
        dashes = {1, 1};
    } else if (pen.style >= psDash && pen.style <= psDashDotDot && pen.geometric) {
        const int width = DevicePenWidth();
        if (width <= 1)
            return {}; // the canvas's own one-pixel dashes
        const auto& pattern = kGeometricDashes[static_cast<std::size_t>(pen.style - psDash)];
        for (int i = 0; i < kGeometricDashCounts[static_cast<std::size_t>(pen.style - psDash)]; ++i)
            dashes.push_back(pattern[static_cast<std::size_t>(i)] * width);
    }
    // A pattern shorter than a pixel would show as a solid line: it is drawn as one.
    double period = 0;
    for (double dash : dashes)
        period += dash;
    if (!(period >= 1) || !std::isfinite(period))
        return {};
    return dashes;
}

QPainterPath Player::Dashed(const QPainterPath& device, std::span<const double> dashes) const
{
    double period = 0;
    for (double dash : dashes)
        period += dash;
    const double reach = DevicePenWidth() + 4.0;
    const QRectF bound = ShowingBound().adjusted(-reach, -reach, reach, reach);
    // Where in the pattern the stroke is: the entry and what is left of it.
    std::size_t entry = 0;
    double left = dashes[0];
    auto advance = [&](double distance) {
        distance = std::fmod(distance, period);
        for (int guard = 0; distance > 0 && guard < 64; ++guard) {
            const double step = std::min(distance, left);
            distance -= step;
            left -= step;
            if (left <= 0) {
                entry = (entry + 1) % dashes.size();
                left = dashes[entry];
            }
        }
    };
    QPainterPath pieces;
    std::size_t count = 0;
    for (const QPolygonF& figure : device.toSubpathPolygons()) {
        bool joined = false; // the last piece goes on into the next segment
        for (qsizetype i = 0; i + 1 < figure.size() && count < kMaxDashes; ++i) {
            const QPointF a = figure[i];
            const QPointF b = figure[i + 1];
            const double length = QLineF(a, b).length();
            if (length == 0)
                continue;
            const std::optional<QLineF> cut = CutSegment(a, b, bound);
            if (!cut) {
                advance(length);
                joined = false;
                continue;
            }
            const double from = QLineF(a, cut->p1()).length();
            const double to = QLineF(a, cut->p2()).length();
            if (from > 0) {
                advance(from);
                joined = false;
            }
            const QPointF direction = (b - a) / length;
            double position = from;
            while (position < to && count < kMaxDashes) {
                const double step = std::min(left, to - position);
                const bool on = entry % 2 == 0;
                if (on && step > 0) {
                    if (!joined) {
                        pieces.moveTo(a + direction * position);
                        ++count;
                    }
                    pieces.lineTo(a + direction * (position + step));
                }
                position += step;
                left -= step;
                joined = on && left > 0;
                if (left <= 0) {
                    entry = (entry + 1) % dashes.size();
                    left = dashes[entry];
                }
            }
            if (to < length) {
                advance(length - to);
                joined = false;
            }
        }
    }
    return pieces;
}

void Player::StrokeDashes(const QPainterPath& device, std::span<const double> dashes)
{
    Pen pen = DevicePen();
    pen.style = psSolid;
    if (pen.width <= 1 && dc_.bkMode == bkOpaque) {
        Pen gaps = pen;
        gaps.color = dc_.bkColor;
        canvas_.SetPen(gaps);
        canvas_.StrokePath(device);
    }
    canvas_.SetPen(pen);
    canvas_.StrokePath(Dashed(device, dashes));
}

QRectF Player::InsideFrame(const QRectF& box) const
{
    const int width = DevicePenWidth();
    if (dc_.pen.style != PS_INSIDEFRAME || width <= 1)
        return box;
    // Half the pen's width in logical units along each axis.
    const double insetX = AxisAligned() ? width / 2.0 / std::abs(toDevice_.m11()) : dc_.pen.width / 2.0;
    const double insetY = AxisAligned() ? width / 2.0 / std::abs(toDevice_.m22()) : dc_.pen.width / 2.0;
    const QRectF normal = box.normalized();
    const double x = std::min(insetX, normal.width() / 2);
    const double y = std::min(insetY, normal.height() / 2);
    return normal.adjusted(x, y, -x, -y);
}

// Outlines are built before the transform, so their direction is turned in advance. With a y axis
// that is flipped (scale 1 by -1, determinant -1) a clockwise setting gives true != true, so the
// arc is built counter-clockwise and comes out clockwise on the canvas.
bool Player::ArcsClockwiseInLogicalSpace() const
{
    // The arc direction holds on the canvas: through a mirroring transform it turns the other way.
    return dc_.arcsClockwise != (toDevice_.determinant() < 0);
}

// Shapes.

void Player::MoveTo(QPointF point)
{
    // In a path, a move adds no element by itself. It only ends the figure being continued, so
    // that the next shape from the position starts a new one in AddToPath.
    dc_.position = point;
    if (BuildingPath())
        dc_.path->figureOpen = false;
}

void Player::LineTo(QPointF point)
{
    // The outline is an argument, so it is built from the old position before ShapeFromPosition
    // replaces it.
    const QPointF line[] = {point};
    ShapeFromPosition(LogicalPolyline(dc_.position, line), point, [&] {
        const QPoint to = ToPixel(point);
        canvas_.LineTo(to.x(), to.y());
    });
}

void Player::Polyline(std::span<const QPointF> points, bool fromCurrentPosition)
{
    // The current position counts as the first point here, so one point is enough, while a
    // polyline of its own needs two.
    if (fromCurrentPosition) {
        if (points.empty())
            return;
        // Canvas Polyline starts at its own first point, so the current position is put in front.
        // The copy is made now because dc_.position is already the last point when the callback
        // runs.
        std::vector<QPointF> all{dc_.position};
        all.insert(all.end(), points.begin(), points.end());
        ShapeFromPosition(LogicalPolyline(dc_.position, points), points.back(), [&] { canvas_.Polyline(ToPixels(all)); });
        return;
    }
    if (points.size() < 2)
        return;
    Shape(LogicalPolyline(points.front(), points.subspan(1)), Outline::Open, [&] { canvas_.Polyline(ToPixels(points)); });
}

void Player::Polygon(std::span<const QPointF> points)
{
    // Two points are enough: the closed outline is then a line there and back.
    if (points.size() < 2)
        return;
    QPainterPath outline = LogicalPolyline(points.front(), points.subspan(1));
    outline.closeSubpath();
    Shape(outline, Outline::Closed, [&] { canvas_.Polygon(ToPixels(points)); });
}

void Player::PolyPolygon(std::span<const std::vector<QPointF>> polygons)
{
    QPainterPath outline;
    std::vector<std::vector<QPoint>> pixels;
    for (const std::vector<QPointF>& polygon : polygons) {
        // A polygon too short is left out of both the outline and the pixels, so the two ways of
        // drawing show the same figures.
        if (polygon.size() < 2)
            continue;
        outline.addPath(LogicalPolyline(polygon.front(), std::span(polygon).subspan(1)));
        outline.closeSubpath();
        pixels.push_back(ToPixels(polygon));
    }
    if (pixels.empty())
        return;
    Shape(outline, Outline::Closed, [&] { canvas_.PolyPolygon(pixels); });
}

void Player::PolyBezier(std::span<const QPointF> points, bool fromCurrentPosition)
{
    if (fromCurrentPosition) {
        // The current position supplies the first of the four points of a curve, so three suffice
        // here and four are needed below.
        if (points.size() < 3)
            return;
        QPainterPath outline;
        outline.moveTo(dc_.position);
        // The position goes to the end of the last whole curve, not to the last point given: of
        // five points, the third.
        const QPointF end = AppendBeziers(outline, points);
        ShapeFromPosition(outline, end, [&] { canvas_.PolyBezierTo(ToPixels(points)); });
        return;
    }
    if (points.size() < 4)
        return;
    QPainterPath outline;
    outline.moveTo(points.front());
    AppendBeziers(outline, points.subspan(1));
    Shape(outline, Outline::Open, [&] { canvas_.PolyBezier(ToPixels(points)); });
}

// The outline is built whole before anything is drawn, so a bad kind or an incomplete curve
// returns with the canvas, the path and the current position unchanged.
void Player::PolyDraw(std::span<const QPointF> points, std::span<const std::uint8_t> kinds)
{
    if (points.empty() || points.size() != kinds.size())
        return;
    QPainterPath outline;
    outline.moveTo(dc_.position);
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The close flag can be set along with any kind, so it is masked off here and looked at
        // after the switch.
        switch (kinds[i] & ~PT_CLOSEFIGURE) {
        case PT_MOVETO: outline.moveTo(points[i]); break;
        case PT_LINETO: outline.lineTo(points[i]); break;
        case PT_BEZIERTO:
            // A curve takes three points in a row, each marked as a curve's.
            if (i + 2 >= points.size() || (kinds[i + 1] & ~PT_CLOSEFIGURE) != PT_BEZIERTO ||
                (kinds[i + 2] & ~PT_CLOSEFIGURE) != PT_BEZIERTO)
                return;
            outline.cubicTo(points[i], points[i + 1], points[i + 2]);
            // Now i is at the curve's end point, so the close flag below is read from that point;
            // the loop's own step then goes on to the next kind.
            i += 2;
            break;
        default: return; // a kind of point there is not: nothing is drawn
        }
        if (kinds[i] & PT_CLOSEFIGURE)
            outline.closeSubpath();
    }
    // The mixed figures are stroked as a device path even where the axes stay, unlike the other
    // shapes here, which have a primitive.
    ShapeFromPosition(outline, points.back(), [&] { canvas_.StrokePath(ToDevicePath(outline)); });
}

void Player::Rectangle(const QRectF& drawnBox)
{
    // The canvas keeps an inside-frame pen within a rectangle itself; a turned one shrinks here.
    const QRectF box = AxisAligned() ? drawnBox : InsideFrame(drawnBox);
    QPainterPath outline;
    outline.addPolygon(QPolygonF({box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()}));
    outline.closeSubpath();
    Shape(outline, Outline::Closed, [&] {
        TRect rect = ToPixelRect(box);
        if (const std::optional<QRectF> bound = DrawingBound(DevicePenWidth())) {
            // Edges beyond the bound are out of sight: moving them to it keeps every visible pixel.
            const int left = static_cast<int>(bound->left());
            const int top = static_cast<int>(bound->top());
            const int right = static_cast<int>(bound->right());
            const int bottom = static_cast<int>(bound->bottom());
            rect = {std::clamp(rect.Left, left, right), std::clamp(rect.Top, top, bottom),
                    std::clamp(rect.Right, left, right), std::clamp(rect.Bottom, top, bottom)};
        }
        canvas_.Rectangle(rect);
    });
}

void Player::RoundRect(const QRectF& drawnBox, double cornerWidth, double cornerHeight)
{
    const QRectF box = InsideFrame(drawnBox);
    const QRectF normal = box.normalized();
    QPainterPath outline;
    outline.addRoundedRect(normal, std::min(std::abs(cornerWidth) / 2, normal.width() / 2),
                           std::min(std::abs(cornerHeight) / 2, normal.height() / 2));
    Shape(outline, Outline::Closed, [&] {
        canvas_.RoundRect(ToPixelRect(box), ToPixelValue(std::abs(cornerWidth * toDevice_.m11())),
                          ToPixelValue(std::abs(cornerHeight * toDevice_.m22())));
    });
}

void Player::Ellipse(const QRectF& drawnBox)
{
    const QRectF box = InsideFrame(drawnBox);
    QPainterPath outline;
    outline.addEllipse(box.normalized());
    Shape(outline, Outline::Closed, [&] { canvas_.Ellipse(ToPixelRect(box)); });
}

void Player::Arc(ArcKind kind, const QRectF& drawnBox, QPointF start, QPointF end)
{
    // Only closed figures keep an inside-frame pen within their box.
    const QRectF box = kind == ArcKind::Chord || kind == ArcKind::Pie ? InsideFrame(drawnBox) : drawnBox;
    const QRectF normal = box.normalized();
    const bool clockwise = ArcsClockwiseInLogicalSpace();
    QPainterPath outline;
    switch (kind) {
    case ArcKind::ArcTo: {
        outline.moveTo(dc_.position);
        const QPointF arcEnd = AppendArc(outline, normal, start, end, clockwise, true);
        ShapeFromPosition(outline, arcEnd, [&] { canvas_.ArcTo(ToPixelRect(box), ToPixel(start), ToPixel(end)); });
        return;
    }
    case ArcKind::Arc:
        AppendArc(outline, normal, start, end, clockwise, false);
        Shape(outline, Outline::Open, [&] { canvas_.Arc(ToPixelRect(box), ToPixel(start), ToPixel(end)); });
        return;
    case ArcKind::Chord:
        AppendArc(outline, normal, start, end, clockwise, false);
        outline.closeSubpath();
        Shape(outline, Outline::Closed, [&] { canvas_.Chord(ToPixelRect(box), ToPixel(start), ToPixel(end)); });
        return;
    case ArcKind::Pie:
        outline.moveTo(normal.center());
        AppendArc(outline, normal, start, end, clockwise, true);
        outline.closeSubpath();
        Shape(outline, Outline::Closed, [&] { canvas_.Pie(ToPixelRect(box), ToPixel(start), ToPixel(end)); });
        return;
    }
}

void Player::AngleArc(QPointF centre, double radius, double startDegrees, double sweepDegrees)
{
    // Written as !(radius >= 0) so that a radius that is not a number is refused along with a
    // negative one. A refused arc leaves the position as it was.
    if (!(radius >= 0) || !std::isfinite(radius) || !std::isfinite(startDegrees) || !std::isfinite(sweepDegrees))
        return;
    // Counter-clockwise in logical space, whatever the arc direction: the y axis points down there.
    auto at = [&](double degrees) {
        // The y term is subtracted because y grows downwards: around (100, 100) with radius 50, 90
        // degrees gives (100, 50), above the centre.
        const double radians = degrees * std::numbers::pi / 180;
        return QPointF(centre.x() + radius * std::cos(radians), centre.y() - radius * std::sin(radians));
    };
    QPainterPath outline;
    outline.moveTo(dc_.position);
    outline.lineTo(at(startDegrees));
    // A start of 405 degrees becomes 45, and a sweep of 720 becomes one full turn, so the outline
    // goes round at most once.
    outline.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), std::fmod(startDegrees, 360.0),
                  std::clamp(sweepDegrees, -360.0, 360.0));
    const QPointF end = at(startDegrees + sweepDegrees);
    // The canvas draws circles: a transform that scales the axes alike and keeps their sense.
    const bool circle = toDevice_.type() <= QTransform::TxScale && toDevice_.m11() > 0 &&
                        std::abs(toDevice_.m11() - toDevice_.m22()) <= 1e-9 * toDevice_.m11();
    // The steps of ShapeFromPosition, except that the outline is drawn even where the axes stay: a
    // scale of 2 by 3 makes an ellipse, which the canvas AngleArc with its single radius cannot
    // draw.
    if (!circle) {
        dc_.position = end;
        if (BuildingPath()) {
            AddToPath(ToDevicePath(outline), true);
        } else if (!DrawsNothing()) {
            ApplyDrawingState();
            DrawDevicePath(ToDevicePath(outline), false, true);
        }
        return;
    }
    ShapeFromPosition(outline, end, [&] {
        canvas_.AngleArc(ToPixel(centre), ToPixelValue(radius * toDevice_.m11()), startDegrees, sweepDegrees);
    });
}

// Paths.

void Player::AddToPath(const QPainterPath& device, bool fromPosition)
{
    // Callers check BuildingPath() first, since dc_.path must hold a value here. The shape arrives
    // in device coordinates, so a later change of the transform does not move what the path
    // already has.
    PathState& state = *dc_.path;
    if (state.dropped)
        return;
    // Two LineTo calls in a row become one figure with a join between them. After a MoveTo, a
    // closed figure or a shape of its own, figureOpen is false and the next line begins a new
    // figure.
    if (fromPosition && state.figureOpen)
        state.path.connectPath(device);
    else
        state.path.addPath(device);
    state.figureOpen = fromPosition;
    // A path that grows too large is given up whole, not cut short: its memory is released, later
    // shapes are ignored, and TakePath returns nothing for it. The mark lasts until the path is
    // taken, aborted or begun again.
    if (state.path.elementCount() > kMaxPathElements) {
        state.path = QPainterPath();
        state.dropped = true;
    }
}

void Player::BeginPath()
{
    // Any earlier path, finished or not, is discarded.
    dc_.path = PathState{};
}

void Player::EndPath()
{
    // The path is kept. Clearing open is what lets TakePath, FlattenPath and WidenPath work on it.
    if (BuildingPath())
        dc_.path->open = false;
}

void Player::AbortPath()
{
    dc_.path.reset();
}

void Player::CloseFigure()
{
    if (!BuildingPath())
        return;
    // The current position stays where it was; a line drawn next starts there as a new figure.
    dc_.path->path.closeSubpath();
    dc_.path->figureOpen = false;
}

// Hands over a finished path and leaves none behind, so each path is used once. A path still open
// is not taken and stays as it is.
std::optional<QPainterPath> Player::TakePath()
{
    if (!dc_.path || dc_.path->open)
        return std::nullopt;
    // Read before the reset, which destroys the state. A dropped path is used up too, though the
    // caller gets nothing.
    const bool dropped = dc_.path->dropped;
    QPainterPath path = std::move(dc_.path->path);
    dc_.path.reset();
    if (dropped)
        return std::nullopt;
    return path;
}

void Player::FillPath()
{
    // The path is taken before DrawsNothing() is asked, so it is used up even when nothing is
    // drawn. Its points are already in device coordinates and need no transform.
    if (std::optional<QPainterPath> path = TakePath(); path && !DrawsNothing()) {
        ApplyDrawingState();
        DrawDevicePath(*path, true, false);
    }
}

void Player::StrokePath()
{
    if (std::optional<QPainterPath> path = TakePath(); path && !DrawsNothing()) {
        ApplyDrawingState();
        DrawDevicePath(*path, false, true);
    }
}

void Player::StrokeAndFillPath()
{
    if (std::optional<QPainterPath> path = TakePath(); path && !DrawsNothing()) {
        ApplyDrawingState();
        DrawDevicePath(*path, true, true);
    }
}

// Replaces the curves of a finished path by straight lines and leaves the path in place for a
// later fill, stroke or clip.
void Player::FlattenPath()
{
    if (!dc_.path || dc_.path->open || dc_.path->dropped)
        return;
    QPainterPath flat;
    for (const QPolygonF& figure : dc_.path->path.toSubpathPolygons()) {
        flat.addPolygon(figure);
        // A polygon shows closing only by repeating its first point: a closed triangle has four
        // points. Closing the figure again gives it a join there when stroked, not two line ends.
        if (figure.size() > 2 && figure.first() == figure.last())
            flat.closeSubpath();
    }
    dc_.path->path = flat;
}

void Player::WidenPath()
{
    if (!dc_.path || dc_.path->open || dc_.path->dropped)
        return;
    Pen pen = DevicePen();
    pen.width = std::max(pen.width, 1);
    const std::vector<double> dashes = PlayerDashes();
    QPainterPath outline = PenOutline(dashes.empty() ? dc_.path->path : Dashed(dc_.path->path, dashes), pen);
    // Merged into one outline without overlaps, the stroke fills whole by either fill mode.
    if (outline.elementCount() <= kMaxMergedElements)
        outline = outline.simplified();
    dc_.path->path = outline;
}

void Player::SelectClipPath(int mode)
{
    // Only a missing path returns early. One that is cut down to nothing still goes to
    // CombineClip, as an empty region.
    const std::optional<QPainterPath> path = TakePath();
    if (!path)
        return;
    // Cut to where it can show first: the region is built a pixel row at a time.
    const QRectF bound = ShowingBound();
    QPainterPath cut;
    for (const QPolygonF& figure : path->toSubpathPolygons())
        cut.addPolygon(bound.contains(figure.boundingRect()) ? figure : CutPolygon(figure, bound));
    // The rule goes to the region as well as the path: toFillPolygon joins all figures into one
    // polygon, and the rule decides which overlaps are holes.
    const Qt::FillRule rule = dc_.fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
    cut.setFillRule(rule);
    CombineClip(QRegion(cut.toFillPolygon().toPolygon(), rule), mode);
}

// Gradients.

void Player::GradientTriangles(std::span<const std::array<GradientVertex, 3>> triangles)
{
    if (triangles.empty() || DrawsNothing())
        return;
    struct Device {
        std::array<QPointF, 3> points;
        std::array<TColor, 3> colors;
    };
    // Two passes: the first moves all triangles to the canvas and finds the area they cover, the
    // second shades them into one image of that area.
    std::vector<Device> shaded;
    QRectF covered;
    for (const std::array<GradientVertex, 3>& triangle : triangles) {
        Device device;
        for (std::size_t i = 0; i < 3; ++i) {
            device.points[i] = ToDevice(triangle[i].point);
            device.colors[i] = triangle[i].color;
        }
        covered |= QPolygonF(QList<QPointF>(device.points.begin(), device.points.end())).boundingRect();
        shaded.push_back(device);
    }
    // Only the part that can show is shaded, so a huge triangle costs no more than its visible
    // pixels.
    const QRect area = covered.toAlignedRect() & ShowingBound().toAlignedRect();
    if (area.isEmpty())
        return;
    // Shaded at a coarser scale when the area has more pixels than an image may; the canvas
    // stretches it back.
    const double pixels = static_cast<double>(area.width()) * area.height();
    // The root shares the reduction between both sides: an area of four times the limit gets a
    // scale of 0.5, so a quarter of the pixels.
    const double scale = pixels > kMaxDrawnPixels ? std::sqrt(kMaxDrawnPixels / pixels) : 1.0;
    QImage image(std::max(1, static_cast<int>(std::ceil(area.width() * scale))),
                 std::max(1, static_cast<int>(std::ceil(area.height() * scale))), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents; pixels outside every triangle must stay transparent so
    // that the canvas shows through them.
    image.fill(Qt::transparent);
    // Every triangle costs the pixels of its box, and all of them together no more than two
    // images' worth: a rectangle's two triangles fill the image once.
    double budget = 2 * kMaxDrawnPixels;
    for (const Device& device : shaded) {
        std::array<QPointF, 3> p;
        for (std::size_t i = 0; i < 3; ++i)
            p[i] = QPointF((device.points[i].x() - area.left()) * scale, (device.points[i].y() - area.top()) * scale);
        // Signed: corners (0, 0), (4, 0), (0, 4) give 16, and the reverse order gives -16. The
        // weights are divided by it, which makes them positive inside for either order. Zero means
        // corners on one line, with no area to fill.
        const double twiceArea = (p[1].x() - p[0].x()) * (p[2].y() - p[0].y()) - (p[2].x() - p[0].x()) * (p[1].y() - p[0].y());
        if (twiceArea == 0)
            continue;
        const QRect box = QPolygonF(QList<QPointF>(p.begin(), p.end())).boundingRect().toAlignedRect() & image.rect();
        // The cost is taken before shading. Once the budget is exceeded, this triangle and all
        // after it are left out, while those already shaded are still drawn.
        budget -= static_cast<double>(box.width()) * box.height();
        if (budget < 0)
            break;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = box.left(); x <= box.right(); ++x) {
                // The weights of the corners at a point: all of them at least 0 inside.
                auto weights = [&](QPointF c, double (&w)[3]) {
                    for (std::size_t i = 0; i < 3; ++i) {
                        // The weight of a corner is the share of the area opposite it. For (0, 0),
                        // (4, 0), (0, 4) and the point (1, 1) the weights are 8/16, 4/16 and 4/16,
                        // which add up to 1.
                        const QPointF& a = p[(i + 1) % 3];
                        const QPointF& b = p[(i + 2) % 3];
                        w[i] = ((b.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (b.y() - a.y())) / twiceArea;
                    }
                };
                // A pixel is inside when its centre is, as fills decide; its colour is that of its
                // corner, so that a rectangle's first column has the first colour itself.
                double w[3];
                weights(QPointF(x + 0.5, y + 0.5), w);
                // A little slack, so that rounding cannot put a centre on a shared edge outside
                // both triangles and leave a gap. A pixel inside both is simply written twice.
                constexpr double kEdge = -1e-9;
                if (w[0] < kEdge || w[1] < kEdge || w[2] < kEdge)
                    continue;
                weights(QPointF(x, y), w);
                auto channel = [&](int shift) {
                    double value = 0;
                    for (std::size_t i = 0; i < 3; ++i)
                        value += w[i] * ((device.colors[i] >> shift) & 0xFF);
                    // The colour is taken at the pixel's corner, which can lie just outside the
                    // triangle. A weight is then negative and the sum can leave 0 to 255, so it is
                    // clamped.
                    return std::clamp(RoundHalfEven32(value), 0, 255);
                };
                // TColor has red in its lowest byte, so the shifts 0, 8 and 16 give red, green and
                // blue. qRgb makes the pixel opaque, as valid premultiplied as it is plain.
                row[x] = qRgb(channel(0), channel(8), channel(16));
            }
        }
    }
    // QRect::right() is the last column inside, and TRect ends one past it: an area from 10 with
    // width 5 has right() 14 and is drawn up to 15.
    canvas_.StretchDraw(TRect{area.left(), area.top(), area.right() + 1, area.bottom() + 1}, image);
}

void Player::GradientRectangles(std::span<const std::array<GradientVertex, 2>> rectangles, bool vertical)
{
    // Each rectangle as two triangles: a colour that changes along one axis only is the same
    // interpolated over triangles.
    std::vector<std::array<GradientVertex, 3>> triangles;
    for (const std::array<GradientVertex, 2>& rectangle : rectangles) {
        const GradientVertex& first = rectangle[0];
        const GradientVertex& second = rectangle[1];
        // Each added corner takes the colour of the given corner it shares the changing axis with:
        // the same y when vertical, the same x otherwise. This holds whichever two opposite
        // corners are given, in either order.
        const GradientVertex topRight{QPointF(second.point.x(), first.point.y()), vertical ? first.color : second.color};
        const GradientVertex bottomLeft{QPointF(first.point.x(), second.point.y()), vertical ? second.color : first.color};
        triangles.push_back({first, topRight, second});
        triangles.push_back({first, second, bottomLeft});
    }
    // All rectangles go in one call, so they share one image and one pixel budget, and later ones
    // cover earlier ones.
    GradientTriangles(triangles);
}

} // namespace metafile
