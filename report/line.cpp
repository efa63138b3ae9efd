#include "report/line.h"

TfrLineView::TfrLineView()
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
