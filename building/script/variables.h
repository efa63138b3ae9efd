#pragma once
// Named values as the engine keeps them: name/value pairs in a list, looked up with letter case
// ignored (code page 1251). Unsorted lists keep the order of adding; sorted lists keep
// ascending name order and are searched by halving.
#include "platform/talwick_error.h"
#include "platform/variant.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A change that a sorted list cannot take ("Operation not allowed on sorted string list").
class SortedListError : public TalwickError {
public:
    using TalwickError::TalwickError;
};

class TfrVariables {
public:
    // Sets the value of the entry with that name, or adds an entry (at its sorted place when sorted);
    // the stored name keeps the case of the call that created it.
    void SetValueByName(std::string_view name, const Variant& value);
    // Null when no entry has that name.
    Variant GetValueByName(std::string_view name) const;
    // Out-of-range indexes change nothing; reading one gives the integer 0.
    void SetValueByIndex(int index, const Variant& value);
    Variant GetValueByIndex(int index) const;
    // The entry's value without a copy; nullptr when absent.
    const Variant* FindValue(std::string_view name) const;
    // 0-based index of the first entry with that name, -1 when absent.
    int IndexOf(std::string_view name) const;
    int Count() const { return static_cast<int>(entries_.size()); }
    // Renames an entry (its value stays); may leave two entries of one name. Raises SortedListError on
    // a sorted list.
    void SetNameByIndex(int index, std::string name);
    // The name as stored; "" when out of range.
    std::string GetNameByIndex(int index) const;
    void Delete(int index);
    void Clear()
    {
        entries_.clear();
        ++generation_;
    }
    // True sorts the present entries and keeps the list sorted; False keeps the order and appends.
    void SetSortedNames(bool sorted);
    bool SortedNames() const { return sorted_; }
    // Counts the changes to the list: a name looked up against it earlier may read differently once
    // this has moved on.
    std::uint64_t Generation() const { return generation_; }

private:
    struct Entry {
        std::string name;
        Variant value;
    };

    bool InRange(int index) const { return index >= 0 && index < Count(); }
    // First index whose name is not below `name` (sorted lists only).
    std::size_t LowerBound(std::string_view name) const;

    std::vector<Entry> entries_;
    bool sorted_ = false;
    std::uint64_t generation_ = 0;
};
