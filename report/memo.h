#pragma once
// TfrMemoView: the text object. Its lines live in Memo (source) and ExpandedMemo (evaluated); this
// module holds its data, its record tail and its scriptable properties.
#include "report/object_font.h"
#include "report/view.h"

#include <cstdint>
#include <string>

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

// Ends a paragraph in wrapped lines; text that carries it is not wrapped again.
constexpr char ParagraphMark = '\x01';

struct TfrHighlight {
    std::uint16_t FontStyle = 2; // style word: bold
    std::int32_t FontColor = 0;
    std::int32_t FillColor = kObjectWhite;

    bool operator==(const TfrHighlight&) const = default;
};

class TfrMemoView : public TfrStretcheable {
public:
    TfrMemoView();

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

    StoredFont Font;
    std::string LastPrintedText;
    bool PreWrapped = false;
    std::int32_t TextHeight = 0;
    bool ClipToBottom = false;
    std::int32_t LinePitch = 0;
    std::int32_t LinesDone = 0;
    bool ExportMode = false;
    std::int32_t Alignment = frtaLeft;
    TfrHighlight Highlight;
    std::string HighlightCondition; // empty: never highlighted
    std::int32_t LineSpacing = 2;   // extra pixels between lines at scale 1
    std::int32_t CharSpacing = 0;   // extra pixels between characters at scale 1
};
