#pragma once
// TfrMemoView: the text object. Its lines live in Memo (source) and ExpandedMemo (evaluated); this
// module holds its data, its record tail and its scriptable properties.
#include "report/object_font.h"
#include "report/view.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

struct Font;

namespace memo_flag {
constexpr std::uint16_t kStretched = 0x1;
constexpr std::uint16_t kWordWrap = 0x2;
constexpr std::uint16_t kWordBreak = 0x4;
constexpr std::uint16_t kAutoWidth = 0x8;
constexpr std::uint16_t kTextOnly = 0x10;
constexpr std::uint16_t kSuppress = 0x20;
constexpr std::uint16_t kHideZeros = 0x40;
constexpr std::uint16_t kUnderlines = 0x80;
constexpr std::uint16_t kRTLReading = 0x100;
} // namespace memo_flag

// Alignment word: bits 0-1 horizontal, then rotation and vertical placement.
enum : std::int32_t {
    frtaLeft = 0,
    frtaRight = 1,
    frtaCenter = 2,
    frtaVertical = 4,
    frtaMiddle = 8,
    frtaDown = 16,
};

// Marks where a paragraph ends in already wrapped lines, so that drawing does not wrap them again.
constexpr char ParagraphMark = '\x01';

struct TfrHighlight {
    std::uint16_t FontStyle = 2; // style word: bold
    std::int32_t FontColor = 0;
    std::int32_t FillColor = kObjectWhite;

    bool operator==(const TfrHighlight&) const = default;
};

class TfrMemoView;

// One wrapped line as the export filter receives it in export mode: the object's rectangle, the
// line's position, its text without the paragraph mark, the frame edges to draw around it.
struct TfrExportedTextLine {
    TRect DrawRect;
    int X = 0;
    int Y = 0;
    std::string Text;
    std::uint16_t FrameTyp = frftNone;
    TfrMemoView* View = nullptr;
};

// The positions (1-based) after which word may be hyphenated by the Russian syllable rules, in
// ascending order; word is code page 1251 text.
std::vector<int> HyphenPoints(const std::string& word);

// A font like font but turned 90 degrees counter-clockwise: its text runs from bottom to top.
Font CreateRotatedFont(const Font& font);

class TfrMemoView : public TfrStretcheable {
public:
    explicit TfrMemoView(TfrGlobals* engine = RunningEngine());

    std::string ClassName() const override { return "TfrMemoView"; }
    void LoadFromStream(Stream& stream) override;
    void SaveToStream(Stream& stream) override;

    // Fills ExpandedMemo from Memo: bracketed expressions replaced by their display texts (unless
    // TextOnly), a value with line breaks giving several lines.
    void ExpandText(const TfrMemoExpressionEvaluator& evaluate);

    void BuildPropertyList() override;
    void AssignProperty(const std::string& name, const Variant& value) override;
    Variant QueryProperty(const std::string& name) override;
    void CallMethod(const std::string& name, const Variant& p1, const Variant& p2, const Variant& p3,
                    Variant& result) override;

    // Printing while a report is built (text_print.cpp). PrintToPage follows PrintPhase: in full it
    // runs the print script, lets the report supply the text and expands brackets; measured, it writes
    // the lines CalcHeight wrapped; in part, the lines from PartStart on that fit into Height. After a
    // part of a split that goes on (SplitPending) the lines stay where they are and PartStart moves
    // past the part, so that no part copies or shifts the rest; after any other part the printed lines
    // are dropped, leaving the rest in ExpandedMemo.
    void PrintToPage(Stream& stream) override;
    // The height that shows the whole text (0 for an invisible object, an empty text or a suppressed
    // repetition); leaves the object measured.
    std::int32_t CalcHeight() override;
    // The least height worth printing a part into: one line with the frame and gaps.
    std::int32_t SingleLineHeight() override;
    // What of Height is left below its last whole line.
    std::int32_t LeftoverHeight() override;

    // Layout (text_layout.cpp). Text is wrapped once, at scale 1 on a 96-dpi measuring canvas, so
    // it breaks the same way at every zoom and on every printer.
    //
    // Sets up canvas for this object's text: its font, no background, scaled by ZoomY on screens and
    // metafiles, at its point size on printers.
    void SelectScaledFont(Canvas& canvas) const;
    // Wraps ExpandedMemo into the engine's WrapBuffer, with the geometry as ApplyScale left it; sets
    // TextHeight and LinePitch.
    void WrapText();
    // The width in report units (the height when rotated) that AutoWidth gives the object for lines.
    std::int32_t MeasureWidth(const StringList& lines);

    // Drawing (text_draw.cpp): wraps, then paints fill, frame, ruling and the lines.
    void Draw(Canvas& canvas) override;
    // Places the block of wrapped lines in DrawRect and outputs them.
    void PaintLines();
    // The object, then each wrapped line, to the export filter: drawn in export mode, nothing painted.
    void ExportObject() override;
    void WriteXml(TfrXmlElement& element) override;

    StoredFont Font;
    std::string LastPrintedText;
    bool PreWrapped = false;
    std::int32_t TextHeight = 0;
    bool ClipToBottom = false;
    std::int32_t LinePitch = 0;
    std::int32_t LinesDone = 0;
    // The lines at the front of ExpandedMemo that earlier parts of a split printed, where the next part
    // starts; none once the split has ended.
    std::size_t PartStart = 0;
    bool ExportMode = false;
    std::int32_t Alignment = frtaLeft;
    TfrHighlight Highlight;
    std::string HighlightCondition; // empty: never highlighted
    std::int32_t LineSpacing = 2;   // extra pixels between lines at scale 1
    std::int32_t CharSpacing = 0;   // extra pixels between characters at scale 1
    // Where the lines go in export mode: the report's export of text lines.
    std::function<void(const TfrExportedTextLine&)> ExportTextLine;

private:
    // ExpandedMemo from PartStart on: the lines not printed yet.
    std::span<const std::string> UnprintedLines() const;
    // Drops the lines before PartStart from ExpandedMemo.
    void DropPrintedLines();
    // The highlight's font and fill when its condition holds; an error in the condition leaves it off.
    void ApplyHighlight();
    std::int32_t FontLinePitch();

    void DrawHorizontalLines();
    bool DrawHorizontalLine(std::string text); // false: stop, the line passes the clip bottom
    void DrawRotatedLines();
    void DrawRotatedLine(std::string text);
    void OutputText(const std::string& text, std::int64_t x, std::int64_t y);
    void DrawRuling();
    // The em height in pixels of the font selected into the canvas being drawn on.
    int CanvasFontPixelHeight() const;

    // Working values of one line output.
    TRect clipRect_;
    std::int64_t position_ = 0; // top of the next line, or left of the next rotated one
    std::int64_t pitch_ = 0;
};
