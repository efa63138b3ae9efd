#pragma once
// Stored with the template: the user's categorised variables, friendly names for datasets and
// fields, and which data source each band walks. During a build it turns a name into a value, via a
// variable or an aliased field; field lookups are remembered by the name used.
#include "building/data/data_host.h"
#include "building/script/variables.h"
#include "platform/string_list.h"
#include "platform/talwick_error.h"
#include "platform/variant.h"

#include <QPointer>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Stream;
class TDataSet;

// A dictionary variable whose value needs itself.
class EDictionaryError : public TalwickError {
public:
    using TalwickError::TalwickError;
};

// The string and line-list forms of the template stream, which the report layer reads and writes;
// the template reader hands them in with the stream.
struct TfrTemplateTextForms {
    std::function<void(Stream& stream, std::string& text)> ReadText;
    std::function<void(Stream& stream, const std::string& text)> WriteText;
    // Lines in the form of the stream's version (older streams end them with zero bytes).
    std::function<void(Stream& stream, StringList& lines)> ReadVersionedLines;
};

class TfrDataDictionary {
public:
    TfrDataDictionary();
    TfrDataDictionary(const TfrDataDictionary&) = delete;
    TfrDataDictionary& operator=(const TfrDataDictionary&) = delete;

    // Drops what the template stored; hidden datasets and resolved fields are kept.
    void Clear();
    // Forgets every resolved name; a build does it when it starts.
    void FlushCache();

    // Reads the dictionary section: a signature of -2 or -1 and three lists, or the older layout
    // without a signature. Damage raises StreamError, and the dictionary then stays as it was.
    void LoadFromStream(Stream& stream, const TfrTemplateTextForms& forms);
    // Writes the signature -2 and the three lists, values as texts.
    void SaveToStream(Stream& stream, const TfrTemplateTextForms& forms) const;

    // True when name is a variable or resolves to a dataset field; a resolved field is cached.
    bool CanResolve(std::string_view name);
    // The value of a cached field, or of a variable (the script variable of that name when there is
    // one, else its text evaluated as an expression); Null otherwise. A variable whose expression
    // needs its own value raises EDictionaryError naming it.
    Variant ValueOf(std::string_view name);
    // CanResolve, then ValueOf when it can: value is set only when true.
    bool ResolveValue(std::string_view name, Variant& value);
    // The dataset and field that name was resolved to; false when it is not cached (or names a plain
    // variable). The dataset is nullptr when it has been freed since.
    bool CachedField(std::string_view name, TDataSet*& dataSet, std::string& fieldName) const;

    // A cached field as found by one name: read again without the name while no name has been
    // added to or dropped from the cache since (the generation tells dictionaries apart as well).
    struct FieldHandle {
        std::uint64_t Generation = 0;
        std::size_t Index = 0;
    };
    // The handle of the field name is cached as; false when it is not cached as a field.
    bool CachedFieldHandle(std::string_view name, FieldHandle& handle) const;
    // The value ResolveValue gives for the name the handle was taken for; false, value untouched,
    // when the cache has changed since.
    bool ReadCachedField(const FieldHandle& handle, Variant& value) const;

    // Categories (names beginning with a blank) and the variables below them, in display order; a
    // value is a field reference (dataset, dot, field) or an expression.
    TfrVariables Variables;
    // Names of datasets and of DataSet.Field, each with the alias shown for it.
    TfrVariables AliasNames;
    // Data-source assignments of bands, kept with the template.
    TfrVariables BandSources;
    // Datasets not to offer; kept for a designer.
    StringList HiddenDataSets;
    // Not owned; see data_host.h.
    TfrDataHost* Host = nullptr;

private:
    struct LookupEntry {
        std::string Name;
        QPointer<TDataSet> DataSet;
        std::string FieldName;
    };

    const LookupEntry* FindCached(std::string_view name) const;
    // The current value of a cached field; Null when its dataset is gone or lacks the field.
    static Variant CachedValue(const LookupEntry& entry);
    // A new value of cacheGeneration_, never given to any dictionary before.
    static std::uint64_t NextGeneration();
    void AddToCache(std::string_view name, TDataSet* dataSet, std::string fieldName);
    // ResolveDataField against the host's report owner and default dataset.
    bool ResolveField(std::string_view reference, TDataSet*& dataSet, std::string& fieldName);
    // A dotted name with its dataset and field aliases replaced by the objects' own names.
    std::string ReferenceThroughAliases(std::string_view name) const;
    Variant EvaluateVariable(std::string_view name, const std::string& expression);

    // Sorted by name, letter case ignored.
    std::vector<LookupEntry> lookupCache_;
    // Changes whenever an entry is added or the cache flushed.
    std::uint64_t cacheGeneration_;
    // Names as they were asked for, each with the index of its entry above: a read of a name spelt as
    // before skips the search. Emptied whenever an entry is added or the cache flushed.
    struct SpellingHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
    };
    mutable std::unordered_map<std::string, std::size_t, SpellingHash, std::equal_to<>> cachedSpellings_;
    // The variables whose expressions are being evaluated, outermost first.
    std::vector<std::string> evaluating_;
};

// Splits a field reference at its last dot outside double quotes: the text before it, and the text
// after it (at most 255 characters) without one pair of enclosing quotes. Without such a dot neither
// output changes.
void SplitFieldName(std::string_view text, std::string& dataSetPart, std::string& fieldPart);
