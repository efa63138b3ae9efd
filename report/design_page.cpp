#include "report/design_page.h"

#include "report/report.h"

#include "platform/codepage.h"
#include "platform/rounding.h"
#include "report/engine.h"
#include "report/object_draw.h"
#include "report/properties.h"

#include <stdexcept>

namespace {

constexpr std::int32_t kCustomPaperSize = 256;
constexpr int kMaxPageNameNumber = 10000;

// Paper is in tenths of a millimetre, report sizes at 18 units per 5 mm.
std::int32_t ReportUnitsToPaper(const Variant& value)
{
    // 18 units give 50 tenths. Rounding makes the two conversions inexact inverses: 2101 tenths
    // read as 756 units, which write back as 2100.
    return RoundHalfEven32(value.ToDouble() * 10 * 5 / 18);
}

Variant PaperToReportUnits(std::int32_t tenths)
{
    return Variant(RoundHalfEven32(tenths / 10.0 * 18 / 5));
}

std::uint8_t LowByte(const Variant& value)
{
    // Only the low 8 bits survive, so 257 becomes 1.
    return static_cast<std::uint8_t>(value.ToInteger());
}

} // namespace

TfrPage::TfrPage(TfrGlobals& engine, std::int32_t size, std::int32_t width, std::int32_t height, std::int32_t bin,
                 std::uint8_t orientation)
    : engine_(engine)
{
    SelectPaper(size, width, height, bin, orientation);
}

TfrPage::TfrPage(std::int32_t size, std::int32_t width, std::int32_t height, std::int32_t bin,
                 std::uint8_t orientation)
    : TfrPage(Engine(), size, width, height, bin, orientation)
{
}

TfrPage::~TfrPage()
{
    ClearObjects();
}

void TfrPage::SelectPaper(std::int32_t size, std::int32_t width, std::int32_t height, std::int32_t bin,
                          std::uint8_t orientation)
{
    TfrPrinter& printer = *engine_.ReportPrinter;
    try {
        printer.ApplyPaperSettings(size, width, height, bin, orientation, false);
        printer.GetGeometry(Geometry);
    } catch (const TalwickError&) {
        printer.ApplyPaperSettings(kCustomPaperSize, width, height, -1, orientation, false);
        printer.GetGeometry(Geometry);
    }
    PaperSize = printer.PaperSize;
    PaperWidth = printer.PaperWidth;
    PaperHeight = printer.PaperHeight;
    Orientation = printer.Orientation;
    PaperBin = (bin & 0xFFFF) == 0xFFFF ? kDefaultPaperBin : printer.Bin;
}

std::int32_t TfrPage::ContentLeft() const
{
    if (MarginMode == 0)
        return 0;
    // Zero is not a margin of no width: it selects the edge of the printable area.
    return Margins[0] != 0 ? Margins[0] : Geometry.OffsetX;
}

std::int32_t TfrPage::ContentTop() const
{
    if (MarginMode == 0)
        return 0;
    return Margins[1] != 0 ? Margins[1] : Geometry.OffsetY;
}

// Margins come from files as they stand: the far edges are bounded rather than wrapped.
std::int32_t TfrPage::ContentRight() const
{
    if (MarginMode == 0)
        return Geometry.PaperW;
    // A margin is measured inwards from the sheet's edge: with PaperW 756 and a right margin of 36
    // the edge is 720. With a zero margin, OffsetX 14 and PrintW 728 give 742.
    return ClampToInt(Margins[2] != 0 ? std::int64_t{Geometry.PaperW} - Margins[2]
                                      : std::int64_t{Geometry.OffsetX} + Geometry.PrintW);
}

std::int32_t TfrPage::ContentBottom() const
{
    if (MarginMode == 0)
        return Geometry.PaperH;
    return ClampToInt(Margins[3] != 0 ? std::int64_t{Geometry.PaperH} - Margins[3]
                                      : std::int64_t{Geometry.OffsetY} + Geometry.PrintH);
}

void TfrPage::ClearObjects()
{
    // Freed first to last, the order they were read in.
    for (std::unique_ptr<TfrView>& view : Objects)
        view.reset();
    // Until this line the list holds null slots, so an object's destructor must not search the
    // page.
    Objects.clear();
}

void TfrPage::DeleteObject(std::size_t index)
{
    if (index >= Objects.size())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    Objects.erase(Objects.begin() + static_cast<std::ptrdiff_t>(index));
}

