#pragma once
// The export filters registered in this run: each with the text and file mask the save dialog offers
// for it. The table lives in the engine and holds the filters without owning them; a filter leaves
// it when it is freed.
#include <array>
#include <cstddef>
#include <string>

class TfrExportFilter;

struct TfrExportFilterInfo {
    TfrExportFilter* FilterObject = nullptr;
    std::string TypeDescription; // shown in the save dialog's list of file types
    std::string TypeMask;        // "*.ext"; from its second character on, the extension given to the file
};

class TfrExportFilters {
public:
    static constexpr std::size_t kCapacity = 64;

    TfrExportFilters() = default;
    // The filters still registered forget the table.
    ~TfrExportFilters();
    TfrExportFilters(const TfrExportFilters&) = delete;
    TfrExportFilters& operator=(const TfrExportFilters&) = delete;

    // Adds a filter once; a second registration of the same filter is ignored. Raises
    // std::length_error when the table is full.
    void Register(TfrExportFilter* filter, std::string description, std::string mask);
    void Unregister(const TfrExportFilter* filter);
    std::size_t Count() const { return count_; }
    // Raises std::out_of_range for an index at or past Count.
    const TfrExportFilterInfo& Entry(std::size_t index) const;

private:
    std::array<TfrExportFilterInfo, kCapacity> entries_{};
    std::size_t count_ = 0;
};
