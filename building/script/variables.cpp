#include "building/script/variables.h"

#include "platform/codepage.h"

#include <algorithm>

std::size_t TfrVariables::LowerBound(std::string_view name) const
{
    const auto found = std::lower_bound(entries_.begin(), entries_.end(), name, [](const Entry& entry, std::string_view key) {
        return CompareText1251(entry.name, key) < 0;
    });
    return static_cast<std::size_t>(found - entries_.begin());
}

int TfrVariables::IndexOf(std::string_view name) const
{
    if (sorted_) {
        const std::size_t index = LowerBound(name);
        // LowerBound gives the place where the name would belong, possibly past the end, so the
        // entry there must still be compared.
        return index < entries_.size() && SameText1251(entries_[index].name, name) ? static_cast<int>(index) : -1;
    }
    for (std::size_t index = 0; index < entries_.size(); ++index)
        if (SameText1251(entries_[index].name, name))
            return static_cast<int>(index);
    return -1;
}

const Variant* TfrVariables::FindValue(std::string_view name) const
{
    const int index = IndexOf(name);
    // The pointer leads into the vector; adding or deleting entries can leave it dangling.
    return index < 0 ? nullptr : &entries_[index].value;
}

void TfrVariables::SetValueByName(std::string_view name, const Variant& value)
{
    ++generation_;
    const int index = IndexOf(name);
    if (index >= 0) {
        entries_[index].value = value;
        return;
    }
    Entry entry{std::string(name), value};
    if (sorted_)
        entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(LowerBound(name)), std::move(entry));
    else
        entries_.push_back(std::move(entry));
}

Variant TfrVariables::GetValueByName(std::string_view name) const
{
    const Variant* value = FindValue(name);
    return value ? *value : Variant::Null();
}

void TfrVariables::SetValueByIndex(int index, const Variant& value)
{
    ++generation_;
    if (InRange(index))
        entries_[index].value = value;
}

Variant TfrVariables::GetValueByIndex(int index) const
{
    return InRange(index) ? entries_[index].value : Variant(0);
}

void TfrVariables::SetNameByIndex(int index, std::string name)
{
    ++generation_;
    if (!InRange(index))
        return;
    if (sorted_)
        throw SortedListError("Operation not allowed on sorted string list");
    entries_[index].name = std::move(name);
}

std::string TfrVariables::GetNameByIndex(int index) const
{
    return InRange(index) ? entries_[index].name : std::string();
}

void TfrVariables::Delete(int index)
{
    ++generation_;
    if (InRange(index))
        entries_.erase(entries_.begin() + index);
}

void TfrVariables::SetSortedNames(bool sorted)
{
    ++generation_;
    if (sorted && !sorted_)
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const Entry& a, const Entry& b) { return CompareText1251(a.name, b.name) < 0; });
    sorted_ = sorted;
}