TfrView* TfrPage::FindObjectByName(const std::string& name) const
{
    for (const std::unique_ptr<TfrView>& view : Objects) {
        if (SameText1251(view->Name, name))
            return view.get();
    }
    return nullptr;
}

void TfrPage::MakeUniqueName()
{
    Name = "Page";
    const TfrPages* pages = DesignPagesOf(engine_.ActiveReport);
    for (int n = 1; n <= kMaxPageNameNumber; ++n) {
        const std::string candidate = "Page" + std::to_string(n);
        bool taken = false;
        for (std::size_t i = 0; pages && i < pages->Count() && !taken; ++i)
            taken = pages->Page(i).Name == candidate;
        if (!taken) {
            Name = candidate;
            return;
        }
    }
}

void TfrPage::BuildPropertyList()
{
    using namespace property_kind;
    ClearProperties();
    RegisterEnumProperty("Type", "ptReport;ptDialog", {Variant(0), Variant(1)});
    RegisterProperty("Visible", 0);
    if (PageKind == ptDialog) {
        RegisterEnumProperty("BorderStyle", "bsDialog;bsSizeable", {Variant(3), Variant(2)});
        RegisterProperty("Caption", kString);
        RegisterProperty("Color", kColor);
        RegisterProperty("Left", kSize);
        RegisterProperty("Top", kSize);
        RegisterProperty("Width", kInteger);
        RegisterProperty("Height", kInteger);
        RegisterEnumProperty("Position", "poDesigned;poScreenCenter", {Variant(0), Variant(4)});
        RegisterProperty("OnActivate", kSingleObject | kHasEditor);
        return;
    }
    const TfrPrinter& printer = *engine_.ReportPrinter;
    std::string paperNames;
    for (std::size_t i = 0; i < printer.PaperNames.size(); ++i)
        paperNames += (i ? ";" : "") + printer.PaperNames[i];
    std::vector<Variant> paperCodes;
    for (std::size_t i = 0; i < printer.PaperNames.size() && i < printer.PaperCodes.size(); ++i)
        paperCodes.emplace_back(static_cast<std::int32_t>(printer.PaperCodes[i]));
    RegisterEnumProperty("Size", paperNames, paperCodes);
    for (const char* name : {"Width", "Height", "LeftMargin", "TopMargin", "RightMargin", "BottomMargin"})
        RegisterProperty(name, kSize);
    RegisterEnumProperty("Orientation", "poPortrait;poLandscape", {Variant(0), Variant(1)});
    RegisterProperty("PrintToPrevPage", kBoolean);
    RegisterProperty("StretchToPrintable", kBoolean);
    RegisterProperty("Columns", kInteger);
    RegisterProperty("ColumnWidth", 0);
    RegisterProperty("ColumnGap", kSize);
    RegisterProperty("OnBeforePrint", kSingleObject | kHasEditor);
}

void TfrPage::AssignProperty(const std::string& name, const Variant& value)
{
    const std::string key = UpperCase1251(name);
    const bool dialog = PageKind == ptDialog;
    // Width and Height are form sizes on a dialog page but paper sizes, converted to tenths of a
    // millimetre, on a report page. Paper properties only change the stored fields: Geometry, and
    // the content edges taken from it, stay as they were until SelectPaper runs.
    // StretchToPrintable is stored inverted, true giving MarginMode 0. An unknown name is ignored.
    if (key == "LEFT")
        Left = value.ToInteger();
    else if (key == "TOP")
        Top = value.ToInteger();
    else if (key == "WIDTH" && dialog)
        Width = value.ToInteger();
    else if (key == "WIDTH")
        PaperWidth = ReportUnitsToPaper(value);
    else if (key == "HEIGHT" && dialog)
        Height = value.ToInteger();
    else if (key == "HEIGHT")
        PaperHeight = ReportUnitsToPaper(value);
    else if (key == "TYPE")
        PageKind = LowByte(value);
    else if (key == "BORDERSTYLE")
        BorderStyle = LowByte(value);
    else if (key == "POSITION")
        Position = LowByte(value);
    else if (key == "CAPTION")
        Caption = value.ToString();
    else if (key == "NAME")
        Name = value.ToString();
    else if (key == "COLOR")
        Color = value.ToInteger();
    else if (key == "SIZE")
        PaperSize = value.ToInteger();
    else if (key == "LEFTMARGIN")
        Margins[0] = value.ToInteger();
    else if (key == "TOPMARGIN")
        Margins[1] = value.ToInteger();
    else if (key == "RIGHTMARGIN")
        Margins[2] = value.ToInteger();
    else if (key == "BOTTOMMARGIN")
        Margins[3] = value.ToInteger();
    else if (key == "ORIENTATION")
        Orientation = LowByte(value);
    else if (key == "PRINTTOPREVPAGE")
        PrintToPrevPage = value.ToBoolean() ? 1 : 0;
    else if (key == "STRETCHTOPRINTABLE")
        MarginMode = value.ToBoolean() ? 0 : 1;
    else if (key == "COLUMNS")
        Columns = value.ToInteger();
    else if (key == "COLUMNGAP")
        ColumnGap = value.ToInteger();
    else if (key == "COLUMNWIDTH")
        ColumnWidth = value.ToInteger();
    else if (key == "VISIBLE")
        Visible = value.ToBoolean() ? 1 : 0;
}

