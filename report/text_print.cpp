#include "building/script/parser.h"
#include "platform/restore_on_exit.h"
#include "platform/rounding.h"
#include "platform/string_list.h"
#include "report/band_frame.h"
#include "report/engine.h"
#include "report/memo.h"
#include "report/object_draw.h"
#include "report/report.h"
#include "report/report_values.h"
#include "report/view_print.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

namespace {

bool HoldsParagraphMark(const StringList& lines)
{
    return std::any_of(lines.begin(), lines.end(),
                       [](const std::string& line) { return line.find(ParagraphMark) != std::string::npos; });
}

} // namespace

void TfrMemoView::ApplyHighlight()
{
    if (HighlightCondition.empty())
        return;
    TfrGlobals& engine = Globals();
    try {
        // Page building keeps the condition in postfix form.
        const Variant value = engine.SharedParser->EvaluatePostfix(TfrPostfix(HighlightCondition));
        if (VariantCompare(value, Variant(0), engine.SharedParser->Settings) == 0)
            return;
    } catch (const TalwickError&) {
        return;
    }
    Font.Style = StyleWordToFontStyles(Highlight.FontStyle);
    Font.Color = Highlight.FontColor;
    FillColor = Highlight.FillColor;
}

void TfrMemoView::DropPrintedLines()
{
    const std::size_t printed = std::min(PartStart, ExpandedMemo.size());
    ExpandedMemo.erase(ExpandedMemo.begin(), ExpandedMemo.begin() + static_cast<std::ptrdiff_t>(printed));
    PartStart = 0;
}

void TfrMemoView::PrintToPage(Stream& stream)
{
    TfrGlobals& engine = Globals();
    // A part goes on from where the last one stopped; anything else starts from the lines left.
    if (PrintPhase != ppPart)
        DropPrintedLines();
    PrintCanvas canvas(*this);
    PrepareDraw(canvas.Get());
    ClipToBottom = true;
    if (PrintPhase == ppFull)
        RunPrintScript();
    bool expand = true;
    if (PrintPhase == ppFull && engine.ActiveReport && engine.ActiveReport->OnBeforePrint) {
        ExpandedMemo = Memo;
        const std::string before = StringListText(ExpandedMemo);
        BeforePrint(ExpandedMemo);
        // A text the blob or the handler supplied is printed as it came.
        expand = StringListText(ExpandedMemo) == before;
    } else if (PrintPhase == ppMeasured) {
        expand = false;
    }
    if (PrintPhase != ppPart && expand)
        ExpandText(ActiveReportEvaluator(Globals()));
    if (Visible == 0) {
        PrintPhase = ppFull;
        return;
    }
    TRestoreOnExit keepFont(Font);
    TRestoreOnExit keepFill(FillColor);
    ApplyHighlight();
    // While a part is written, ExpandedMemo holds only its lines and the whole list waits here.
    StringList whole;
    std::size_t partEnd = 0;
    if (PrintPhase == ppPart) {
        ApplyScale();
        PaintLines();
        const std::size_t start = std::min(PartStart, ExpandedMemo.size());
        const auto painted = static_cast<std::size_t>(std::max(LinesDone, 0));
        partEnd = start + std::min(painted, ExpandedMemo.size() - start);
        // The printed lines are not read again: they are moved into the part.
        const auto first = ExpandedMemo.begin();
        StringList part(std::make_move_iterator(first + static_cast<std::ptrdiff_t>(start)),
                        std::make_move_iterator(first + static_cast<std::ptrdiff_t>(partEnd)));
        // The part counts as wrapped text; drawing drops the lone mark.
        if (!HoldsParagraphMark(part))
            part.push_back(std::string(1, ParagraphMark));
        whole = std::exchange(ExpandedMemo, std::move(part));
        PartStart = 0;
        RestoreGeometry();
    }
    const std::string tag = Tag;
    const std::int32_t format = FormatCode;
    const std::uint8_t bandAlign = BandAlign;
    FormatCode = 0;
    if (Tag.find('[') != std::string::npos)
        ExpandBrackets(Tag, ActiveReportEvaluator(Globals()));
    FormatCode = format;
    if (const TfrBandFrame* band = engine.ActiveBand) {
        if (BandAlign == baBottom) {
            Top = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{band->Top} + band->MeasuredHeight - Height,
                                                                     INT32_MIN, INT32_MAX));
            BandAlign = baNone;
        } else if (BandAlign == baTop) {
            Top = band->Top;
        } else if (BandAlign == baWidth && IsCrossBandKind(band->BandKind)) {
            Width = band->Width;
            BandAlign = baNone;
        }
    }
    const bool suppress = (Flags & memo_flag::kSuppress) != 0;
    const std::string text = suppress ? StringListText(ExpandedMemo) : std::string();
    if (!suppress || text != LastPrintedText)
        WritePrintedRecord(stream);
    if (suppress)
        LastPrintedText = text;
    if (PrintPhase == ppPart) {
        ExpandedMemo = std::move(whole);
        PartStart = partEnd;
        if (!SplitPending)
            DropPrintedLines();
    }
    Tag = tag;
    BandAlign = bandAlign;
    PrintPhase = ppFull;
}

