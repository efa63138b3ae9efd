// The drawing steps every report object shares: band alignment, scaling to the canvas and back,
// the fill and the frame.
#include "platform/rounding.h"
#include "report/band_frame.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/object_draw.h"
#include "report/view.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// A dashed edge is drawn as this many one-pixel lines at the most, whatever width a damaged file gives.
constexpr int kMaxDashedLines = 4096;

int Round(double value)
{
    return RoundHalfEven32(value);
}

// Round(value × zoom) + shift, the way positions are scaled.
int ScaledPosition(std::int32_t value, double zoom, std::int32_t shift)
{
    return ClampToInt(std::int64_t{Round(value * zoom)} + shift);
}

// The page whose content edges band alignment uses: the page being drawn or printed. A report
// designer would supply its own page while designing; the program has none.
TfrPage* AlignmentPage(const TfrGlobals& engine)
{
    return engine.RenderMode == rmPrint ? engine.ActivePage : nullptr;
}

enum class Side { Left, Right };

// The nearest object on the same row that is aligned to the same side: the one with the greatest
// Left to the left (the first in the list among equals), the smallest Left to the right (the last).
TfrView* FindNeighbour(const TfrGlobals& engine, const TfrView& self, Side side)
{
    const TfrPage* page = AlignmentPage(engine);
    if (!page)
        return nullptr;
    // During a band's output its own objects sit at page coordinates, every other band's at band ones.
    const TfrBandFrame* band = engine.ActiveBand;
    const auto onRow = [&](const TfrView& c) {
        if (band == nullptr)
            return c.Top == self.Top;
        const bool inBand = c.ParentBand != nullptr && c.ParentBand->BandKind != bkNone;
        const std::int64_t y = inBand ? std::int64_t{self.Top} - band->Top : self.Top;
        return c.Top == y || (band->Stretched && c.Top == self.Top);
    };
    TfrView* found = nullptr;
    for (const std::unique_ptr<TfrView>& candidate : page->Objects) {
        const TfrView& c = *candidate;
        if (!onRow(c) || c.ObjectType == tcBandView)
            continue;
        if (side == Side::Left) {
            if (c.Left < self.Left && c.BandAlign == baLeft && (!found || c.Left > found->Left))
                found = candidate.get();
        } else {
            if (c.Left > self.Left && c.BandAlign == baRight && (!found || c.Left <= found->Left))
                found = candidate.get();
        }
    }
    return found;
}

} // namespace