Variant TfrPage::QueryProperty(const std::string& name)
{
    const std::string key = UpperCase1251(name);
    const bool dialog = PageKind == ptDialog;
    const bool printing = engine_.RenderMode == rmPrint;
    if (key == "WIDTH")
        return dialog ? Variant(Width) : PaperToReportUnits(PaperWidth);
    if (key == "HEIGHT")
        return dialog ? Variant(Height) : PaperToReportUnits(PaperHeight);
    if (key == "NAME")
        return Variant(Name);
    if (key == "CAPTION")
        return Variant(Caption);
    const Variant integer = QueryNamedInteger({
        {"LEFT", Left},
        {"TOP", Top},
        {"TYPE", PageKind},
        {"BORDERSTYLE", BorderStyle},
        {"POSITION", Position},
        {"ORIENTATION", Orientation},
        {"COLOR", Color},
        {"SIZE", PaperSize},
        {"COLUMNS", Columns},
        {"COLUMNGAP", ColumnGap},
        {"COLUMNWIDTH", ColumnWidth},
        {"LEFTMARGIN", printing ? ContentLeft() : Margins[0]},
        {"TOPMARGIN", printing ? ContentTop() : Margins[1]},
        {"RIGHTMARGIN", printing ? ContentRight() : Margins[2]},
        {"BOTTOMMARGIN", printing ? ContentBottom() : Margins[3]},
    }, key);
    if (!integer.IsNull())
        return integer;
    if (key == "PRINTTOPREVPAGE")
        return Variant(PrintToPrevPage != 0);
    if (key == "STRETCHTOPRINTABLE")
        return Variant(MarginMode == 0);
    if (key == "VISIBLE")
        return Variant(Visible != 0);
    return Variant::Null();
}

TfrPages::TfrPages(TfrReport* parent) : parent_(parent) {}

TfrPages::~TfrPages() = default;

TfrGlobals& TfrPages::Globals() const
{
    if (!parent_)
        throw std::logic_error("Design pages with no report have no engine");
    return parent_->Globals();
}

TfrPage& TfrPages::Page(std::size_t index) const
{
    if (index >= pages_.size())
        throw ListIndexError(static_cast<std::int64_t>(index));
    return *pages_[index];
}

TfrPage& TfrPages::Add(std::unique_ptr<TfrPage> page)
{
    pages_.push_back(std::move(page));
    // Pages are allocated separately, so this reference survives growth of the list and ends only
    // when the page is deleted or the list is cleared.
    return *pages_.back();
}

TfrPage& TfrPages::Add()
{
    TfrGlobals& engine = Globals();
    return Add(std::make_unique<TfrPage>(engine, engine.DefaultPaperSize, 0, 0, -1, 0));
}

void TfrPages::Delete(std::size_t index)
{
    if (index >= pages_.size())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    pages_.erase(pages_.begin() + static_cast<std::ptrdiff_t>(index));
}

void TfrPages::Clear()
{
    pages_.clear();
}

TfrView* TfrPages::FindObjectByName(const std::string& name) const
{
    // Pages are searched in list order, so when two pages have an object of the same name, the
    // earlier page's object is found.
    for (const std::unique_ptr<TfrPage>& page : pages_) {
        if (TfrView* view = page->FindObjectByName(name))
            return view;
    }
    return nullptr;
}

TfrPages* DesignPagesOf(const TfrReport* report)
{
    // The report keeps ownership, so the pointer must not be deleted or kept longer than the
    // report.
    return report ? report->DesignPages.get() : nullptr;
}
