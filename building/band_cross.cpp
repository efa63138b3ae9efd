#include "building/band_cross.h"

#include "building/data/report_dataset.h"
#include "building/report_values.h"
#include "building/run_band.h"
#include "building/script/interpreter.h"
#include "platform/restore_on_exit.h"
#include "platform/talwick_error.h"
#include "report/band_view.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/memo.h"
#include "report/prepared_pages.h"
#include "report/report.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace {

std::int32_t Clamp(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

void RunBandScript(TfrGlobals& engine, const TfrCodedScript& script)
{
    if (script.empty() || !engine.SharedInterpreter)
        return;
    try {
        engine.SharedInterpreter->RunScript(script);
    } catch (const TalwickError& error) {
        ReportExpressionError(engine, error);
    }
}

// The usable band of a cross kind, or nullptr.
TfrBand* UsableBand(const TfrBandHost& host, TfrBandKind kind)
{
    TfrBand* band = host.FirstBand(kind);
    return band && band->IsUsable() ? band : nullptr;
}

bool Contains(const std::vector<TfrView*>& objects, const TfrView* view)
{
    return std::find(objects.begin(), objects.end(), view) != objects.end();
}

// The cross rows a row band is output with: the cross-data band's dataset, else the row band's own
// one. A master footer that comes after the data loop used the rows up gets as many rows as the
// widest row had, from a row-count dataset of its own.
class CrossRows {
public:
    CrossRows(TfrBand& row, TfrBand& crossData)
    {
        rows_ = crossData.DataSet ? crossData.DataSet : row.CrossDataSet;
        if (rows_ == nullptr)
            return;
        rows_->First();
        if (row.BandKind == bkMasterFooter && rows_->Eof()) {
            rows_ = nullptr;
            if (crossData.CrossRowCount <= 0)
                return;
            TfrReport* report = row.Globals().ActiveReport;
            TfrDataset* counted = nullptr;
            bool isVirtual = false;
            DataSetByName(report ? report->parent() : nullptr, std::to_string(crossData.CrossRowCount), counted,
                          isVirtual);
            owned_.reset(counted);
            rows_ = counted;
            if (rows_)
                rows_->First();
        }
    }
    ~CrossRows()
    {
        if (owned_)
            owned_->EndPass();
    }
    CrossRows(const CrossRows&) = delete;
    CrossRows& operator=(const CrossRows&) = delete;

    TfrDataset* Get() const { return rows_; }

private:
    TfrDataset* rows_ = nullptr;
    std::unique_ptr<TfrDataset> owned_;
};

// The cross output of one row band: where the next cell goes and the prepared page the row began on.
class CrossRowOutput {
public:
    explicit CrossRowOutput(TfrBand& row)
        : engine_(row.Globals()), row_(row), page_(*row.Page), host_(*row.Host), startPage_(engine_.PreparedPageNo)
    {
    }

    void Run();

private:
    void DrawCrossData(TfrBand& crossData);
    // A cell too wide for what is left of the row goes on the next prepared page, which is added
    // first if the rows before never reached it.
    void PageCheck(std::int32_t width);
    void AddPreparedPage();

    TfrGlobals& engine_;
    TfrBand& row_;
    TfrPage& page_;
    TfrBandHost& host_;
    const std::int32_t startPage_;
    std::int32_t x_ = 0;
};

void CrossRowOutput::Run()
{
    page_.ColumnNo = 1;
    if (TfrReport* report = engine_.ActiveReport)
        DoBeginColumn(*report, &row_);
    if (TfrBand* header = UsableBand(host_, bkCrossHeader)) {
        RunBandScript(engine_, header->Script);
        DrawCrossCell(*header, row_, header->Left);
        x_ = Clamp(std::int64_t{header->Left} + header->Width);
    }
    if (TfrBand* crossData = UsableBand(host_, bkCrossData))
        DrawCrossData(*crossData);
    if (TfrBand* footer = UsableBand(host_, bkCrossFooter); footer && !TopReportStopped(engine_)) {
        if (x_ == 0)
            x_ = footer->Left;
        RunBandScript(engine_, footer->Script);
        PageCheck(footer->Width);
        DrawCrossCell(*footer, row_, x_);
        footer->ResetAggregates();
    }
    engine_.PreparedPageNo = startPage_;
}

void CrossRowOutput::DrawCrossData(TfrBand& crossData)
{
    if (x_ == 0)
        x_ = crossData.Left;
    CrossRows rows(row_, crossData);
    TfrDataset* dataset = rows.Get();
    if (dataset == nullptr)
        return;
    TfrReport* report = engine_.ActiveReport;
    while (!dataset->Eof()) {
        engine_.ActiveObject = crossData.View;
        // The handler may set the width of this cell and of those after it.
        if (report) {
            int width = crossData.Width;
            DoPrintColumn(*report, page_.ColumnNo, width);
            crossData.Width = width;
        }
        RunBandScript(engine_, crossData.Script);
        PageCheck(crossData.Width);
        DrawCrossCell(crossData, row_, x_);
        crossData.AccumulateTotals();
        if (IsDataBandKind(row_.BandKind))
            row_.AccumulateTotals(true);
        x_ = Clamp(std::int64_t{x_} + crossData.Width);
        page_.ColumnNo += 1;
        dataset->Next();
        if (TopReportStopped(engine_))
            break;
    }
    crossData.CrossRowCount = std::max(crossData.CrossRowCount, dataset->RowNo);
}

void CrossRowOutput::PageCheck(std::int32_t width)
{
    if (std::int64_t{x_} + width <= page_.ContentRight())
        return;
    x_ = page_.ContentLeft();
    engine_.PreparedPageNo += 1;
    TfrReport* top = engine_.TopReport;
    if (top && top->PreparedPages && engine_.PreparedPageNo >= top->PreparedPages->Count())
        AddPreparedPage();
    TfrBand* header = UsableBand(host_, bkCrossHeader);
    if (header && (header->Flags & band_flag::kRepeatHeader)) {
        DrawCrossCell(*header, row_, page_.ContentLeft());
        x_ = Clamp(std::int64_t{page_.ContentLeft()} + header->Width);
    }
}

// A page made ahead for cells gets what every new page starts with; its page footer comes when the
// page's footers are output.
void CrossRowOutput::AddPreparedPage()
{
    engine_.TopReport->PreparedPages->Add(page_);
    const std::int32_t keptY = page_.CurY;
    if (TfrBand* overlay = UsableBand(host_, bkOverlay))
        overlay->Draw();
    page_.CurY = page_.ContentTop();
    TfrBand* header = UsableBand(host_, bkPageHeader);
    if (header && (startPage_ != 0 || (header->Flags & band_flag::kOnFirstPage)))
        header->Draw();
    page_.CurY = keptY;
    if (TfrReport* report = engine_.ActiveReport)
        report->DoProgress(engine_.PreparedPageNo);
}

} // namespace

