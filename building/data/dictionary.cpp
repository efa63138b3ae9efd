#include "building/data/dictionary.h"

#include "building/data/data_helpers.h"
#include "building/script/parser.h"
#include "platform/codepage.h"

#include <algorithm>

namespace {

// Field names of the older forms are short strings.
constexpr std::size_t kMaxFieldPartLength = 255;

// The order of the lookup cache. Insertion and search must both use it, or the binary search
// misses entries.
bool LessText(const std::string& a, std::string_view b)
{
    return CompareText1251(a, b) < 0;
}

// Leaves the dictionary's list of variables in evaluation as it was, however the evaluation ends.
class EvaluationMark {
public:
    EvaluationMark(std::vector<std::string>& evaluating, std::string_view name) : evaluating_(evaluating)
    {
        evaluating_.emplace_back(name);
    }
    // Removes the last name, which is this mark's own as long as marks end in the reverse order of
    // their creation, as nested calls make them do.
    ~EvaluationMark() { evaluating_.pop_back(); }
    EvaluationMark(const EvaluationMark&) = delete;
    EvaluationMark& operator=(const EvaluationMark&) = delete;

private:
    std::vector<std::string>& evaluating_;
};

} // namespace

void SplitFieldName(std::string_view text, std::string& dataSetPart, std::string& fieldPart)
{
    bool inQuotes = false;
    for (std::size_t i = text.size(); i-- > 0;) {
        if (text[i] == '"') {
            inQuotes = !inQuotes;
        } else if (text[i] == '.' && !inQuotes) {
            dataSetPart = std::string(text.substr(0, i));
            fieldPart = StripQuotes(text.substr(i + 1, kMaxFieldPartLength));
            return;
        }
    }
}

TfrDataDictionary::TfrDataDictionary() : cacheGeneration_(NextGeneration()) {}

std::uint64_t TfrDataDictionary::NextGeneration()
{
    static std::uint64_t last = 0;
    return ++last;
}

void TfrDataDictionary::Clear()
{
    // The lookup cache is not touched here; FlushCache empties it.
    Variables.Clear();
    AliasNames.Clear();
    BandSources.Clear();
}

void TfrDataDictionary::FlushCache()
{
    lookupCache_.clear();
    cachedSpellings_.clear();
    cacheGeneration_ = NextGeneration();
}

const TfrDataDictionary::LookupEntry* TfrDataDictionary::FindCached(std::string_view name) const
{
    if (const auto spelt = cachedSpellings_.find(name); spelt != cachedSpellings_.end())
        return &lookupCache_[spelt->second];
    const auto found = std::lower_bound(lookupCache_.begin(), lookupCache_.end(), name,
                                        [](const LookupEntry& entry, std::string_view key) { return LessText(entry.Name, key); });
    if (found == lookupCache_.end() || !SameText1251(found->Name, name))
        return nullptr;
    cachedSpellings_.emplace(std::string(name), static_cast<std::size_t>(found - lookupCache_.begin()));
    return &*found;
}

void TfrDataDictionary::AddToCache(std::string_view name, TDataSet* dataSet, std::string fieldName)
{
    const auto place = std::lower_bound(lookupCache_.begin(), lookupCache_.end(), name,
                                        [](const LookupEntry& entry, std::string_view key) { return LessText(entry.Name, key); });
    if (place != lookupCache_.end() && SameText1251(place->Name, name))
        return;
    lookupCache_.insert(place, LookupEntry{std::string(name), dataSet, std::move(fieldName)});
    cachedSpellings_.clear();
    cacheGeneration_ = NextGeneration();
}

bool TfrDataDictionary::CachedField(std::string_view name, TDataSet*& dataSet, std::string& fieldName) const
{
    const LookupEntry* entry = FindCached(name);
    if (entry == nullptr)
        return false;
    dataSet = entry->DataSet;
    fieldName = entry->FieldName;
    return true;
}

bool TfrDataDictionary::CachedFieldHandle(std::string_view name, FieldHandle& handle) const
{
    const LookupEntry* entry = FindCached(name);
    if (entry == nullptr)
        return false;
    handle = FieldHandle{cacheGeneration_, static_cast<std::size_t>(entry - lookupCache_.data())};
    return true;
}

bool TfrDataDictionary::ReadCachedField(const FieldHandle& handle, Variant& value) const
{
    if (handle.Generation != cacheGeneration_)
        return false;
    value = CachedValue(lookupCache_[handle.Index]);
    return true;
}

bool TfrDataDictionary::ResolveField(std::string_view reference, TDataSet*& dataSet, std::string& fieldName)
{
    // Preset because a reference without a dot is looked up in the dataset passed in. A name
    // cached this way stays tied to the dataset that was the default at that moment.
    dataSet = Host ? Host->DefaultDataSet() : nullptr;
    ResolveDataField(Host ? Host->ReportOwner() : nullptr, reference, dataSet, fieldName);
    return !fieldName.empty();
}

