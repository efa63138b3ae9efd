/*
 * Prints one object into the stream of a prepared page. PrintToPage readies the object on a
 * measuring canvas, lets the memo hook and the object's script change it, aligns it to the active
 * band and writes its record. The hook gets ExpandedMemo, a copy of Memo, while Tag is expanded in
 * place and so has to be put back after the writing.
 */
#include "building/script/interpreter.h"
#include "platform/recording_canvas.h"
#include "report/band_frame.h"
#include "report/engine.h"
#include "report/report.h"
#include "report/report_values.h"
#include "report/stream_primitives.h"
#include "report/view.h"
#include "report/view_print.h"

void TfrView::RunPrintScript()
{
    TfrGlobals& engine = Engine();
    if (!Script.empty() && engine.SharedInterpreter)
        engine.SharedInterpreter->RunScript(Script);
}

void TfrView::BeforePrint(StringList& memo)
{
    TfrGlobals& engine = Engine();
    TfrReport* report = engine.ActiveReport;
    if (report == nullptr)
        return;
    if (engine.ReportValues)
        engine.ReportValues->DoBeforePrint(*report, memo, *this);
    else if (report->OnBeforePrint)
        report->OnBeforePrint(memo, this);
}

void TfrView::AlignToActiveBand()
{
    const TfrBandFrame* band = Engine().ActiveBand;
    if (band == nullptr)
        return;
    switch (BandAlign) {
    case baBottom:
        // Band top 100, measured height 50 and object height 20 give 130. The sum is 64-bit so
        // that it cannot overflow midway.
        Top = static_cast<std::int32_t>(std::int64_t{band->Top} + band->MeasuredHeight - Height);
        break;
    case baTop:
        Top = band->Top;
        break;
    case baWidth:
        if (IsCrossBandKind(band->BandKind))
            Width = band->Width;
        break;
    default:
        break;
    }
}

void TfrView::WritePrintedRecord(Stream& stream)
{
    stream.WriteU8(ObjectType);
    if (ObjectType == tcNamedClass)
        WriteText(stream, ClassName());
    SaveToStream(stream);
}

bool TfrView::BeginPrint(Canvas& canvas, std::string& keptTag)
{
    PrepareDraw(canvas);
    ExpandedMemo = Memo;
    BeforePrint(ExpandedMemo);
    RunPrintScript();
    // Tested only after the hook and the script, since either may hide the object. Tag is still
    // untouched here, so the caller has nothing to put back.
    if (Visible == 0)
        return false;
    keptTag = Tag;
    if (Tag.find('[') != std::string::npos)
        ExpandBrackets(Tag, ActiveReportEvaluator());
    return true;
}

void TfrView::PrintToPage(Stream& stream)
{
    PrintCanvas canvas(*this);
    std::string tag;
    if (!BeginPrint(canvas.Get(), tag))
        return;
    AlignToActiveBand();
    WritePrintedRecord(stream);
    Tag = tag;
}
