#include "report/page_list.h"

#include "platform/format.h"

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
    list += ',';

    std::vector<PageInterval> intervals;
    auto add = [&](std::int64_t first, std::int64_t last) {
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
    return PageSelection::Of(std::move(intervals));
}
