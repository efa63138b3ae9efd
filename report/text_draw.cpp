// Drawing of the text object: the text is wrapped at scale 1, then fill, frame, ruling and the
// wrapped lines are painted at the real scale, each line aligned, justified or rotated and clipped
// to the object.
#include "platform/rounding.h"
#include "report/engine.h"
#include "report/memo.h"
#include "report/object_draw.h"

#include <algorithm>
#include <cstdint>

namespace {

int Round(double value)
{
    return RoundHalfEven32(value);
}

// Damaged sizes cannot make the ruling run for ever.
constexpr int kMaxRules = 1 << 16;
// Nor can a damaged frame width make each rule cost a great deal to paint: wider rules are drawn
// this wide, which no real rule comes near.
constexpr int kMaxRuleWidth = 4096;

// Removes a final paragraph mark; true when the line ends a paragraph (an empty line does too).
bool TakeParagraphEnd(std::string& text)
{
    if (text.empty())
        return true;
    if (text.back() != ParagraphMark)
        return false;
    text.pop_back();
    return true;
}

int CountBreakCharacters(const std::string& text)
{
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
        return c == ' ' || static_cast<unsigned char>(c) == 0xA0;
    }));
}

bool Contains(const StringList& lines, char c)
{
    return std::any_of(lines.begin(), lines.end(),
                       [c](const std::string& line) { return line.find(c) != std::string::npos; });
}

} // namespace

std::span<const std::string> TfrMemoView::UnprintedLines() const
{
    return std::span<const std::string>(ExpandedMemo).subspan(std::min(PartStart, ExpandedMemo.size()));
}

int TfrMemoView::CanvasFontPixelHeight() const
{
    return std::abs(FontPixelHeight(DrawCanvas->GetFont(), DrawCanvas->DpiY()));
}

void TfrMemoView::Draw(Canvas& canvas)
{
    DrawCanvas = &canvas;
    const TfrGlobals& engine = Globals();
    const bool printMode = engine.RenderMode == rmPrint;
    const bool autoWidth = (Flags & memo_flag::kAutoWidth) != 0 && printMode;
    if (autoWidth && !Memo.empty()) {
        const std::int32_t w = MeasureWidth(Memo);
        if (Alignment & frtaVertical) {
            Height = w;
        } else if (Alignment & frtaRight) {
            // Right-aligned and justified text keeps its right edge.
            Left = ClampToInt(std::int64_t{Left} + Width - w);
            Width = w;
        } else {
            Width = w;
        }
    }
    PrepareDraw(canvas);
    ClipToBottom = false;
    ExpandedMemo = Memo;
    PartStart = 0;
    if (!ExpandedMemo.empty()) {
        PreWrapped = Contains(ExpandedMemo, ParagraphMark);
        if (ExpandedMemo.back() == std::string(1, ParagraphMark))
            ExpandedMemo.pop_back();
        const double zoomX = ZoomX, zoomY = ZoomY;
        ZoomX = 1;
        ZoomY = 1;
        ApplyScale();
        if (autoWidth)
            Width = ClampToInt(std::int64_t{Width} + 100); // so that the text does not wrap
        WrapText();
        ZoomX = zoomX;
        ZoomY = zoomY;
        RestoreGeometry();
        ExpandedMemo = *engine.WrapBuffer;
    }
    ApplyScale();
    if (!ExportMode) {
        FillBackground();
        DrawBorder();
        DrawRuling();
    }
    if (!ExpandedMemo.empty())
        PaintLines();
    canvas.SetTextCharacterExtra(0);
    RestoreGeometry();
}

