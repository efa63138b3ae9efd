// Page-list texts of the print dialog read into intervals of page numbers clamped to the report.
#include "report/page_list.h"

#include "platform/format.h"

#include <gtest/gtest.h>

namespace {

// Turns a parsed page selection into a short text, so that the tables can give both input and
// result as strings. Intervals are listed in their own order inside brackets, which keeps an empty
// selection, "[]", apart from "all". The tests cover lists that parse, lists that raise
// ConvertError, and membership.
std::string Describe(const PageSelection& selection)
{
    if (selection.All())
        return "all";
    std::string text;
    for (const PageInterval& interval : selection.Intervals()) {
        if (!text.empty())
            text += ",";
        text += std::to_string(interval.First);
        if (interval.Last != interval.First)
            text += "-" + std::to_string(interval.Last);
    }
    return "[" + text + "]";
}

} // namespace

TEST(PageList, SelectsIntervalsOnTenPages)
{
    const struct {
        const char* list;
        const char* expected;
        const char* why;
    } rows[] = {
        {"1,3,5-7", "[1,3,5-7]", "numbers and a range, in the order written"},
        {"8-", "[8-10]", "an open range runs to the last page"},
        {"2 , 4", "[2,4]", "spaces anywhere are ignored"},
        {" 1 - 3 ", "[1-3]", ""},
        {"1-3-5", "[3-5]", "the second hyphen starts the range again"},
        {"5-3", "[]", "a range running backwards selects nothing, not everything"},
        {"", "all", ""},
        {"   ", "all", "nothing but spaces is the empty list"},
        {"0,11,12-20", "[]", "pages outside the report are left out"},
        {"9-2147483647", "[9-10]", "a wide range is clamped, not enumerated"},
        {"3,3,2", "[3,3,2]", "duplicates are allowed; only membership counts"},
        {"0-3", "[1-3]", ""},
        {"+4", "[4]", "the platform's integer conversion takes a sign"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.list);
        // The exception is caught here so that a row that fails to parse is reported and the
        // remaining rows still run.
        try {
            EXPECT_EQ(Describe(ParsePageList(row.list, 10)), row.expected) << row.why;
        } catch (const ConvertError& error) {
            ADD_FAILURE() << row.list << ": " << error.what();
        }
    }
}

TEST(PageList, TextsThatAreNoNumbersRaiseTheConversionError)
{
    // A range may leave out its last page but not its first, so "8-" parses and "-3" does not. The
    // long number does not fit 32 bits, while 2147483647 is accepted above.
    for (const char* list : {"1,,2", "-3", "-", "a", "1-x", "3,", ",", "99999999999", "1;2"}) {
        SCOPED_TRACE(list);
        EXPECT_THROW(ParsePageList(list, 10), ConvertError);
    }
}

TEST(PageList, MembershipFollowsTheIntervals)
{
    const PageSelection selection = ParsePageList("2,5-7", 10);
    const struct {
        std::int64_t page;
        bool selected;
    } rows[] = {{1, false}, {2, true}, {3, false}, {5, true}, {7, true}, {8, false}};
    for (const auto& row : rows)
        EXPECT_EQ(selection.Contains(row.page), row.selected) << row.page;
    // The empty list selects everything without regard to the page count, so page 1000 is
    // contained although the report has 10.
    EXPECT_TRUE(ParsePageList("", 10).Contains(1000));
    // With no pages the open range becomes 8 to 0, which must stay empty and not turn into
    // everything.
    EXPECT_EQ(Describe(ParsePageList("8-", 0)), "[]");
}
