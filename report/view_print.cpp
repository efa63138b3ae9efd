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
    TfrGlobals& engine = Globals();
    if (!Script.empty() && engine.SharedInterpreter)
        engine.SharedInterpreter->RunScript(Script);
}

void TfrView::BeforePrint(StringList& memo)
{
    TfrGlobals& engine = Globals();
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
    const TfrBandFrame* band = Globals().ActiveBand;
    if (band == nullptr)
        return;
    switch (BandAlign) {
    case baBottom:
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

namespace {

// A record's many small values are gathered in one buffer, kept for the next record, and reach the
// page's stream in one write. A buffer a large record (a picture) made big is given back afterwards.
constexpr std::size_t kKeptRecordBuffer = 64 * 1024;

} // namespace

void TfrView::WritePrintedRecord(Stream& stream)
{
    static thread_local WriteBuffer buffer;
    static thread_local bool busy = false;
    if (busy) {
        // A record written while another is being gathered goes straight to its stream.
        stream.WriteU8(ObjectType);
        if (ObjectType == tcNamedClass)
            WriteText(stream, ClassName());
        SaveToStream(stream);
        return;
    }
    busy = true;
    struct Done {
        ~Done()
        {
            busy = false;
            buffer.Release(kKeptRecordBuffer);
        }
    } done;
    buffer.Reset(stream.Position());
    buffer.WriteU8(ObjectType);
    if (ObjectType == tcNamedClass)
        WriteText(buffer, ClassName());
    SaveToStream(buffer);
    stream.Write(buffer.Bytes(), buffer.Length());
}

bool TfrView::BeginPrint(Canvas& canvas, std::string& keptTag)
{
    PrepareDraw(canvas);
    ExpandedMemo = Memo;
    BeforePrint(ExpandedMemo);
    RunPrintScript();
    if (Visible == 0)
        return false;
    keptTag = Tag;
    if (Tag.find('[') != std::string::npos)
        ExpandBrackets(Tag, ActiveReportEvaluator(Globals()));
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