void TfrMemoView::PaintLines()
{
    Canvas& canvas = *DrawCanvas;
    SelectScaledFont(canvas);
    canvas.SetTextCharacterExtra(Round(CharSpacing * ZoomX));
    clipRect_ = {ClampToInt(std::int64_t{DrawRect.Left} + 1), DrawRect.Top, ClampToInt(std::int64_t{DrawRect.Right} - 2),
                 ClampToInt(std::int64_t{DrawRect.Bottom} - 1)};
    TextHeight = Round(TextHeight * ZoomY);
    const bool rotated = (Alignment & frtaVertical) != 0;
    const std::int32_t placement = Alignment & (frtaMiddle | frtaDown);
    if (placement == 0) {
        rotated ? DrawRotatedLines() : DrawHorizontalLines();
        return;
    }
    const std::int32_t savedAlignment = Alignment;
    const std::int32_t savedLeft = Left, savedTop = Top;
    Alignment &= 7;
    // With both bits set the block stays where it is.
    if (rotated) {
        if (placement == frtaMiddle)
            Left = ClampToInt(Left + (std::int64_t{DrawRect.Width()} - TextHeight) / 2);
        else if (placement == frtaDown)
            Left = ClampToInt(std::int64_t{DrawRect.Right} - TextHeight);
        DrawRotatedLines();
    } else {
        if (!ClipToBottom) {
            if (placement == frtaMiddle)
                Top = ClampToInt(Top + (std::int64_t{DrawRect.Height()} - TextHeight) / 2);
            else if (placement == frtaDown)
                Top = ClampToInt(std::int64_t{DrawRect.Bottom} - TextHeight - 1);
        }
        DrawHorizontalLines();
    }
    Alignment = savedAlignment;
    Left = savedLeft;
    Top = savedTop;
}

void TfrMemoView::DrawHorizontalLines()
{
    position_ = std::int64_t{Top} + GapY;
    pitch_ = std::int64_t{CanvasFontPixelHeight()} + Round(LineSpacing * ZoomY);
    LinesDone = 0;
    const std::int32_t savedAlignment = Alignment;
    const std::span<const std::string> lines = UnprintedLines();
    if (Globals().RenderMode == rmDesign && lines.size() == 1 && !lines[0].empty() && lines[0][0] == '[' &&
        DrawCanvas->TextWidth(lines[0]) > clipRect_.Width()) {
        // An expression too wide for its box in a template is right-aligned, keeping its end in view.
        Alignment = frtaRight;
    }
    for (const std::string& line : lines) {
        if (!DrawHorizontalLine(line))
            break;
    }
    Alignment = savedAlignment;
}

bool TfrMemoView::DrawHorizontalLine(std::string text)
{
    if (ClipToBottom && position_ + pitch_ > clipRect_.Bottom)
        return false;
    const bool isLast = TakeParagraphEnd(text);
    Canvas& canvas = *DrawCanvas;
    const std::int64_t w = canvas.TextWidth(text);
    const std::int64_t boxWidth = DrawRect.Width();
    std::int64_t x = std::int64_t{Left} + GapX;
    switch (Alignment & 3) {
    case frtaRight: x = boxWidth + Left - 1 - GapX - w; break;
    case frtaCenter: x = (boxWidth - 2 * std::int64_t{GapX} - w) / 2 + Left + GapX; break;
    default: break;
    }
    if (!ExportMode) {
        const int breaks = CountBreakCharacters(text);
        const bool justify = (Alignment & 3) == 3 && breaks > 0 && !isLast;
        if (justify)
            canvas.SetTextJustification(ClampToInt(boxWidth - 2 * std::int64_t{GapX} - w), breaks);
        OutputText(text, x, position_);
        if (justify)
            canvas.SetTextJustification(0, 0);
    } else {
        const int count = static_cast<int>(UnprintedLines().size());
        std::uint16_t edges = FrameTyp;
        if (count > 1) {
            if (LinesDone == 0)
                edges &= ~frftBottom;
            else if (LinesDone == count - 1)
                edges &= ~frftTop;
            else
                edges &= ~(frftTop | frftBottom);
        }
        if (ExportTextLine)
            ExportTextLine({DrawRect, ClampToInt(x), ClampToInt(position_), text, edges, this});
    }
    ++LinesDone;
    position_ += pitch_;
    return true;
}

