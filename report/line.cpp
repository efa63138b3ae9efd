#include "report/line.h"

#include "report/object_draw.h"

#include <cmath>
#include <cstdint>

TfrLineView::TfrLineView(TfrGlobals* engine) : TfrStretcheable(engine)
{
    ObjectType = tcLineView;
    FrameTyp = frftLeft; // a vertical line
    FillColor = kObjectWhite;
    NamePrefix = "Line";
}

void TfrLineView::BuildPropertyList()
{
    TfrView::BuildPropertyList();
    RegisterProperty("Stretched", property_kind::kBoolean);
}

void TfrLineView::Draw(Canvas& canvas)
{
    PrepareDraw(canvas);
    // Equal sides count as vertical. The zeroed side makes later draws choose the same
    // orientation.
    if (Width > Height) {
        Height = 0;
        FrameTyp = frftTop;
    } else {
        Width = 0;
        FrameTyp = frftLeft;
    }
    ApplyScale();
    DrawBorder();
    RestoreGeometry();
}

QRegion TfrLineView::CreateClipRegion(bool widen) const
{
    const double w = FrameWidth;
    const bool isDouble = FrameStyle == frame_style::kDouble;
    // A plain pen of width 4 reaches 2 outwards and 1 inwards, 4 with the line itself; a double
    // one of width 2 reaches 3 and 2, 6 in all.
    const auto outer = static_cast<std::int64_t>(isDouble ? std::trunc(w * 1.5) : std::trunc(w / 2));
    const auto inner = static_cast<std::int64_t>(isDouble ? std::trunc(std::trunc((w - 1) / 2) + w)
                                                          : std::trunc((w - 1) / 2));
    // 64 bits keep extreme coordinates from overflowing before they are clamped.
    std::int64_t left = Left, top = Top;
    std::int64_t right = std::int64_t{Left} + Width + 1, bottom = std::int64_t{Top} + Height + 1;
    if (FrameTyp == frftLeft) {
        left -= outer;
        right += inner;
    } else {
        top -= outer;
        bottom += inner;
    }
    const int margin = widen ? 10 : 0;
    const TRect rect{ClampToInt(left - margin), ClampToInt(top - margin), ClampToInt(right + margin),
                     ClampToInt(bottom + margin)};
    return rect.IsEmpty() ? QRegion() : QRegion(ToQRect(rect));
}
