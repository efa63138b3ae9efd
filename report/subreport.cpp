#include "report/subreport.h"

#include "report/engine.h"
#include "report/object_draw.h"

TfrSubReportView::TfrSubReportView(TfrGlobals* engine) : TfrView(engine)
{
    ObjectType = tcSubReportView;
    NamePrefix = "SubReport";
}

void TfrSubReportView::LoadFromStream(Stream& stream)
{
    TfrView::LoadFromStream(stream);
    PageIndex = stream.ReadI32("the page index of a subreport");
}

void TfrSubReportView::SaveToStream(Stream& stream)
{
    TfrView::SaveToStream(stream);
    stream.WriteI32(PageIndex);
}

void TfrSubReportView::Draw(Canvas& canvas)
{
    PrepareDraw(canvas);
    FrameWidth = 1;
    ApplyScale();
    Font font;
    font.name = "Arial";
    font.size = 8;
    font.color = clBlack;
    font.charset = Globals().DefaultCharset;
    canvas.SetFont(font);
    canvas.SetPen(Pen{clBlack, 1, psSolid});
    canvas.SetBrushColor(clWhite);
    canvas.Rectangle(Left, Top, ClampToInt(std::int64_t{Left} + Width + 1), ClampToInt(std::int64_t{Top} + Height + 1));
    canvas.SetBrushStyle(bsClear);
    canvas.TextRect(DrawRect, ClampToInt(std::int64_t{Left} + 2), ClampToInt(std::int64_t{Top} + 2), Name);
    RestoreGeometry();
}
