#include "barcode/barcode_view.h"
#include "building/script/parser.h"
#include "report/engine.h"
#include "report/view_print.h"

void TfrBarCodeView::PrintToPage(Stream& stream)
{
    PrintCanvas canvas(*this);
    std::string tag;
    if (!BeginPrint(canvas.Get(), tag))
        return;
    if (!ExpandedMemo.empty() && !ExpandedMemo.front().empty() && ExpandedMemo.front().front() == '[') {
        TfrParser& parser = *Globals().SharedParser;
        try {
            ExpandedMemo.front() = parser.Evaluate(ExpandedMemo.front()).ToString(parser.Settings);
        } catch (const TalwickError&) {
            // A code that cannot be computed prints as 0.
            ExpandedMemo.front() = "0";
        }
    }
    WritePrintedRecord(stream);
    Tag = tag;
}