std::int32_t TfrMemoView::CalcHeight()
{
    TfrGlobals& engine = Globals();
    PrintPhase = ppMeasured;
    PrintCanvas canvas(*this);
    PrepareDraw(canvas.Get());
    RunPrintScript();
    if (Visible == 0)
        return 0;
    ExpandedMemo = Memo;
    PartStart = 0;
    const std::string before = StringListText(ExpandedMemo);
    BeforePrint(ExpandedMemo);
    if (StringListText(ExpandedMemo) == before)
        ExpandText(ActiveReportEvaluator(Globals()));
    TRestoreOnExit keepFont(Font);
    TRestoreOnExit keepFill(FillColor);
    ApplyHighlight();
    ApplyScale();
    std::int32_t result = 0;
    if (!ExpandedMemo.empty()) {
        PreWrapped = HoldsParagraphMark(ExpandedMemo);
        WrapText();
        ExpandedMemo = *engine.WrapBuffer;
        const bool suppressed = (Flags & memo_flag::kSuppress) != 0 && StringListText(ExpandedMemo) == LastPrintedText;
        if (!suppressed)
            result = TextHeight;
    }
    RestoreGeometry();
    return result;
}

std::int32_t TfrMemoView::FontLinePitch()
{
    LinePitch = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{LineSpacing} + PixelHeightAt96(Font.Size),
                                                                   INT32_MIN, INT32_MAX));
    return LinePitch;
}

std::int32_t TfrMemoView::SingleLineHeight()
{
    // With frame width 1, GapY 1 and pitch 15 the height is 2 + 2 + 15 = 19.
    const std::int64_t pitch = FontLinePitch();
    const std::int64_t result = RoundHalfEven32(2.0 * FrameWidth) + 2 * std::int64_t{GapY} + pitch;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(result, INT32_MIN, INT32_MAX));
}

// A line pitch of 0 or less leaves no line to measure the remainder by: nothing is left over but
// the frame and the gaps.
std::int32_t TfrMemoView::LeftoverHeight()
{
    const std::int64_t pitch = FontLinePitch();
    const std::int64_t edges = RoundHalfEven32(2.0 * FrameWidth) + 2 * std::int64_t{GapY};
    // Height 100 with edges 4 and pitch 15 leaves 96 % 15 = 6, so the result is 10. When Height is
    // below the edges the remainder is negative: height 2 gives -2 + 4 = 2.
    const std::int64_t rest = pitch > 0 ? (std::int64_t{Height} - edges) % pitch : 0;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(rest + edges, INT32_MIN, INT32_MAX));
}
