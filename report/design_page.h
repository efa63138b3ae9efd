#pragma once
// Design pages: TfrPage is a report page (built band by band) or a dialog page (a form shown before
// the build); it holds its paper settings, margins, columns, the dialog form's settings, a page script
// and its report objects. The same class carries the objects of one prepared page while it is drawn.
// TfrPages is a report's ordered list of design pages. Their records in the template stream are read
// and written in template_pages.cpp.
#include "report/object.h"
#include "report/printer.h"
#include "report/view.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TfrGlobals;
class TfrReport;
class QWidget;

enum TfrPageKind : std::uint8_t { ptReport = 0, ptDialog = 1 };

// The default paper bin as the page stores it: the 16-bit value -1.
constexpr std::int32_t kDefaultPaperBin = 65535;

class TfrPage : public TfrObject {
public:
    // Selects the paper with the engine's printer and takes what it accepted. The page keeps the
    // engine and must not outlive it: its paper, its property list and its template record are the
    // engine's.
    TfrPage(TfrGlobals& engine, std::int32_t size, std::int32_t width, std::int32_t height, std::int32_t bin,
            std::uint8_t orientation);
    // The same under the current engine, for callers that have none at hand.
    TfrPage(std::int32_t size, std::int32_t width, std::int32_t height, std::int32_t bin,
            std::uint8_t orientation);
    ~TfrPage() override;

    // The engine the page was made under.
    TfrGlobals& Globals() const { return engine_; }

    // Asks the printer for the paper (falling back to a custom size in the default bin when it
    // refuses) and stores what it accepted and the page's geometry for it.
    void SelectPaper(std::int32_t size, std::int32_t width, std::int32_t height, std::int32_t bin,
                     std::uint8_t orientation);

    // The edges of the area the page's contents use, in report units: inside the margins, a zero
    // margin meaning the printable area's edge; the full sheet for a page stretched onto the printable
    // area.
    std::int32_t ContentLeft() const;
    std::int32_t ContentTop() const;
    std::int32_t ContentRight() const;
    std::int32_t ContentBottom() const;
    void ClearObjects();
    void DeleteObject(std::size_t index);
    // The first object whose name equals name, letter case ignored; nullptr when there is none.
    TfrView* FindObjectByName(const std::string& name) const;
    // Names the page "Page" + n with the first n that no design page of the engine's active report has.
    void MakeUniqueName();

    // Reads the page's template record as the engine's LoadedFormatVersion lays it out. Paper comes
    // last, so that the page ends with a size the current printer can take.
    void LoadFromStream(Stream& stream);
    // The record in the current form (ColumnWidth is not stored).
    void SaveToStream(Stream& stream) const;

    void BuildPropertyList() override;
    void AssignProperty(const std::string& name, const Variant& value) override;
    Variant QueryProperty(const std::string& name) override;

    std::int32_t PaperSize = 0;
    std::int32_t PaperWidth = 0;  // 0.1 mm
    std::int32_t PaperHeight = 0; // 0.1 mm
    std::array<std::int32_t, 4> Margins = {0, 0, 0, 0}; // left, top, right, bottom; report units
    std::uint8_t Orientation = 0;
    std::int32_t PaperBin = kDefaultPaperBin;
    std::uint16_t PrintToPrevPage = 0;
    std::uint16_t MarginMode = 0xFFFF; // non-zero: margins apply to the whole sheet
    TfrPrinterGeometry Geometry;
    std::int32_t Columns = 0;
    std::int32_t ColumnWidth = 0;
    std::int32_t ColumnGap = 0;
    std::uint8_t PageKind = ptReport;
    std::vector<std::unique_ptr<TfrView>> Objects; // drawing and stream order
    std::string Name;
    std::uint8_t BorderStyle = 3; // of a dialog page's window: 3 fixed, 2 resizable
    std::string Caption = "Form";
    std::int32_t Color = kObjectButtonFace;
    std::int32_t Left = 220;
    std::int32_t Top = 120;
    std::int32_t Width = 380;
    std::int32_t Height = 300;
    std::uint8_t Position = 4; // 0 as designed, 4 centred on the screen
    QWidget* DialogHost = nullptr; // not owned
    StringList PageScript;
    std::uint8_t Visible = 1;

    // While the page is built into prepared pages; report units. The band chains and the band log
    // belong to the building engine.
    bool SubreportOnly = false;    // printed only through a subreport object
    bool BuildInitialised = false;
    std::int32_t ColumnIndex = 0;  // 0-based page column being filled
    std::int32_t ColumnTopY = 0;   // where every column of the current page starts
    std::int32_t ColumnShiftX = 0; // where the current column starts
    std::int32_t ColumnNo = 1;     // COLUMN#: the cross row being output
    std::int32_t RecordNo = 1;     // CURRENT#: records output on the page's data levels
    bool NoRepeatHeaders = false;
    std::int32_t CurY = 0;         // the output position (CURY)
    std::int32_t PageBottomY = 0;  // the lowest y bands may use on the current prepared page
    std::int32_t PageNumber = 0;   // 1-based among the design pages

private:
    TfrGlobals& engine_;
};

class TfrPages {
public:
    explicit TfrPages(TfrReport* parent);
    ~TfrPages();
    TfrPages(const TfrPages&) = delete;
    TfrPages& operator=(const TfrPages&) = delete;

    std::size_t Count() const { return pages_.size(); }
    TfrPage& Page(std::size_t index) const;
    // Appends a page, which the list owns from now on.
    TfrPage& Add(std::unique_ptr<TfrPage> page);
    // Appends a new page of the default paper size in the default bin, portrait.
    TfrPage& Add();
    void Delete(std::size_t index);
    void Clear();
    // The first object of any page whose name equals name, letter case ignored.
    TfrView* FindObjectByName(const std::string& name) const;

    // The pages section of the template stream (template_pages.cpp). The read first clears the
    // parent's template; it takes the items in any order up to the end byte, drops an object that
    // fails to load and goes on after it, and raises EClassNotFound listing the class names that no
    // registered class has once everything else is read. The report's reader makes it a transaction.
    void LoadFromStream(Stream& stream);
    // Page records, then the objects page by page, then the dictionary section.
    void SaveToStream(Stream& stream) const;
    // Every object with a band alignment draws once on the measuring bitmap, which settles where it
    // stands on its page; a build does this before it starts.
    void ApplyBandAlignment();

    TfrReport* Parent() const { return parent_; }
    // The engine of the parent report; raises std::logic_error for a list with no report.
    TfrGlobals& Globals() const;

private:
    TfrReport* parent_;
    std::vector<std::unique_ptr<TfrPage>> pages_;
};

// The design pages of a report: the TfrPages list whose parent it is, or nullptr.
TfrPages* DesignPagesOf(const TfrReport* report);