int ClampToInt(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

TfrView* TfrView::FindLeftNeighbour() const
{
    return FindNeighbour(Globals(), *this, Side::Left);
}

TfrView* TfrView::FindRightNeighbour() const
{
    return FindNeighbour(Globals(), *this, Side::Right);
}

void TfrView::Draw(Canvas& canvas)
{
    PrepareDraw(canvas);
    ApplyScale();
    FillBackground();
    DrawBorder();
    RestoreGeometry();
}

void TfrView::PrepareDraw(Canvas& canvas)
{
    DrawCanvas = &canvas;
    TfrGlobals& engine = Globals();
    engine.ActiveObject = this;
    const TfrPage* page = AlignmentPage(engine);
    if (!page)
        return;
    const std::int32_t l = page->ContentLeft();
    const std::int32_t r = page->ContentRight();
    const auto end = [](const TfrView& view) { return ClampToInt(std::int64_t{view.Left} + view.Width); };
    switch (BandAlign) {
    case baLeft:
        // A neighbour ending beyond the content edge still decides the position; the width stays.
        if (const TfrView* left = FindLeftNeighbour())
            Left = end(*left);
        else
            Left = l;
        break;
    case baRight:
        if (const TfrView* right = FindRightNeighbour())
            Left = ClampToInt(std::int64_t{right->Left} - Width - 1);
        else
            Left = ClampToInt(std::int64_t{r} - Width);
        break;
    case baCenter:
        Left = ClampToInt(l + (std::int64_t{r} - l - Width) / 2);
        break;
    case baWidth:
        // While a band is output its objects are placed by the band engine.
        if (!engine.ActiveBand) {
            Left = l;
            Width = ClampToInt(std::int64_t{r} - l - 1);
        }
        break;
    case baRest: {
        const TfrView* left = FindLeftNeighbour();
        Left = left ? end(*left) : l;
        const TfrView* right = FindRightNeighbour();
        Width = ClampToInt(std::int64_t{right ? right->Left : r} - Left);
        break;
    }
    default:
        // baBottom and baTop are placed while pages are built.
        break;
    }
}

void TfrView::ApplyScale()
{
    SavedGeometry = {Left, Top, Width, Height, GapX, GapY, FrameWidth};
    if (Globals().RenderMode == rmDesign) {
        ZoomX = 1;
        ZoomY = 1;
        ShiftX = 0;
        ShiftY = 0;
    }
    const double sx = ZoomX;
    const double sy = ZoomY;
    const double w = FrameWidth;
    Left = ScaledPosition(SavedGeometry.Left, sx, ShiftX);
    Top = ScaledPosition(SavedGeometry.Top, sy, ShiftY);
    Width = Round(SavedGeometry.Width * sx);
    Height = Round(SavedGeometry.Height * sy);
    const int a1 = Round((w * sx - 1) / 2);
    const int b1 = Round(w * sx / 2);
    const int a2 = Round((w * sy - 1) / 2);
    const int b2 = Round(w * sy / 2);
    FrameWidth = static_cast<float>(w * sx);
    // The horizontal gap grows by half the frame width, the vertical one by half of that.
    GapX = ClampToInt(std::int64_t{Round(SavedGeometry.GapX * sx)} + b1);
    GapY = ClampToInt(std::int64_t{Round(SavedGeometry.GapY * sy)} + b2 / 2);
    ScaledRight = Round((double(SavedGeometry.Left) + SavedGeometry.Width) * sx + ShiftX);
    ScaledBottom = Round((double(SavedGeometry.Top) + SavedGeometry.Height) * sy + ShiftY);
    DrawRect.Left = (FrameTyp & frftLeft) ? ClampToInt(std::int64_t{Left} + a1) : Left;
    DrawRect.Top = (FrameTyp & frftTop) ? ClampToInt(std::int64_t{Top} + a2) : Top;
    DrawRect.Right = ClampToInt(std::int64_t{ScaledRight} + 1 - ((FrameTyp & frftRight) ? b1 : 0));
    DrawRect.Bottom = ClampToInt(std::int64_t{ScaledBottom} + 1 - ((FrameTyp & frftBottom) ? b2 : 0));
}

void TfrView::RestoreGeometry()
{
    Left = SavedGeometry.Left;
    Top = SavedGeometry.Top;
    Width = SavedGeometry.Width;
    Height = SavedGeometry.Height;
    GapX = SavedGeometry.GapX;
    GapY = SavedGeometry.GapY;
    FrameWidth = SavedGeometry.FrameWidth;
}

void TfrView::FillBackground()
{
    const TfrGlobals& engine = Globals();
    if (engine.SuppressDrawing || !DrawCanvas)
        return;
    Canvas& canvas = *DrawCanvas;
    canvas.SetBackgroundMode(bkOpaque);
    canvas.SetBrushColor(FillColor == clNone ? clWhite : FillColor);
    if (engine.RenderMode == rmDesign) {
        // Design view paints an unfilled object white instead of leaving it see-through.
        canvas.FillRect(DrawRect);
        return;
    }
    if (FillColor == clNone)
        return;
    canvas.FillRect(TRect{Left, Top, ScaledRight, ScaledBottom});
}

void TfrView::DrawBorder()
{
    const TfrGlobals& engine = Globals();
    if (engine.SuppressDrawing || !DrawCanvas)
        return;
    constexpr std::uint16_t kEdges = frftLeft | frftTop | frftRight | frftBottom;
    if (engine.RenderMode == rmPrint && !(FrameTyp & kEdges))
        return;
    Canvas& canvas = *DrawCanvas;
    canvas.SetBrushStyle(bsSolid);
    Pen pen = canvas.GetPen();
    pen.style = psSolid;
    if (engine.RenderMode == rmDesign && Width > 0 && Height > 0) {
        // Corner marks of a designer.
        pen.color = clBlack;
        pen.width = 1;
        canvas.SetPen(pen);
        const std::int64_t x = Left, y = Top, w = Width, h = Height;
        const std::int64_t marks[][4] = {{x, y + 3, x, y},         {x, y, x + 4, y},
                                {x, y + h - 3, x, y + h}, {x, y + h, x + 4, y + h},
                                {x + w - 3, y, x + w, y}, {x + w, y, x + w, y + 4},
                                {x + w - 3, y + h, x + w, y + h}, {x + w, y + h, x + w, y + h - 4}};
        for (const auto& m : marks) {
            canvas.MoveTo(ClampToInt(m[0]), ClampToInt(m[1]));
            canvas.LineTo(ClampToInt(m[2]), ClampToInt(m[3]));
        }
    }
    pen.color = FrameColor;
    pen.width = Round(FrameWidth);
    pen.style = FrameStyle == frame_style::kDouble ? int{psSolid} : int{FrameStyle};
    canvas.SetPen(pen);
    if (FrameTyp & frftRight)
        DrawEdgeLine(ScaledRight, Top, ScaledRight, ScaledBottom);
    if (FrameTyp & frftLeft)
        DrawEdgeLine(Left, Top, Left, ScaledBottom);
    if (FrameTyp & frftBottom)
        DrawEdgeLine(Left, ScaledBottom, ScaledRight, ScaledBottom);
    if (FrameTyp & frftTop)
        DrawEdgeLine(Left, Top, ScaledRight, Top);
}

void TfrView::DrawEdgeLine(int x1, int y1, int x2, int y2)
{
    if (!DrawCanvas)
        return;
    Canvas& canvas = *DrawCanvas;
    Pen pen = canvas.GetPen();
    const bool vertical = x1 == x2;
    const auto line = [&](std::int64_t offset) {
        if (vertical) {
            canvas.MoveTo(ClampToInt(std::int64_t{x1} + offset), y1);
            canvas.LineTo(ClampToInt(std::int64_t{x2} + offset), y2);
        } else {
            canvas.MoveTo(x1, ClampToInt(std::int64_t{y1} + offset));
            canvas.LineTo(x2, ClampToInt(std::int64_t{y2} + offset));
        }
    };
    if (pen.style == psSolid) {
        if (FrameStyle != frame_style::kDouble) {
            line(0);
            return;
        }
        // Two frame-coloured strokes with a fill-coloured one between them.
        const int d = Round(FrameWidth);
        const TColor colours[] = {FrameColor, FillColor, FrameColor};
        for (int i = 0; i < 3; ++i) {
            pen.color = colours[i];
            canvas.SetPen(pen);
            line((i - 1) * std::int64_t{d});
        }
        pen.color = FrameColor;
        canvas.SetPen(pen);
        return;
    }
    // The canvas dashes only one-pixel pens: as many one-pixel lines as the width, side by side;
    // the fill colour paints the gaps.
    canvas.SetBrushColor(FillColor);
    const int n = std::clamp(pen.width, 1, kMaxDashedLines);
    pen.width = 1;
    canvas.SetPen(pen);
    for (int i = 0; i < n; ++i)
        line(i - n / 2);
    pen.width = n;
    canvas.SetPen(pen);
}

QRegion TfrView::CreateClipRegion(bool widen) const
{
    const double w = FrameWidth;
    const bool isDouble = FrameStyle == frame_style::kDouble;
    const int outer = isDouble ? Round(w * 1.5) : Round(w / 2);
    const int inner = isDouble ? Round(w + (w - 1) / 2) : Round((w - 1) / 2);
    std::int64_t left = Left, top = Top;
    std::int64_t right = std::int64_t{Left} + Width + 1, bottom = std::int64_t{Top} + Height + 1;
    if (FrameTyp & frftLeft)
        left -= outer;
    if (FrameTyp & frftTop)
        top -= outer;
    if (FrameTyp & frftRight)
        right += inner;
    if (FrameTyp & frftBottom)
        bottom += inner;
    if (widen) {
        left -= 10;
        top -= 10;
        right += 10;
        bottom += 10;
    }
    const TRect rect{ClampToInt(left), ClampToInt(top), ClampToInt(right), ClampToInt(bottom)};
    return rect.IsEmpty() ? QRegion() : QRegion(ToQRect(rect));
}
