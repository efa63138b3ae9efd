/*
 * Turns a typed page list into intervals of page numbers and answers questions about them. The
 * text is first brought into a regular form, so that a single loop can close each number at the
 * separator after it. The result is either the "all pages" selection or a list of intervals, and
 * the queries compare against interval bounds instead of expanding them into pages.
 */
#include "report/page_list.h"

#include "platform/format.h"
#include "report/report.h"

#include <algorithm>
#include <string>

bool PageSelection::Contains(std::int64_t pageNo) const
{
    if (all_)
        return true;
    return std::any_of(intervals_.begin(), intervals_.end(),
                       [pageNo](const PageInterval& interval) { return interval.First <= pageNo && pageNo <= interval.Last; });
}

PageSelection ParsePageList(std::string_view text, std::int32_t pageCount)
{
    std::string list;
    std::copy_if(text.begin(), text.end(), std::back_inserter(list), [](char c) { return c != ' '; });
    if (list.empty())
        return PageSelection::AllPages();
    if (list.back() == '-')
        list += std::to_string(pageCount);
    // The closing comma lets the loop finish the last number like the others. With 10 pages,
    // "1,3,5-" becomes "1,3,5-10," and gives 1 to 1, 3 to 3 and 5 to 10.
    list += ',';

    std::vector<PageInterval> intervals;
    auto add = [&](std::int64_t first, std::int64_t last) {
        // With 10 pages, "0-3" is cut to 1 to 3, while "12-15" becomes 12 to 10 and is dropped.
        first = std::max<std::int64_t>(first, 1);
        last = std::min<std::int64_t>(last, pageCount);
        if (first <= last)
            intervals.push_back({first, last});
    };
    std::size_t numberStart = 0;
    bool inRange = false;
    std::int64_t rangeStart = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] != '-' && list[i] != ',')
            continue;
        const std::int64_t number = StrToInt(std::string_view(list).substr(numberStart, i - numberStart));
        numberStart = i + 1;
        if (list[i] == '-') {
            rangeStart = number;
            inRange = true;
        } else if (inRange) {
            add(rangeStart, number);
            inRange = false;
        } else {
            add(number, number);
        }
    }
    // If no interval survived, the selection holds no page at all, unlike the one an empty text
    // gives.
    return PageSelection::Of(std::move(intervals));
}

bool PageSetAdmits(TfrPageParity pageSet, std::int64_t pageNo)
{
    switch (pageSet) {
    case parAll: return true;
    case parOdd: return pageNo % 2 == 1;
    case parEven: return pageNo % 2 == 0;
    }
    // Reached only by a value outside the enumeration, which admits no page.
    return false;
}

bool SelectsAPage(const PageSelection& selection, TfrPageParity pageSet, std::int32_t pageCount)
{
    // For a report of no pages this interval runs from 1 to 0, so the loop below finds nothing and
    // the answer is false.
    const std::vector<PageInterval> all{{1, pageCount}};
    // Two neighbouring numbers hold one of each parity, so no interval needs a longer look.
    for (const PageInterval& interval : selection.All() ? all : selection.Intervals()) {
        for (std::int64_t pageNo = interval.First; pageNo <= interval.Last && pageNo <= interval.First + 1; ++pageNo) {
            if (PageSetAdmits(pageSet, pageNo))
                return true;
        }
    }
    return false;
}