bool HoldsCrossCells(const TfrBand& band)
{
    return std::any_of(band.Objects.begin(), band.Objects.end(),
                       [&](const TfrView* view) { return view->ParentBand != &band; });
}

std::int32_t MeasureObjects(TfrBand& band, bool all)
{
    TfrGlobals& engine = band.Globals();
    std::int32_t bottom = 0;
    for (TfrView* view : band.Objects)
        view->SavedHeight = view->Height;
    for (TfrView* view : band.Objects) {
        auto* stretcheable = dynamic_cast<TfrStretcheable*>(view);
        if (stretcheable == nullptr || (!all && view->ParentBand != &band))
            continue;
        std::int32_t needed = 0;
        try {
            needed = stretcheable->CalcHeight();
        } catch (const TalwickError& error) {
            ReportExpressionError(engine, error);
            break;
        }
        bottom = std::max(bottom, Clamp(std::int64_t{needed} + view->Top));
        if (all)
            stretcheable->PrintPhase = ppFull;
    }
    return bottom;
}

std::int32_t MeasureCrossRows(TfrBand& row)
{
    TfrGlobals& engine = row.Globals();
    engine.ActiveBand = &row;
    std::int32_t height = row.Height;
    row.Page->ColumnNo = 1;
    TfrReport* report = engine.ActiveReport;
    if (report)
        DoBeginColumn(*report, &row);
    bool measured = false;
    if (TfrBand* crossData = UsableBand(*row.Host, bkCrossData)) {
        CrossRows rows(row, *crossData);
        for (TfrDataset* dataset = rows.Get(); dataset && !dataset->Eof();) {
            // Only the handler's own business here: the width counts when the cells are written.
            int width = 0;
            if (report)
                DoPrintColumn(*report, row.Page->ColumnNo, width);
            height = std::max(height, MeasureObjects(row, true));
            measured = true;
            row.Page->ColumnNo += 1;
            dataset->Next();
            if (TopReportStopped(engine))
                break;
        }
    }
    // Without cross rows the band's own objects and the header and footer cells still count.
    if (!measured)
        height = std::max(height, MeasureObjects(row, true));
    row.MeasuredHeight = std::max(row.MeasuredHeight, height);
    return height;
}

void DrawCrossBands(TfrBand& row)
{
    if (row.BandKind == bkPageFooter)
        return;
    CrossRowOutput(row).Run();
}

void DrawCrossCell(TfrBand& cross, TfrBand& row, std::int32_t x)
{
    TfrGlobals& engine = row.Globals();
    cross.LineThroughNo = row.LineThroughNo;
    cross.LineNo = row.LineNo;
    if (cross.BandKind == bkCrossData)
        cross.SetTotalsBand(&row);
    // The cells are written by the cross band, at the row's height; an object aligned to the band's
    // bottom or top aligns to the row's.
    const std::int32_t crossTop = cross.Top;
    const std::int32_t crossMeasured = cross.MeasuredHeight;
    cross.Top = row.Top;
    cross.MeasuredHeight = std::max(row.MeasuredHeight, row.Height);
    // EmitObject moves objects into the page column; a cell goes to x itself.
    const std::int64_t shift = std::int64_t{x} - (std::int64_t{cross.Page->ColumnShiftX} - cross.Page->ContentLeft());
    for (TfrView* view : cross.Objects) {
        if (!Contains(row.Objects, view))
            continue;
        {
            TRestoreOnExit keepLeft(view->Left);
            view->Left = Clamp(std::int64_t{view->Left} + Clamp(shift));
            cross.EmitObject(*view);
        }
        // A failing cell stops the build; the cells left in this call are not written.
        if (TopReportStopped(engine))
            break;
    }
    cross.Top = crossTop;
    cross.MeasuredHeight = crossMeasured;
}
