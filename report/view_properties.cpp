// The scriptable properties and methods every report object shares.
#include "report/view.h"

#include "platform/codepage.h"
#include "report/properties.h"

namespace {

// Decides only what the property list shows. AssignProperty and QueryProperty do not ask it, so a
// script can still reach these fields on the two classes named here.
bool HasFrameAndFillProperties(const std::string& className)
{
    return className != "TfrBandView" && className != "TfrSubReportView";
}

// Keeps the low 16 bits: 65537 becomes 1 and -1 becomes 65535.
std::uint16_t Low16(const Variant& value)
{
    return static_cast<std::uint16_t>(value.ToInteger());
}

} // namespace

// Clears the list first, so a repeated call does not register a property twice. The list is
// narrower than what scripts can use: GapX, GapY, Stretched and DataField are assigned and queried
// below but not registered here.
void TfrView::BuildPropertyList()
{
    using namespace property_kind;
    ClearProperties();
    RegisterProperty("Name", kString | kSingleObject);
    for (const char* name : {"Left", "Top", "Width", "Height"})
        RegisterProperty(name, kSize);
    RegisterProperty("Flags", 0);
    if (HasFrameAndFillProperties(ClassName())) {
        RegisterProperty("FrameTyp", kInteger);
        RegisterProperty("FrameWidth", kFloat | kSize);
        RegisterProperty("FrameColor", kColor);
        // Names and values pair up by position, so psDouble stands for 5. A new style needs an
        // entry in both lists, at the same place.
        RegisterEnumProperty("FrameStyle", "psSolid;psDash;psDot;psDashDot;psDashDotDot;psDouble",
                             {Variant(0), Variant(1), Variant(2), Variant(3), Variant(4), Variant(5)});
        RegisterProperty("FillColor", kColor);
        RegisterProperty("Tag", kHasEditor | kSingleObject);
        RegisterEnumProperty("BandAlign", "baNone;baLeft;baRight;baCenter;baWidth;baBottom;baTop;baRest",
                             {Variant(0), Variant(1), Variant(2), Variant(3), Variant(4), Variant(5),
                              Variant(6), Variant(7)});
    }
    RegisterProperty("Visible", kBoolean);
    RegisterProperty("Memo", kHasEditor | kSingleObject);
    RegisterProperty("Memo.Count", 0);
    RegisterProperty("Restrictions", kHasEditor);
}

// The name is upper-cased first, so scripts may write it in any case, and the keys compared with
// must be upper case. A name that matches nothing is ignored without an error. Memo.Count can be
// queried but has no branch here.
void TfrView::AssignProperty(const std::string& name, const Variant& value)
{
    const std::string key = UpperCase1251(name);
    if (key == "NAME")
        Name = value.ToString();
    else if (key == "LEFT")
        Left = value.ToInteger();
    else if (key == "TOP")
        Top = value.ToInteger();
    else if (key == "WIDTH")
        Width = value.ToInteger();
    else if (key == "HEIGHT")
        Height = value.ToInteger();
    else if (key == "FLAGS")
        Flags = Low16(value);
    else if (key == "FRAMETYP")
        FrameTyp = Low16(value);
    else if (key == "FRAMESTYLE")
        FrameStyle = Low16(value);
    else if (key == "FRAMEWIDTH")
        FrameWidth = static_cast<float>(value.ToDouble());
    else if (key == "FRAMECOLOR")
        FrameColor = value.ToInteger();
    else if (key == "FILLCOLOR")
        FillColor = value.ToInteger();
    else if (key == "VISIBLE")
        Visible = value.ToBoolean() ? 0xFFFF : 0;
    else if (key == "MEMO" || key == "DATAFIELD")
        Memo = SplitStringListText(value.ToString());
    else if (key == "GAPX")
        GapX = value.ToInteger();
    else if (key == "GAPY")
        GapY = value.ToInteger();
    else if (key == "STRETCHED")
        SetFlag(view_flag::kStretched, value.ToBoolean());
    else if (key == "BANDALIGN")
        BandAlign = static_cast<std::uint8_t>(value.ToInteger());
    else if (key == "TAG")
        Tag = value.ToString();
}

// Names are matched as in AssignProperty. Null is the answer for a name not known here, which a
// caller can tell from a property that is 0, false or empty.
Variant TfrView::QueryProperty(const std::string& name)
{
    const std::string key = UpperCase1251(name);
    if (key == "NAME")
        return Variant(Name);
    if (key == "TAG")
        return Variant(Tag);
    const Variant integer = QueryNamedInteger({
        {"LEFT", Left},
        {"TOP", Top},
        {"WIDTH", Width},
        {"HEIGHT", Height},
        {"GAPX", GapX},
        {"GAPY", GapY},
        {"FRAMECOLOR", FrameColor},
        {"FILLCOLOR", FillColor},
        {"FLAGS", Flags},
        {"FRAMETYP", FrameTyp},
        {"FRAMESTYLE", FrameStyle},
        {"BANDALIGN", BandAlign},
        {"MEMO.COUNT", static_cast<std::int32_t>(Memo.size())},
    }, key);
    // Null means that no name in the table matched; a property holding 0 is still returned from
    // here.
    if (!integer.IsNull())
        return integer;
    if (key == "FRAMEWIDTH")
        return Variant(static_cast<double>(FrameWidth));
    // Any nonzero value counts as visible, not just the 0xFFFF that AssignProperty stores.
    if (key == "VISIBLE")
        return Variant(Visible != 0);
    if (key == "MEMO")
        return Variant(StringListText(Memo));
    if (key == "STRETCHED")
        return Variant((Flags & view_flag::kStretched) != 0);
    // Reads the first line only, whereas assigning DataField replaces the whole memo. The empty
    // case is tested because front() on an empty list is undefined.
    if (key == "DATAFIELD")
        return Variant(Memo.empty() ? std::string() : Memo.front());
    return Variant::Null();
}

void TfrView::CallMethod(const std::string& name, const Variant& p1, const Variant& p2, const Variant& p3,
                         Variant& result)
{
    TfrObject::CallMethod(name, p1, p2, p3, result);
    CallListMethod(Globals(), Memo, name, "MEMO", p1, p2, p3, result);
    if (name == "HIDE")
        AssignProperty("Visible", Variant(false));
    else if (name == "SHOW")
        AssignProperty("Visible", Variant(true));
}

// The shared methods run first, so for CALCHEIGHT the computed height replaces whatever they left
// in result.
void TfrStretcheable::CallMethod(const std::string& name, const Variant& p1, const Variant& p2,
                                 const Variant& p3, Variant& result)
{
    TfrView::CallMethod(name, p1, p2, p3, result);
    if (name == "CALCHEIGHT")
        result = Variant(CalcHeight());
}

// Sets or clears the bit of the first entry whose key matches. Keys are compared exactly, so the
// caller passes key in the case the table uses. An unknown key leaves Flags unchanged.
void TfrView::AssignNamedFlag(std::span<const NamedFlag> flags, const std::string& key, const Variant& value)
{
    for (const NamedFlag& flag : flags) {
        if (key == flag.Key) {
            SetFlag(flag.Bit, value.ToBoolean());
            return;
        }
    }
}

// Gives false for a known flag that is clear and Null for a key outside the table, so a caller can
// go on to look elsewhere.
Variant TfrView::QueryNamedFlag(std::span<const NamedFlag> flags, const std::string& key) const
{
    for (const NamedFlag& flag : flags) {
        if (key == flag.Key)
            return Variant((Flags & flag.Bit) != 0);
    }
    return Variant::Null();
}