void TfrMemoView::DrawRotatedLines()
{
    Canvas& canvas = *DrawCanvas;
    const ::Font previous = canvas.GetFont();
    canvas.SetFont(CreateRotatedFont(previous));
    position_ = std::int64_t{Left} + GapX;
    pitch_ = std::int64_t{CanvasFontPixelHeight()} + Round(LineSpacing * ZoomX);
    LinesDone = 0;
    // ClipToBottom does not apply to rotated text.
    for (const std::string& line : UnprintedLines())
        DrawRotatedLine(line);
    canvas.SetFont(previous);
}

void TfrMemoView::DrawRotatedLine(std::string text)
{
    const bool isLast = TakeParagraphEnd(text);
    Canvas& canvas = *DrawCanvas;
    const std::int64_t w = canvas.TextWidth(text);
    const std::int64_t boxHeight = DrawRect.Height();
    std::int64_t y = std::int64_t{DrawRect.Bottom} - GapY; // the text runs upward from its start
    bool justify = false;
    switch (Alignment & 3) {
    case frtaRight: y = std::int64_t{Top} + GapY + w; break;
    case frtaCenter: y = std::int64_t{DrawRect.Bottom} - 1 - GapY - (boxHeight - 2 * std::int64_t{GapY} - w) / 2; break;
    case 3: {
        y = boxHeight + Top - GapY;
        const int breaks = CountBreakCharacters(text);
        justify = !ExportMode && breaks > 0 && !isLast;
        if (justify)
            canvas.SetTextJustification(ClampToInt(boxHeight - 2 * std::int64_t{GapY} - w), breaks);
        break;
    }
    default: break;
    }
    if (!ExportMode) {
        OutputText(text, position_, y);
        if (justify)
            canvas.SetTextJustification(0, 0);
    } else if (ExportTextLine) {
        ExportTextLine({DrawRect, ClampToInt(position_), ClampToInt(y), text, frftNone, this}); // rotated: no edges
    }
    ++LinesDone;
    position_ += pitch_;
}

void TfrMemoView::OutputText(const std::string& text, std::int64_t x, std::int64_t y)
{
    unsigned options = kEtoClipped;
    if (Flags & memo_flag::kRTLReading)
        options |= kEtoRtlReading;
    DrawCanvas->ExtTextOut(ClampToInt(x), ClampToInt(y), options, clipRect_, text);
}

void TfrMemoView::DrawRuling()
{
    if (!(Flags & memo_flag::kUnderlines))
        return;
    Canvas& canvas = *DrawCanvas;
    SelectScaledFont(canvas);
    const int penWidth = std::min(Round(FrameWidth), kMaxRuleWidth);
    canvas.SetPen(Pen{FrameColor, penWidth, psSolid});
    const int fontHeight = CanvasFontPixelHeight();
    const std::int64_t pitch = std::int64_t{fontHeight} + Round(LineSpacing * ZoomY);
    // A pitch of zero or less gives no rules rather than a division by zero.
    if (pitch <= 0)
        return;
    const std::int64_t offset = std::int64_t{fontHeight} + Round(2 * ZoomY);
    const std::int64_t count = std::min<std::int64_t>(Height / pitch, kMaxRules);
    const int right = ClampToInt(std::int64_t{Left} + Width - 1);
    // Rules the canvas does not show are left out: a wide pen costs much even where nothing is painted.
    const std::int64_t reach = std::max(penWidth, 1) / 2 + 1;
    for (std::int64_t k = 0; k < count; ++k) {
        const std::int64_t y = std::int64_t{Top} + GapY + k * pitch + offset;
        if (!canvas.RectVisible(TRect{ClampToInt(Left - reach), ClampToInt(y - reach), ClampToInt(right + reach),
                                      ClampToInt(y + reach)}))
            continue;
        canvas.MoveTo(Left, ClampToInt(y));
        canvas.LineTo(right, ClampToInt(y));
    }
}
