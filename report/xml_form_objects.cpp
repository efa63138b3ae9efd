// What each object class contributes to the XML report form.
#include "report/band_view.h"
#include "report/line.h"
#include "report/memo.h"
#include "report/object_draw.h"
#include "report/picture.h"
#include "report/subreport.h"
#include "report/view.h"
#include "report/xml_form.h"

#include <array>
#include <utility>

namespace {

// The target format numbers the frame sides left 1, right 2, top 4, bottom 8.
std::int64_t FrameSides(std::uint16_t frameTyp)
{
    constexpr std::array<std::pair<std::uint16_t, int>, 4> kSides = {
        {{frftLeft, 1}, {frftRight, 2}, {frftTop, 4}, {frftBottom, 8}}};
    // Each edge is tested on its own, so combined edges add up: left and bottom give 1 | 8 = 9.
    // Bits outside the four edges are dropped.
    int sides = 0;
    for (const auto& [edge, side] : kSides)
        if (frameTyp & edge)
            sides |= side;
    return sides;
}

// The target format has no top and no rest alignment; they become none and width.
std::int64_t XmlBandAlign(std::uint8_t align)
{
    switch (align) {
    case baTop: return baNone;
    case baRest: return baWidth;
    // Other values go out with their number unchanged, so for these the two numberings have to
    // agree.
    default: return align;
    }
}

// Packs the restriction bits into four: one or more of the low four bits give 1, while 16, 32 and
// 64 give 2, 4 and 8. For example 0x23 gives 1 | 4 = 5. Bits from 128 up are dropped.
std::int64_t XmlRestrictions(std::uint16_t restrictions)
{
    int result = 0;
    if (restrictions & 0xF)
        result |= 1;
    if (restrictions & 16)
        result |= 2;
    if (restrictions & 32)
        result |= 4;
    if (restrictions & 64)
        result |= 8;
    return result;
}

// Ends every line with CR LF, the last one included, so "a" and "b" become "a\r\nb\r\n" and an
// empty list gives an empty string.
std::string JoinLines(const StringList& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// Leaves the attribute out when write is false, so a missing attribute carries the opposite
// setting. That is why some callers pass a plain flag with "True" and others a negated flag with
// "False".
void AddFlag(TfrXmlElement& element, const char* attribute, bool write, const char* value)
{
    if (write)
        element.Add(attribute, value);
}

// The element of each band kind; kinds without one (overlay, cross bands, no band) are not written.
const char* BandElementName(int kind)
{
    switch (kind) {
    case 0: return "TfrReportTitle";
    case 1: return "TfrReportSummary";
    case 2: return "TfrPageHeader";
    case 3: return "TfrPageFooter";
    // Kinds 4, 7 and 10 share one element, as 6, 9 and 12 do below, so the element name no longer
    // tells which of the three a band was.
    case 4:
    case 7:
    case 10: return "TfrHeader";
    case 5: return "TfrMasterData";
    case 6:
    case 9:
    case 12: return "TfrFooter";
    case 8: return "TfrDetailData";
    case 11: return "TfrSubDetailData";
    case 14: return "TfrColumnHeader";
    case 15: return "TfrColumnFooter";
    case 16: return "TfrGroupHeader";
    case 17: return "TfrGroupFooter";
    case 21: return "TfrChild";
    default: return nullptr;
    }
}

// Kept apart from TfrView::WriteXml because bands write the same name and bounds without the rest
// of that method.
void AddBounds(TfrXmlElement& element, const TfrView& view)
{
    element.Add("Name", view.Name);
    element.AddInteger("Left", view.Left);
    element.AddInteger("Top", view.Top);
    element.AddInteger("Width", view.Width);
    element.AddInteger("Height", view.Height);
}

} // namespace

// Writes what memo, line, picture and subreport objects have in common; their overrides call it
// first and then append their own attributes. TfrBandView does not call it.
void TfrView::WriteXml(TfrXmlElement& element)
{
    element.Name = ClassName();
    AddBounds(element, *this);
    element.AddInteger("Color", FillColor);
    AddFlag(element, "Visible", Visible == 0, "False");
    element.AddInteger("Frame.Typ", FrameSides(FrameTyp));
    element.AddNumber("Frame.Width", FrameWidth);
    element.AddInteger("Frame.Color", FrameColor);
    element.AddInteger("Frame.Style", FrameStyle);
    element.AddInteger("GapX", GapX);
    element.AddInteger("GapY", GapY);
    element.Add("TagStr", Tag);
    element.Add("Memo.text", JoinLines(Memo));
    element.AddInteger("Align", XmlBandAlign(BandAlign));
    // Only the name of the handler is written here, not the script. All three events get the same
    // one, so an object named "Memo1" refers to "Memo1OnBeforePrint" three times.
    if (!PrintScript.empty()) {
        const std::string procedure = Name + "OnBeforePrint";
        element.Add("OnBeforePrint", procedure);
        element.Add("OnClick", procedure);
        element.Add("OnActivate", procedure);
    }
    element.AddInteger("Restrictions", XmlRestrictions(Restrictions));
}

void TfrMemoView::WriteXml(TfrXmlElement& element)
{
    TfrView::WriteXml(element);
    AddFlag(element, "StretchMode", Flags & memo_flag::kStretched, "smMaxHeight");
    AddFlag(element, "WordWrap", !(Flags & memo_flag::kWordWrap), "False");
    AddFlag(element, "AutoWidth", Flags & memo_flag::kAutoWidth, "True");
    // The sense turns round: the flag says text only, the attribute says whether expressions are
    // allowed.
    AddFlag(element, "AllowExpressions", Flags & memo_flag::kTextOnly, "False");
    AddFlag(element, "SuppressRepeated", Flags & memo_flag::kSuppress, "True");
    AddFlag(element, "HideZeros", Flags & memo_flag::kHideZeros, "True");
    AddFlag(element, "Underlines", Flags & memo_flag::kUnderlines, "True");
    AddFlag(element, "RTLReading", Flags & memo_flag::kRTLReading, "True");
    element.Add("Font.Name", Font.Name);
    // A character height in pixels at 96 dpi is stored negative.
    element.AddInteger("Font.Height", ClampToInt(-std::int64_t{PixelHeightAt96(Font.Size)}));
    element.AddInteger("Font.Color", Font.Color);
    element.AddInteger("Font.Style", Font.Style);
    element.Add("Highlight.Condition", HighlightCondition);
    element.AddInteger("Highlight.Font.Style", Highlight.FontStyle);
    element.AddInteger("Highlight.Font.Color", Highlight.FontColor);
    element.AddInteger("Highlight.Color", Highlight.FillColor);
    element.AddInteger("LineSpacing", LineSpacing);
    element.AddInteger("CharSpacing", CharSpacing);
    // Alignment packs three settings: the low two bits are the horizontal position, and separate
    // bits give the vertical position and the rotation.
    element.AddInteger("HAlign", Alignment & 3);
    // The middle bit is tested first, so it wins if both bits are set; with neither the result is
    // 0.
    element.AddInteger("VAlign", (Alignment & frtaMiddle) ? 1 : ((Alignment & frtaDown) ? 2 : 0));
    AddFlag(element, "Rotation", Alignment & frtaVertical, "90");
}

void TfrBandView::WriteXml(TfrXmlElement& element)
{
    // A band keeps its kind in the low seven bits of FrameTyp, so no frame sides can be written
    // from it. Bit 128 is masked off: 0x85 is kind 5, TfrMasterData.
    const int kind = FrameTyp & 0x7F;
    const char* name = BandElementName(kind);
    // Leaves before the first change, so for such a band the element stays exactly as it was
    // passed in.
    if (name == nullptr)
        return;
    element.Name = name;
    AddBounds(element, *this);
    element.AddInteger("Columns", Columns);
    element.AddInteger("ColumnWidth", ColumnWidth);
    element.AddInteger("ColumnGap", ColumnGap);
    AddFlag(element, "Visible", Visible == 0, "False");
    AddFlag(element, "Stretched", Flags & band_flag::kStretched, "True");
    AddFlag(element, "StartNewPage", Flags & band_flag::kFormNewPage, "True");
    AddFlag(element, "PrintIfDetailEmpty", Flags & band_flag::kPrintIfSubsetEmpty, "True");
    AddFlag(element, "AllowSplit", Flags & band_flag::kBreaked, "True");
    AddFlag(element, "PrintOnFirstPage", !(Flags & band_flag::kOnFirstPage), "False");
    AddFlag(element, "PrintOnLastPage", !(Flags & band_flag::kOnLastPage), "False");
    AddFlag(element, "ReprintOnNewPage", Flags & band_flag::kRepeatHeader, "True");
    AddFlag(element, "PrintChildIfInvisible", Flags & band_flag::kPrintChildIfInvisible, "True");
    if (!PrintScript.empty())
        element.Add("OnBeforePrint", Name + "OnBeforePrint");
    // FormatText has two uses: the data set for kinds 5, 8 and 11, and the condition for kind 16.
    if (kind == 5 || kind == 8 || kind == 11)
        element.Add("DataSet", FormatText);
    if (kind == 16)
        element.Add("Condition", FormatText);
}

void TfrSubReportView::WriteXml(TfrXmlElement& element)
{
    TfrView::WriteXml(element);
    // Pages are named from 1, so index 0 becomes "Page1". Widening to 64 bits before adding keeps
    // the largest 32-bit index from overflowing.
    element.Add("Page", "Page" + std::to_string(std::int64_t{PageIndex} + 1));
}

void TfrLineView::WriteXml(TfrXmlElement& element)
{
    TfrView::WriteXml(element);
    // Unlike bands, which write "True" when the flag is set, lines and pictures write "False" when
    // it is clear.
    AddFlag(element, "Stretched", !(Flags & view_flag::kStretched), "False");
}

void TfrPictureView::WriteXml(TfrXmlElement& element)
{
    TfrView::WriteXml(element);
    if (!Picture.Empty())
        element.Add("Picture.Propdata", StreamToHex(Picture.Data));
    AddDataFieldAttributes(Globals(), element, Memo);
    AddFlag(element, "Stretched", !(Flags & picture_flag::kStretched), "False");
    AddFlag(element, "Center", Flags & picture_flag::kCenter, "True");
    AddFlag(element, "KeepAspectRatio", !(Flags & picture_flag::kKeepAspect), "False");
}
