#include "report/memo.h"

#include "platform/codepage.h"
#include "report/engine.h"
#include "report/stream_primitives.h"

TfrMemoView::TfrMemoView(TfrGlobals* engine) : TfrStretcheable(engine)
{
    ObjectType = tcMemoView;
    Font.Charset = static_cast<std::uint8_t>(Globals().DefaultCharset);
    NamePrefix = "Memo";
    Flags = memo_flag::kStretched | memo_flag::kWordWrap;
}

void TfrMemoView::LoadFromStream(Stream& stream)
{
    TfrView::LoadFromStream(stream);
    const TfrGlobals& engine = Globals();
    const std::uint8_t version = engine.LoadedFormatVersion;
    ReadVersionedString(stream, Font.Name, version);
    Font.Size = stream.ReadI32("the font size of a text");
    Font.Style = StyleWordToFontStyles(stream.ReadU16("the font style of a text"));
    Font.Color = stream.ReadI32("the font colour of a text");
    Alignment = stream.ReadI32("the alignment of a text");
    const std::uint16_t charset = stream.ReadU16("the character set of a text");
    // Streams before version 23 stored no usable character set.
    Font.Charset = static_cast<std::uint8_t>(version < 23 ? engine.DefaultCharset : charset);
    if (IsDesignRecord()) {
        Highlight.FontStyle = stream.ReadU16("the highlight of a text");
        Highlight.FontColor = stream.ReadI32("the highlight of a text");
        Highlight.FillColor = stream.ReadI32("the highlight of a text");
        ReadVersionedString(stream, HighlightCondition, version);
    }
    if (version >= 24) {
        LineSpacing = stream.ReadI32("the line spacing of a text");
        CharSpacing = stream.ReadI32("the character spacing of a text");
    }
    // Version 21 texts always wrapped.
    if (version == 21)
        Flags |= memo_flag::kWordWrap;
}

void TfrMemoView::ExpandText(const TfrMemoExpressionEvaluator& evaluate)
{
    ExpandedMemo.clear();
    for (const std::string& line : Memo) {
        std::string text = line;
        if (!text.empty() && !(Flags & memo_flag::kTextOnly))
            ExpandBrackets(text, evaluate);
        if (text.empty()) {
            ExpandedMemo.emplace_back();
            continue;
        }
        // A value may hold line breaks: each part becomes a line of its own, and a final line break
        // adds no empty line. The lines so far hold no breaks, so they need no second split; a text
        // without any is one line as it stands.
        if (text.find_first_of("\r\n") == std::string::npos) {
            ExpandedMemo.push_back(std::move(text));
            continue;
        }
        StringList parts = SplitStringListText(text);
        ExpandedMemo.insert(ExpandedMemo.end(), std::make_move_iterator(parts.begin()),
                            std::make_move_iterator(parts.end()));
    }
}

void TfrMemoView::SaveToStream(Stream& stream)
{
    TfrView::SaveToStream(stream);
    WriteText(stream, Font.Name);
    stream.WriteI32(Font.Size);
    stream.WriteU16(FontStylesToStyleWord(Font.Style));
    stream.WriteI32(Font.Color);
    stream.WriteI32(Alignment);
    // Stored as a 16-bit word although the field has 8 bits; loading narrows it again.
    stream.WriteU16(Font.Charset);
    if (IsDesignRecord()) {
        stream.WriteU16(Highlight.FontStyle);
        stream.WriteI32(Highlight.FontColor);
        stream.WriteI32(Highlight.FillColor);
        WriteText(stream, HighlightCondition);
    }
    // Written without a version test, so the stream has to be marked as version 24 or later. Under
    // a lower number the loader would leave these eight bytes unread and the next record would
    // start in the wrong place.
    stream.WriteI32(LineSpacing);
    stream.WriteI32(CharSpacing);
}

namespace {

// The flags scripts reach by name on a text object ("STRETCHED" is every object's).
constexpr NamedFlag kMemoFlagNames[] = {
    {"WORDWRAP", memo_flag::kWordWrap},     {"WORDBREAK", memo_flag::kWordBreak},
    {"AUTOWIDTH", memo_flag::kAutoWidth},   {"TEXTONLY", memo_flag::kTextOnly},
    {"SUPPRESS", memo_flag::kSuppress},     {"HIDEZEROS", memo_flag::kHideZeros},
    {"UNDERLINES", memo_flag::kUnderlines}, {"RTLREADING", memo_flag::kRTLReading},
};

} // namespace

void TfrMemoView::BuildPropertyList()
{
    using namespace property_kind;
    // The list only announces names. Reading and writing go through QueryProperty and
    // AssignProperty, so a new property needs a branch or a flag name there as well.
    TfrView::BuildPropertyList();
    for (const char* name : {"Font.Name", "Font.Size", "Font.Style", "Font.Color"})
        RegisterProperty(name, 0);
    RegisterProperty("Font", kHasEditor);
    RegisterProperty("Alignment", 0);
    RegisterProperty("DisplayFormat", kHasEditor);
    RegisterProperty("Highlight", kHasEditor);
    for (const char* name : {"LineSpacing", "CharSpacing", "GapX", "GapY"})
        RegisterProperty(name, kInteger);
    for (const char* name : {"Stretched", "WordWrap", "WordBreak", "AutoWidth", "TextOnly", "Suppress", "HideZeros"})
        RegisterProperty(name, kBoolean);
    // Answered from the size of Memo in QueryProperty; AssignProperty has no branch for it here.
    RegisterProperty("Lines.Count", 0);
    RegisterProperty("Underlines", kBoolean);
    RegisterProperty("RTLReading", kBoolean);
}

void TfrMemoView::AssignProperty(const std::string& name, const Variant& value)
{
    TfrView::AssignProperty(name, value);
    // Names match in any case: "LineSpacing" and "linespacing" both become "LINESPACING".
    const std::string key = UpperCase1251(name);
    // The steps do not exclude one another: the base class, the font, the branches below and the
    // flags are each given the name, and those here that do not know it leave the object
    // unchanged.
    AssignFontProperty(Font, key, value);
    if (key == "ALIGNMENT")
        Alignment = value.ToInteger();
    else if (key == "LINESPACING")
        LineSpacing = value.ToInteger();
    else if (key == "CHARSPACING")
        CharSpacing = value.ToInteger();
    AssignNamedFlag(kMemoFlagNames, key, value);
}

Variant TfrMemoView::QueryProperty(const std::string& name)
{
    const std::string key = UpperCase1251(name);
    Variant result = TfrView::QueryProperty(key);
    // The base class wins for a name it knows, so a property here with the same name would not be
    // reached.
    if (!result.IsNull())
        return result;
    result = QueryFontProperty(Font, key);
    if (!result.IsNull())
        return result;
    if (key == "ALIGNMENT")
        return Variant(Alignment);
    if (key == "LINESPACING")
        return Variant(LineSpacing);
    if (key == "CHARSPACING")
        return Variant(CharSpacing);
    if (key == "LINES.COUNT")
        return Variant(static_cast<std::int32_t>(Memo.size()));
    // Comes last, after the exact names; an unknown name ends as null.
    result = QueryNamedFlag(kMemoFlagNames, key);
    if (!result.IsNull())
        return result;
    return Variant::Null();
}

void TfrMemoView::CallMethod(const std::string& name, const Variant& p1, const Variant& p2,
                             const Variant& p3, Variant& result)
{
    TfrStretcheable::CallMethod(name, p1, p2, p3, result);
    if (result.IsNull())
        CallListMethod(Globals(), Memo, name, "LINES", p1, p2, p3, result);
}
