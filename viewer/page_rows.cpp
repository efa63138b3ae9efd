/*
 * Finds the pages of layout rows by bisection; Reset starts a layout, AddRow fills it from top to
 * bottom, and both searches turn a range of rows into a range of pages through PagesOf.
 */
#include "viewer/page_rows.h"

#include <algorithm>

void PageRows::Reset(int pageCount)
{
    rows_.clear();
    pageCount_ = pageCount;
}

void PageRows::AddRow(int first, int top, int bottom)
{
    rows_.push_back(Row{first, top, bottom});
}

PageRows::Span PageRows::PagesOf(std::size_t firstRow, std::size_t endRow) const
{
    if (firstRow >= endRow)
        return {0, 0};
    // A row ends where the next begins, the last at pageCount_: with 5 pages in rows starting at
    // 0, 2 and 4, rows [1, 3) give pages [2, 5).
    const int last = endRow < rows_.size() ? rows_[endRow].first : pageCount_;
    return {rows_[firstRow].first, last};
}

PageRows::Span PageRows::PagesBetween(int top, int bottom) const
{
    // Both the tops and the bottoms grow from row to row.
    const auto first = std::partition_point(rows_.begin(), rows_.end(), [top](const Row& row) { return row.bottom < top; });
    // Starting at first keeps end from falling before it.
    const auto end = std::partition_point(first, rows_.end(), [bottom](const Row& row) { return row.top <= bottom; });
    return PagesOf(static_cast<std::size_t>(first - rows_.begin()), static_cast<std::size_t>(end - rows_.begin()));
}

PageRows::Span PageRows::RowAbove(int y) const
{
    const auto end = std::partition_point(rows_.begin(), rows_.end(), [y](const Row& row) { return row.top < y; });
    const auto row = static_cast<std::size_t>(end - rows_.begin());
    return row == 0 ? Span{0, 0} : PagesOf(row - 1, row);
}
