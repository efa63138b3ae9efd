#pragma once
// An export filter: writes the prepared pages of a report into a file of its own format. The export
// run (TfrReport::RunExport) hands it the document, each page and every object of each page with
// its position in report units, and for text objects each wrapped line; the filter writes what it
// makes of them to ExportStream.
#include "platform/geometry.h"
#include "platform/stream.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TfrExportFilters;
class TfrView;

// What ExportSetup returns when the run may go on.
constexpr std::int16_t kExportSetupOk = 1;

class TfrExportFilter {
public:
    TfrExportFilter() = default;
    // Leaves the tables it is registered in.
    virtual ~TfrExportFilter();
    TfrExportFilter(const TfrExportFilter&) = delete;
    TfrExportFilter& operator=(const TfrExportFilter&) = delete;

    // The filter's own settings; the run goes on only when this returns kExportSetupOk.
    virtual std::int16_t ExportSetup() { return kExportSetupOk; }
    virtual void ExportBeginDoc() {}
    virtual void ExportEndDoc() {}
    virtual void ExportBeginPage() {}
    virtual void ExportEndPage() {}
    // One object of the current page at (x, y), its left and top in report units.
    virtual void ExportObjectData(int x, int y, TfrView& view) {}
    // A text object's line after wrapping: rect is where the object draws, (x, y) where the line
    // starts, text is in code page 1251, frame holds the FrameTyp bits of the edges around the line.
    virtual void ExportTextData(const TRect& rect, int x, int y, const std::string& text, int frame, TfrView& view) {}

    // Set by the run: the target file name and, while the run writes, the stream to write to.
    std::string ExportFileName;
    Stream* ExportStream = nullptr;
    // The save dialog offers the first registered filter with this set as its preselected type.
    bool IsDefaultFilter = false;
    // May change the file name, or clear the flag to cancel the run before anything is written.
    std::function<void(std::string& fileName, bool& continueExport)> BeforeExport;
    // Called once the file is in place.
    std::function<void(const std::string& fileName)> AfterExport;

private:
    friend class TfrExportFilters;

    std::vector<TfrExportFilters*> registries_;
};
