#pragma once
// Reading the page list a user types for a print job ("1,3,5-12"; a trailing "-" means up to the end)
// into the pages it picks. The selection is kept as intervals of page numbers clamped to the report's
// pages, so a range as wide as the number type costs no more than one page.
#include <cstdint>
#include <string_view>
#include <vector>

// All, odd or even pages (report/report.h).
enum TfrPageParity : std::uint8_t;

// Page numbers First to Last, 1-based, both included.
struct PageInterval {
    std::int64_t First = 0;
    std::int64_t Last = 0;

    bool operator==(const PageInterval&) const = default;
};

class PageSelection {
public:
    // An empty page-list text: every page.
    static PageSelection AllPages() { return PageSelection(true, {}); }
    static PageSelection Of(std::vector<PageInterval> intervals) { return PageSelection(false, std::move(intervals)); }

    bool All() const { return all_; }
    // In the order written; pages outside the report are already left out.
    const std::vector<PageInterval>& Intervals() const { return intervals_; }
    bool Contains(std::int64_t pageNo) const;

private:
    PageSelection(bool all, std::vector<PageInterval> intervals) : all_(all), intervals_(std::move(intervals)) {}

    bool all_ = true;
    std::vector<PageInterval> intervals_;
};

// Spaces anywhere are ignored. A range start greater than its end selects nothing; with two hyphens the
// second start counts ("1-3-5" is 3 to 5). Each number is read by the platform's integer conversion,
// which raises ConvertError for an empty text (two commas in a row, a leading "-") or a non-number.
PageSelection ParsePageList(std::string_view text, std::int32_t pageCount);

// Whether the page set lets page number pageNo through.
bool PageSetAdmits(TfrPageParity pageSet, std::int64_t pageNo);
// Whether any of the selected pages of a report of pageCount pages passes the page set: the print job
// and the print dialog both refuse a choice that would print nothing.
bool SelectsAPage(const PageSelection& selection, TfrPageParity pageSet, std::int32_t pageCount);
