#include "report/subreport.h"

TfrSubReportView::TfrSubReportView()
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
