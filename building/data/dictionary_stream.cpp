// The dictionary section of the template stream, in the current layout (a signature and three lists
// of names and values) and in the older one (variable definitions, then the category lines).
#include "building/data/data_helpers.h"
#include "building/data/dictionary.h"
#include "platform/stream.h"

#include <array>

namespace {

constexpr std::int16_t kCurrentSignature = -2;
// Written by earlier versions, whose alias lists may hold entries naming no field.
constexpr std::int16_t kUncleanedSignature = -1;

// Older definitions of kind 2 name a special value by number; 1 takes the expression instead.
constexpr std::array<const char*, 18> kSpecialValues = {
    "PAGE#",     "",          "DATE",          "TIME",       "LINE#",      "LINETHROUGH#",
    "COLUMN#",   "CURRENT#",  "TOTALPAGES",    "REPORTCOMMENT", "REPORTNAME", "REPORTAUTOR",
    "VMAJOR",    "VMINOR",    "VRELEASE",      "VBUILD",     "REPORTDATE", "REPORTLASTCHANGE",
};
constexpr std::uint8_t kFieldDefinition = 1;
constexpr std::uint8_t kSpecialDefinition = 2;
constexpr std::int32_t kExpressionNumber = 1;

struct Lists {
    TfrVariables variables;
    TfrVariables aliases;
    TfrVariables bandSources;
};

// A count of entries that each take at least minimumSize bytes; a count the rest of the stream
// cannot hold is damage.
std::int32_t ReadCount(Stream& stream, std::int64_t minimumSize, const char* what)
{
    const std::int64_t offset = stream.Position();
    const std::int32_t count = stream.ReadI32(what);
    if (count < 0 || count * minimumSize > stream.Remaining())
        throw StreamError("Damaged dictionary: " + std::string(what) + " at offset " + std::to_string(offset) +
                          " is " + std::to_string(count) + ", more than the stream holds");
    return count;
}

void ReadList(Stream& stream, const TfrTemplateTextForms& forms, TfrVariables& list)
{
    // Two empty strings take three bytes each.
    const std::int32_t count = ReadCount(stream, 6, "the entry count of a dictionary list");
    std::string name, value;
    for (std::int32_t i = 0; i < count; ++i) {
        forms.ReadText(stream, name);
        forms.ReadText(stream, value);
        list.SetValueByName(name, Variant(value));
    }
}

void WriteList(Stream& stream, const TfrTemplateTextForms& forms, const TfrVariables& list)
{
    stream.WriteI32(list.Count());
    for (int i = 0; i < list.Count(); ++i) {
        forms.WriteText(stream, list.GetNameByIndex(i));
        forms.WriteText(stream, list.GetValueByIndex(i).ToString());
    }
}

std::string ReadShortString(Stream& stream, const char* what)
{
    const std::uint8_t length = stream.ReadU8(what);
    return stream.ReadString(length, what);
}

std::string OlderDefinitionValue(std::uint8_t kind, std::int32_t number, const std::string& first,
                                 const std::string& second)
{
    if (kind == kFieldDefinition)
        return first + ".\"" + second + "\"";
    if (kind != kSpecialDefinition)
        return {};
    if (number == kExpressionNumber)
        return second;
    // Numbers beyond the table name nothing.
    return number >= 0 && number < static_cast<std::int32_t>(kSpecialValues.size()) ? kSpecialValues[number] : "";
}

void ReadOlderLayout(Stream& stream, const TfrTemplateTextForms& forms, Lists& lists)
{
    // Kind, number and three empty short strings.
    const std::int32_t count = ReadCount(stream, 8, "the definition count of an older dictionary");
    // The values by variable name; the names are those of the lines below, which begin with a blank.
    TfrVariables values;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t kind = stream.ReadU8("the kind of a dictionary definition");
        const std::int32_t number = stream.ReadI32("the number of a dictionary definition");
        const std::string first = ReadShortString(stream, "the dataset of a dictionary definition");
        const std::string second = ReadShortString(stream, "the field or expression of a dictionary definition");
        const std::string name = ReadShortString(stream, "the name of a dictionary definition");
        values.SetValueByName(" " + name, Variant(OlderDefinitionValue(kind, number, first, second)));
    }
    StringList lines;
    forms.ReadVersionedLines(stream, lines);
    for (const std::string& line : lines) {
        if (!line.empty() && line.front() != ' ')
            lists.variables.SetValueByName(line, Variant(std::string()));
        else
            lists.variables.SetValueByName(line, values.GetValueByName(line));
    }
}

// Categories carry a leading blank and variables none. A list whose first entry is a variable without
// that convention has every name converted.
void ApplyCategoryMarks(TfrVariables& variables)
{
    if (variables.Count() == 0)
        return;
    const std::string first = variables.GetNameByIndex(0);
    if (first.empty() || first.front() == ' ')
        return;
    for (int i = 0; i < variables.Count(); ++i) {
        const std::string name = variables.GetNameByIndex(i);
        if (name.empty())
            continue;
        variables.SetNameByIndex(i, name.front() == ' ' ? name.substr(1, 255) : " " + name);
    }
}

// Earlier versions kept aliases of names that are no field and empty band assignments.
void DropUnresolvedEntries(Lists& lists, const QObject* reportOwner)
{
    TDataSet* dataSet = nullptr; // a name without a dot refers to the dataset of the entry before
    for (int i = 0; i < lists.aliases.Count();) {
        std::string fieldName;
        if (lists.aliases.GetValueByIndex(i).ToString().empty()) {
            ResolveDataField(reportOwner, lists.aliases.GetNameByIndex(i), dataSet, fieldName);
            if (fieldName.empty()) {
                lists.aliases.Delete(i);
                continue;
            }
        }
        ++i;
    }
    for (int i = 0; i < lists.bandSources.Count();) {
        if (lists.bandSources.GetValueByIndex(i).ToString().empty())
            lists.bandSources.Delete(i);
        else
            ++i;
    }
}

} // namespace

void TfrDataDictionary::LoadFromStream(Stream& stream, const TfrTemplateTextForms& forms)
{
    Lists lists;
    const std::int16_t signature = stream.ReadI16("the signature of the dictionary");
    if (signature == kCurrentSignature || signature == kUncleanedSignature) {
        ReadList(stream, forms, lists.variables);
        ReadList(stream, forms, lists.aliases);
        ReadList(stream, forms, lists.bandSources);
    } else {
        stream.Seek(stream.Position() - 2);
        ReadOlderLayout(stream, forms, lists);
    }
    ApplyCategoryMarks(lists.variables);
    if (signature == kUncleanedSignature)
        DropUnresolvedEntries(lists, Host ? Host->ReportOwner() : nullptr);
    Variables = std::move(lists.variables);
    AliasNames = std::move(lists.aliases);
    BandSources = std::move(lists.bandSources);
}

void TfrDataDictionary::SaveToStream(Stream& stream, const TfrTemplateTextForms& forms) const
{
    stream.WriteI16(kCurrentSignature);
    WriteList(stream, forms, Variables);
    WriteList(stream, forms, AliasNames);
    WriteList(stream, forms, BandSources);
}
