// The objects of a prepared page: built from the page's stream while the page is in view, drawn
// scaled into a rectangle of any canvas, and asked which of them lies under a point.
#include "platform/rounding.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/object_draw.h"
#include "report/object_stream.h"
#include "report/prepared_pages.h"
#include "report/report.h"

#include <cstdint>

namespace {

// Frames and shadows stick out of an object by up to this many pixels.
constexpr int kCullingMargin = 10;

// Round(value × zoom + offset) for positions in report units.
int Scaled(std::int64_t value, double zoom, double offset = 0)
{
    return RoundHalfEven32(static_cast<double>(value) * zoom + offset);
}

} // namespace

TRect PageObjectsRect(const TfrPreparedPage& page, const TRect& paper, double zoom)
{
    if (page.MarginMode != 0)
        return paper;
    const TfrPrinterGeometry& g = page.Geometry;
    const TRect& m = page.Margins;
    const std::int64_t left = std::int64_t{paper.Left} + Scaled(std::int64_t{g.OffsetX} + m.Left, zoom);
    const std::int64_t top = std::int64_t{paper.Top} + Scaled(std::int64_t{g.OffsetY} + m.Top, zoom);
    return {ClampToInt(left), ClampToInt(top),
            ClampToInt(left + Scaled(std::int64_t{g.PrintW} - m.Left - m.Right, zoom)),
            ClampToInt(top + Scaled(std::int64_t{g.PrintH} - m.Top - m.Bottom, zoom))};
}

void TfrEMFPages::LoadPageObjects(int index)
{
    TfrPreparedPage& page = Items(index);
    if (page.BuiltPage)
        return;
    // Kept at once, so that the objects read before a damaged record stay with the page.
    TfrGlobals& engine = Globals();
    page.BuiltPage = std::make_unique<TfrPage>(engine, page.PaperSize, page.PaperWidth, page.PaperHeight,
                                               page.PaperBin, page.Orientation);
    TfrPage& built = *page.BuiltPage;
    built.Margins = {page.Margins.Left, page.Margins.Top, page.Margins.Right, page.Margins.Bottom};
    built.MarginMode = page.MarginMode != 0 ? 0xFFFF : 0;
    engine.ActivePage = &built;
    if (page.ObjectStream)
        ReadPageObjects(*page.ObjectStream, built);
}

void TfrEMFPages::StorePageObjects(int index)
{
    TfrPreparedPage& page = Items(index);
    if (!page.BuiltPage)
        return;
    auto stream = std::make_unique<MemoryStream>();
    WritePageObjects(*stream, *page.BuiltPage);
    page.ObjectStream = std::move(stream);
}

void TfrEMFPages::Draw(int index, Canvas& canvas, const TRect& rect)
{
    TfrPreparedPage& page = Items(index);
    TfrGlobals& engine = Globals();
    const bool printing = canvas.Kind() == CanvasKind::Printer;
    engine.RenderMode = rmPrint;
    if (page.Shown == 0) {
        // Leaving the view frees the objects; the engine must not keep pointing at them.
        if (engine.ActivePage == page.BuiltPage.get())
            engine.ActivePage = nullptr;
        page.BuiltPage.reset();
        return;
    }
    if (!page.BuiltPage)
        LoadPageObjects(index);
    engine.ActivePage = page.BuiltPage.get();
    // A page without paper size cannot be scaled: it draws nothing.
    const std::int32_t paperW = page.Geometry.PaperW;
    const std::int32_t paperH = page.Geometry.PaperH;
    if (paperW <= 0 || paperH <= 0)
        return;
    const double kx = static_cast<double>(std::int64_t{rect.Right} - rect.Left) / paperW;
    const double ky = static_cast<double>(std::int64_t{rect.Bottom} - rect.Top) / paperH;
    const bool cull = !printing && canvas.Kind() != CanvasKind::Metafile;
    canvas.Save();
    for (const std::unique_ptr<TfrView>& view : page.BuiltPage->Objects) {
        if (cull) {
            const TRect area{
                ClampToInt(std::int64_t{rect.Left} + Scaled(view->Left, kx) - kCullingMargin),
                ClampToInt(std::int64_t{rect.Top} + Scaled(view->Top, ky) - kCullingMargin),
                ClampToInt(std::int64_t{rect.Left} + Scaled(std::int64_t{view->Left} + view->Width, kx) + kCullingMargin),
                ClampToInt(std::int64_t{rect.Top} + Scaled(std::int64_t{view->Top} + view->Height, ky) + kCullingMargin)};
            if (!canvas.RectVisible(area))
                continue;
        }
        view->ZoomX = kx;
        view->ZoomY = ky;
        view->ShiftX = rect.Left;
        view->ShiftY = rect.Top;
        view->ToPrinter = printing;
        view->Draw(canvas);
    }
    canvas.Restore();
}

bool TfrEMFPages::DispatchObjectMouse(int index, QPoint point, bool isClick, Qt::CursorShape& cursor)
{
    TfrPreparedPage& page = Items(index);
    if (!page.BuiltPage)
        LoadPageObjects(index);
    double kx = 1, ky = 1, ox = 0, oy = 0;
    if (page.MarginMode == 0) {
        // The preview stretches such a page to the printable area less the margins.
        const TfrPrinterGeometry& g = page.Geometry;
        const TRect& m = page.Margins;
        if (g.PaperW <= 0 || g.PaperH <= 0)
            return false;
        kx = static_cast<double>(std::int64_t{g.PrintW} - (std::int64_t{m.Left} + m.Right)) / g.PaperW;
        ky = static_cast<double>(std::int64_t{g.PrintH} - (std::int64_t{m.Top} + m.Bottom)) / g.PaperH;
        ox = static_cast<double>(std::int64_t{g.OffsetX} + m.Left);
        oy = static_cast<double>(std::int64_t{g.OffsetY} + m.Top);
    }
    const std::vector<std::unique_ptr<TfrView>>& objects = page.BuiltPage->Objects;
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        TfrView& view = **it;
        const int left = Scaled(view.Left, kx, ox);
        const int top = Scaled(view.Top, ky, oy);
        const int right = Scaled(std::int64_t{view.Left} + view.Width, kx, ox);
        const int bottom = Scaled(std::int64_t{view.Top} + view.Height, ky, oy);
        if (point.x() < left || point.x() >= right || point.y() < top || point.y() >= bottom)
            continue;
        // The topmost object under the point answers; those beneath are never tried.
        if (!Parent)
            return false;
        if (isClick && Parent->OnObjectClick) {
            Parent->OnObjectClick(&view);
            return true;
        }
        if (!isClick && Parent->OnMouseOverObject) {
            Parent->OnMouseOverObject(&view, cursor);
            return true;
        }
        return false;
    }
    return false;
}
