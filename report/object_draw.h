#pragma once
// Helpers that the drawing of every object kind shares: the canvas font of a stored font, font
// heights at the 96 dpi that layouts are measured at, and the canvas of the engine's measuring
// bitmap.
#include "platform/canvas.h"
#include "report/object_font.h"

#include <QPainter>
#include <cstdint>

class TfrGlobals;
struct TfrPreparedPage;

// A 64-bit coordinate limited to the 32-bit range: sizes read from damaged files cannot overflow.
int ClampToInt(std::int64_t value);

// The em height in pixels of a size in points at 96 dpi: Round(size × 96 / 72).
int PixelHeightAt96(std::int32_t points);

// The canvas font of a stored font (its height left to the canvas's resolution).
Font CanvasFont(const StoredFont& font);

// A canvas painting on the engine's 8 × 8 MeasureBitmap for as long as it lives. Objects are drawn
// on it for their side effects (an AutoWidth text takes its width); what they paint is lost.
class MeasureBitmapCanvas {
public:
    explicit MeasureBitmapCanvas(const TfrGlobals& engine);
    MeasureBitmapCanvas(const MeasureBitmapCanvas&) = delete;
    MeasureBitmapCanvas& operator=(const MeasureBitmapCanvas&) = delete;

    Canvas& Get() { return canvas_; }

private:
    QPainter painter_;
    PainterCanvas canvas_;
};

// Where the objects of a prepared page go when its sheet fills paper at zoom (pixels per report
// unit): the whole sheet for a page that keeps its margins on the whole sheet, else the printable
// area less the margins, onto which such a page is stretched.
TRect PageObjectsRect(const TfrPreparedPage& page, const TRect& paper, double zoom);