// Translates aliases back to real names; an entry's name is the real one and its value the alias.
// With Orders = Sales and Orders.No = Number, Sales.Number becomes Orders."No". Parts without an
// alias pass through as written.
std::string TfrDataDictionary::ReferenceThroughAliases(std::string_view name) const
{
    std::string dataSetPart, fieldPart;
    SplitFieldName(name, dataSetPart, fieldPart);
    std::string dataSetName = dataSetPart;
    for (int i = 0; i < AliasNames.Count(); ++i)
        if (SameText1251(AliasNames.GetValueByIndex(i).ToString(), dataSetPart)) {
            dataSetName = AliasNames.GetNameByIndex(i);
            break;
        }
    // A field's alias entry is named DataSet.Field after the dataset's own name.
    const std::string fieldPrefix = dataSetName + ".";
    std::string fieldName = fieldPart;
    for (int i = 0; i < AliasNames.Count(); ++i) {
        const std::string entryName = AliasNames.GetNameByIndex(i);
        if (SameText1251(AliasNames.GetValueByIndex(i).ToString(), fieldPart) &&
            SameText1251(std::string_view(entryName).substr(0, fieldPrefix.size()), fieldPrefix)) {
            std::string entryDataSet;
            SplitFieldName(entryName, entryDataSet, fieldName);
            break;
        }
    }
    // The quotes keep a field name with dots in one piece when the reference is cut again.
    return dataSetName + ".\"" + fieldName + "\"";
}

bool TfrDataDictionary::CanResolve(std::string_view name)
{
    if (FindCached(name))
        return true;
    TDataSet* dataSet = nullptr;
    std::string fieldName;
    // Variables go before fields, so a variable hides a field of the same name. It counts as known
    // even when its value is Null or leads to no field.
    if (const Variant* value = Variables.FindValue(name)) {
        // A variable whose value is a field reference is cached as that field.
        if (!value->IsNull()) {
            const std::string text = value->ToString();
            if (text.find('.') != std::string::npos && ResolveField(text, dataSet, fieldName))
                AddToCache(name, dataSet, std::move(fieldName));
        }
        return true;
    }
    const std::string reference =
        name.find('.') != std::string_view::npos ? ReferenceThroughAliases(name) : std::string(name);
    // Failures are not cached, so an unknown name is searched afresh each time.
    if (!ResolveField(reference, dataSet, fieldName))
        return false;
    AddToCache(name, dataSet, std::move(fieldName));
    return true;
}

Variant TfrDataDictionary::CachedValue(const LookupEntry& entry)
{
    TDataSet* dataSet = entry.DataSet;
    if (dataSet == nullptr)
        return Variant::Null();
    const std::string fieldName = entry.FieldName;
    if (!dataSet->Active())
        dataSet->Open();
    const TField* field = dataSet->FindField(fieldName);
    if (field == nullptr)
        return Variant::Null();
    Variant value;
    FieldValue(*field, value);
    return value;
}

bool TfrDataDictionary::ResolveValue(std::string_view name, Variant& value)
{
    if (const LookupEntry* entry = FindCached(name)) {
        value = CachedValue(*entry);
        return true;
    }
    if (!CanResolve(name))
        return false;
    value = ValueOf(name);
    return true;
}

Variant TfrDataDictionary::ValueOf(std::string_view name)
{
    if (const LookupEntry* entry = FindCached(name))
        return CachedValue(*entry);
    const Variant* stored = Variables.FindValue(name);
    if (stored == nullptr)
        return Variant::Null();
    if (Host)
        if (const Variant* scriptValue = Host->ScriptVariable(name))
            return *scriptValue;
    const Variant value = *stored;
    if (value.IsString() && !value.StringValue().empty())
        return EvaluateVariable(name, value.StringValue());
    return value;
}

Variant TfrDataDictionary::EvaluateVariable(std::string_view name, const std::string& expression)
{
    const auto same = [&](const std::string& other) { return SameText1251(other, name); };
    // A name already in evaluation means a circle. With X, A and B in progress, asking for A again
    // reports A -> B -> A, leaving out X, which only led there.
    if (const auto first = std::find_if(evaluating_.begin(), evaluating_.end(), same); first != evaluating_.end()) {
        std::string chain;
        for (auto it = first; it != evaluating_.end(); ++it)
            chain += *it + " -> ";
        throw EDictionaryError("The variable \"" + std::string(name) + "\" refers to itself: " + chain +
                               std::string(name));
    }
    // Set after the check, since the name would otherwise find itself. It is removed again even
    // when evaluation throws.
    EvaluationMark mark(evaluating_, name);
    if (Host)
        return Host->Evaluate(expression);
    TfrParser parser;
    return parser.Evaluate(expression);
}
