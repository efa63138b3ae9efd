#include "report/object.h"

#include "platform/codepage.h"
#include "report/object_font.h"
#include "report/properties.h"

#include <stdexcept>

void TfrObject::AssignProperty(const std::string&, const Variant&) {}

Variant TfrObject::QueryProperty(const std::string&)
{
    return Variant::Null();
}

void TfrObject::CallMethod(const std::string&, const Variant&, const Variant&, const Variant&,
                           Variant& result)
{
    result = Variant::Null();
}

void TfrObject::BuildPropertyList() {}

void TfrObject::ClearProperties()
{
    properties_.clear();
}

void TfrObject::RegisterProperty(const std::string& name, TfrPropertyKinds kinds, TfrPropertyEditor editor)
{
    TfrPropertyInfo info;
    info.Name = name.substr(0, kMaxPropertyNameLength);
    info.Kinds = kinds;
    info.Editor = std::move(editor);
    properties_.push_back(std::move(info));
}

void TfrObject::RegisterEnumProperty(const std::string& name, const std::string& enumNames,
                                     const std::vector<Variant>& values)
{
    TfrPropertyInfo info;
    info.Name = name.substr(0, kMaxPropertyNameLength);
    info.Kinds = property_kind::kEnumeration;
    info.EnumNames = std::make_unique<StringList>(SplitEnumNames(enumNames));
    // Only the first value is tested: a Null there leaves EnumValues empty, while a Null further
    // on is stored with the rest.
    if (!values.empty() && !values.front().IsNull())
        info.EnumValues = values;
    properties_.push_back(std::move(info));
}

const TfrPropertyInfo* TfrObject::FindProperty(const std::string& name) const
{
    for (const TfrPropertyInfo& info : properties_) {
        if (SameText1251(info.Name, name))
            return &info;
    }
    return nullptr;
}

// The match is exact, so "Font.Size" changes nothing. The style is narrowed to 16 bits before
// conversion: 65537 arrives as 1.
void TfrObject::AssignFontProperty(StoredFont& font, const std::string& name, const Variant& value)
{
    if (name == "FONT.NAME")
        font.Name = value.ToString();
    else if (name == "FONT.SIZE")
        font.Size = value.ToInteger();
    else if (name == "FONT.STYLE")
        font.Style = StyleWordToFontStyles(static_cast<std::uint16_t>(value.ToInteger()));
    else if (name == "FONT.COLOR")
        font.Color = value.ToInteger();
}

Variant TfrObject::QueryFontProperty(const StoredFont& font, const std::string& name)
{
    if (name == "FONT.NAME")
        return Variant(font.Name);
    if (name == "FONT.SIZE")
        return Variant(font.Size);
    if (name == "FONT.STYLE")
        return Variant(static_cast<std::int32_t>(FontStylesToStyleWord(font.Style)));
    if (name == "FONT.COLOR")
        return Variant(font.Color);
    return Variant::Null();
}

namespace {

std::size_t CheckedLineIndex(const StringList& list, std::int64_t index)
{
    // The sign is tested before the unsigned cast, which would turn -1 into a huge number. With
    // three lines, 0 to 2 pass; -1 and 3 throw, as does every index on an empty list.
    if (index < 0 || static_cast<std::uint64_t>(index) >= list.size())
        throw ListIndexError(index);
    return static_cast<std::size_t>(index);
}

} // namespace

void TfrObject::CallListMethod(const TfrGlobals& engine, StringList& list, const std::string& methodName,
                               const std::string& propName, const Variant& p1, const Variant& p2, const Variant& p3,
                               Variant& result)
{
    if (methodName == "SETINDEXPROPERTY") {
        if (p1.IsString() && p1.StringValue() == propName)
            list[CheckedLineIndex(list, p2.ToInteger())] = p3.ToString();
    } else if (methodName == "GETINDEXPROPERTY") {
        if (p1.IsString() && p1.StringValue() == propName)
            result = Variant(list[CheckedLineIndex(list, p2.ToInteger())]);
    } else if (methodName == propName + ".ADD") {
        list.push_back(EvaluateScriptArgument(engine, p1).ToString());
    } else if (methodName == propName + ".CLEAR") {
        list.clear();
    } else if (methodName == propName + ".DELETE") {
        const std::size_t index = CheckedLineIndex(list, EvaluateScriptArgument(engine, p1).ToInteger());
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    } else if (methodName == propName + ".INDEXOF") {
        const std::string wanted = EvaluateScriptArgument(engine, p1).ToString();
        std::int32_t found = -1;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (SameText1251(list[i], wanted)) {
                found = static_cast<std::int32_t>(i);
                break;
            }
        }
        result = Variant(found);
    }
}

void EnsureProperties(TfrObject* item)
{
    if (item && item->Properties().empty())
        item->BuildPropertyList();
}
