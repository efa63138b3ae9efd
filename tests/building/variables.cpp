// Variable lists: case-insensitive names, unsorted and sorted order, out-of-range indexes.
#include "building/script/variables.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace {

// Names in index order, so a test can compare the order of the entries as well as their presence.
std::vector<std::string> Names(const TfrVariables& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i)
        names.push_back(list.GetNameByIndex(i));
    return names;
}

// Turns UTF-8 literals into the program's own encoding, which the lists' case folding works on.
std::string Cp(const char* utf8)
{
    return ToProgramText(QString::fromUtf8(utf8));
}

} // namespace

TEST(TfrVariables, OneEntryPerNameWhateverTheCase)
{
    TfrVariables list;
    list.SetValueByName("Total", Variant(1));
    // Writing under another spelling replaces the value but keeps the name as first entered.
    list.SetValueByName("TOTAL", Variant(2));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetNameByIndex(0), "Total");
    EXPECT_TRUE(list.GetValueByName("total").Identical(Variant(2)));
    // Cyrillic names fold by code page 1251.
    list.SetValueByName(Cp("Сумма"), Variant("x"));
    EXPECT_EQ(list.IndexOf(Cp("СУММА")), 1);
}

TEST(TfrVariables, AbsentNamesAndIndexes)
{
    TfrVariables list;
    list.SetValueByName("a", Variant(1));
    list.SetValueByName("b", Variant(2));
    // A missing name reads as Null, but an index out of range reads as integer 0. FindValue marks
    // absence by a null pointer.
    EXPECT_TRUE(list.GetValueByName("missing").IsNull());
    EXPECT_EQ(list.FindValue("missing"), nullptr);
    EXPECT_EQ(list.IndexOf("missing"), -1);
    // The index just before the first entry and the one just past the last. Reads give defaults,
    // and writes and deletions are ignored without an exception.
    for (int index : {-1, list.Count()}) {
        EXPECT_TRUE(list.GetValueByIndex(index).Identical(Variant(0))) << index;
        EXPECT_EQ(list.GetNameByIndex(index), "") << index;
        list.Delete(index);
        list.SetValueByIndex(index, Variant(9));
        list.SetNameByIndex(index, "z");
    }
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(list.GetValueByIndex(1).Identical(Variant(2)));
}

TEST(TfrVariables, RenameMayLeaveTwoEntriesOfOneName)
{
    TfrVariables list;
    list.SetValueByName("first", Variant(1));
    list.SetValueByName("second", Variant(2));
    // Renaming does not look for duplicates, unlike setting by name. Lookups then stop at the
    // lower index, and deleting that entry uncovers the other.
    list.SetNameByIndex(1, "FIRST");
    EXPECT_EQ(Names(list), (std::vector<std::string>{"first", "FIRST"}));
    EXPECT_EQ(list.IndexOf("First"), 0);
    EXPECT_TRUE(list.GetValueByName("first").Identical(Variant(1)));
    list.Delete(0);
    EXPECT_TRUE(list.GetValueByName("first").Identical(Variant(2)));
}

TEST(TfrVariables, SortedListsKeepNameOrder)
{
    TfrVariables list;
    for (const char* name : {"b", "A", "c"})
        list.SetValueByName(name, Variant(name));
    // Switching sorting on reorders the entries already there, not just later ones.
    list.SetSortedNames(true);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "b", "c"}));
    // Order ignores case: by raw character codes "B2" would come before "b".
    list.SetValueByName("B2", Variant(5));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "b", "B2", "c"}));
    EXPECT_EQ(list.IndexOf("b2"), 2);
    EXPECT_EQ(list.IndexOf("a"), 0);
    // "bb" would belong between "B2" and "c", so the search ends beside real entries and must
    // still report absence.
    EXPECT_EQ(list.IndexOf("bb"), -1);
    EXPECT_TRUE(list.GetValueByName("C").Identical(Variant("c")));

    try {
        // A new name could break the order that lookups rely on, so renaming throws and leaves the
        // entry as it was.
        list.SetNameByIndex(0, "zz");
        ADD_FAILURE() << "renaming in a sorted list must fail";
    } catch (const SortedListError& error) {
        EXPECT_STREQ(error.what(), "Operation not allowed on sorted string list");
    }
    EXPECT_EQ(list.GetNameByIndex(0), "A");

    // Back to unsorted: the present order stays and new names go to the end.
    list.SetSortedNames(false);
    // "0" would sort before the letters, so finding it last proves that it was appended.
    list.SetValueByName("0", Variant(0));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "b", "B2", "c", "0"}));
}

TEST(TfrVariables, ClearEmptiesTheList)
{
    TfrVariables list;
    // Clearing a list that never held anything is allowed.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    list.SetValueByName("a", Variant(std::string(100, 'x')));
    list.SetValueByName("b", Variant(1));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.GetValueByName("a").IsNull());
}
