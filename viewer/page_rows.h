#pragma once
// The rows the preview lays its pages out in, top to bottom, so that the pages in view or under a point
// are found by bisection: a paint or a scroll step costs what the pages in view cost, however long the
// report is.
#include <utility>
#include <vector>

class PageRows {
public:
    // Pages as [first, last) indexes.
    using Span = std::pair<int, int>;

    // Starts a layout of pageCount pages, with no rows yet.
    void Reset(int pageCount);
    // Appends the row that starts with page first at line top and whose tallest page ends at line bottom;
    // rows come in order, each below the one before, and the last runs to the last page.
    void AddRow(int first, int top, int bottom);
    // The pages of the rows that reach into the lines from top to bottom, both included.
    Span PagesBetween(int top, int bottom) const;
    // The pages of the last row that starts above line y (its top less than y); none when no row does.
    Span RowAbove(int y) const;

private:
    struct Row {
        int first;
        int top;
        int bottom;
    };
    Span PagesOf(std::size_t firstRow, std::size_t endRow) const;

    std::vector<Row> rows_;
    int pageCount_ = 0;
};
