// Forming prepared pages from a design page that has its run-time bands: the page script, the first
// page (or the rest of the last one), title and headers, the data levels with their groups, summary
// and page footers; new columns and pages with the bands at their edges; the band log of pages that
// are printed through subreports.
#include "building/page_build.h"

#include "building/band_subreports.h"
#include "building/data/report_dataset.h"
#include "building/script/parser.h"
#include "platform/codepage.h"
#include "report/band_view.h"
#include "report/design_page.h"
#include "report/memo.h"
#include "report/report.h"

#include <exception>

namespace {

bool HasFlag(const TfrBand* band, std::uint16_t flag)
{
    return band != nullptr && (band->Flags & flag) != 0;
}

// While a data band with groups moves on to its next record, the record it leaves stays within reach:
// a group that ends there steps back to it, which a database dataset then serves from the rows it
// holds, instead of running its query again and keeping every row from there on.
class PreviousRowKept {
public:
    explicit PreviousRowKept(TfrDataset& dataSet)
    {
        auto* database = dynamic_cast<TfrDBDataSet*>(&dataSet);
        if (database == nullptr)
            return;
        try {
            TDataSet& rows = database->ResolveDataSet();
            if (rows.Active() && !rows.Eof()) {
                bookmark_ = rows.GetBookmark();
                rows_ = &rows;
            }
        } catch (const TalwickError&) {
            rows_ = nullptr;
        }
    }
    ~PreviousRowKept()
    {
        if (rows_ != nullptr && bookmark_.IsSet())
            rows_->FreeBookmark(bookmark_);
    }
    PreviousRowKept(const PreviousRowKept&) = delete;
    PreviousRowKept& operator=(const PreviousRowKept&) = delete;

private:
    TDataSet* rows_ = nullptr;
    TBookmark bookmark_;
};

void FireEndPage(TfrGlobals& engine, int pageNo)
{
    TfrReport* active = engine.ActiveReport;
    if (active != nullptr && active->OnEndPage)
        active->OnEndPage(pageNo);
    TfrReport* top = engine.TopReport;
    if (top != nullptr && top != active && top->OnEndPage)
        top->OnEndPage(pageNo);
}

} // namespace

// ---- a design page ----

void TfrPageBuild::BuildPreparedPages()
{
    TfrGlobals& engine = engine_;
    TfrReport& active = engine.ActiveReport != nullptr ? *engine.ActiveReport : TopReport();
    TfrEMFPages& prepared = *TopReport().PreparedPages;
    queue_.clear();
    if (!active.PrintIfEmpty && PageIsEmpty()) {
        // A page formed for a subreport leaves the page being filled where it is.
        if (build_.Join.AppendToPrevious && OutputMode == omDirect)
            engine.PreparedPageNo += 1;
        return;
    }
    Design.NoRepeatHeaders = false;
    const bool direct = OutputMode == omDirect;
    const bool manual = static_cast<bool>(active.OnManualBuild);
    if (direct) {
        RunPageScript();
        if (build_.Join.AppendToPrevious && build_.Join.LastCurY == build_.Join.LastPageBottomY) {
            // The last page is full: this one starts a page of its own.
            build_.Join.AppendToPrevious = false;
            build_.Join.LastFooterPrinted = false;
            engine.PreparedPageNo = prepared.Count();
        }
        Design.PageBottomY =
            build_.Join.AppendToPrevious && build_.Join.LastFooterPrinted ? build_.Join.LastPageBottomY : ContentBottom();
        Design.ColumnIndex = 0;
        Design.ColumnShiftX = ContentLeft();
        if (!build_.Join.AppendToPrevious) {
            prepared.Add(Design);
            Design.CurY = ContentTop();
            OutputBand(Chain(bkOverlay));
            OutputBand(Chain(bkNone));
        } else {
            Design.CurY = build_.Join.LastCurY;
        }
        const std::int32_t firstPage = engine.PreparedPageNo;
        if (!manual)
            OutputBand(Chain(bkReportTitle));
        if (engine.PreparedPageNo == firstPage) {
            if (BandIsUsable(Chain(bkPageHeader)) && HasFlag(Chain(bkPageHeader), band_flag::kOnFirstPage))
                OutputBand(Chain(bkPageHeader));
            OutputBand(Chain(bkColumnHeader));
        }
    }
    if (!manual) {
        maxLevel_ = 1;
        for (int level = 1; level <= 3; ++level) {
            if (BandIsUsable(Chain(kDataLevels[static_cast<std::size_t>(level - 1)].Data)))
                maxLevel_ = level;
        }
        RunDataLevel(1);
    }
    if (direct) {
        if (!manual) {
            Design.NoRepeatHeaders = true;
            TfrBand* columnFooter = Chain(bkColumnFooter);
            OutputBand(columnFooter);
            // Room held back for the column footer is free for the summary.
            const std::int32_t footerHeight = columnFooter->Height;
            columnFooter->Height = 0;
            OutputBand(Chain(bkReportSummary));
            columnFooter->Height = footerHeight;
            Design.NoRepeatHeaders = false;
        } else {
            active.OnManualBuild(&Design);
        }
        build_.Join.LastCurY = Design.CurY;
        build_.Join.LastPageBottomY = Design.PageBottomY;
        if (Design.ColumnIndex > 0)
            build_.Join.LastCurY = ContentBottom();
        Design.ColumnIndex = 0;
        Design.ColumnShiftX = ContentLeft();
        const std::int32_t lastPage = engine.PreparedPageNo;
        build_.Join.LastFooterPrinted = false;
        TfrBand* pageFooter = Chain(bkPageFooter);
        if (!manual && ((engine.PreparedPageNo == 0 && HasFlag(pageFooter, band_flag::kOnFirstPage)) ||
                        HasFlag(pageFooter, band_flag::kOnLastPage))) {
            const std::uint16_t flags = pageFooter->Flags;
            pageFooter->Flags |= band_flag::kOnFirstPage;
            build_.Join.LastFooterPrinted = BandIsUsable(pageFooter);
            if (build_.Join.LastFooterPrinted)
                OutputPageFooters();
            pageFooter->Flags = flags;
        }
        // The page footers have ended every page they were output on; otherwise the last page ends
        // here.
        if (!build_.Join.LastFooterPrinted)
            FireEndPage(engine, lastPage);
        engine.PreparedPageNo = lastPage + 1;
    }
    lastOutputBand_ = nullptr;
}

bool TfrPageBuild::PageIsEmpty()
{
    TfrBand* master = Chain(bkMasterData);
    if (master == nullptr || master->DataSet == nullptr)
        return true;
    try {
        master->DataSet->First();
        return master->DataSet->Eof();
    } catch (const TalwickError&) {
        return true;
    }
}

// ---- data levels ----

void TfrPageBuild::RunDataLevel(int level)
{
    const TfrDataLevelKinds& kinds = kDataLevels[static_cast<std::size_t>(level - 1)];
    const bool direct = OutputMode == omDirect;
    for (TfrBand* band = Chain(kinds.Data); band != nullptr; band = band->NextBand) {
        // A band without its own dataset is output together with the band before it.
        if (band->DataSet == nullptr)
            continue;
        TfrDataset& dataSet = *band->DataSet;
        dataSet.First();
        if (direct) {
            ResetLineNo(band, 1);
            band->LineThroughNo = 1;
        } else {
            LogBandAction(band, blFirstRecord);
        }
        for (TfrBand* group = band->FirstGroup; group != nullptr; group = group->InnerGroup) {
            ResetLineNo(group, 0);
            group->LineThroughNo = 0;
        }
        if (dataSet.Eof())
            continue;
        QueueGroupHeaders(band->FirstGroup);
        QueueBand(band->HeaderBand);
        if (band->FooterBand != nullptr)
            band->FooterBand->ResetAggregates();
        while (!dataSet.Eof()) {
            if (TopReportStopped(engine_))
                break;
            QueueBand(band);
            if (band->PrintIfSubsetEmpty)
                FlushQueue();
            bool printed = true;
            if (level < maxLevel_) {
                RunDataLevel(level + 1);
                // The lower level output nothing for this record.
                if (!queue_.empty()) {
                    if (band->PrintIfSubsetEmpty) {
                        FlushQueue();
                    } else {
                        queue_.pop_back();
                        printed = false;
                    }
                }
            } else {
                FlushQueue();
            }
            if (band->FirstGroup != nullptr) {
                PreviousRowKept kept(dataSet);
                dataSet.Next();
                BreakGroups(*band, dataSet);
            } else {
                dataSet.Next();
            }
            if (!direct) {
                LogBandAction(band, blNextRecord);
            } else if (printed) {
                ++Design.RecordNo;
                ++band->LineThroughNo;
                ++band->LineNo;
                if (!dataSet.Eof() && band->FormNewPage && band->Visible)
                    AdvancePage();
            }
            if (TopReportStopped(engine_))
                break;
        }
        // A footer whose records were all withheld is withheld too.
        if (queue_.empty())
            OutputBand(band->FooterBand);
        else
            queue_.pop_back();
    }
}

bool TfrPageBuild::GroupChanged(TfrBand& group, TfrDataset& dataset)
{
    if (dataset.Eof() || group.GroupValue.IsEmpty())
        return true;
    try {
        return engine_.SharedParser->EvaluatePostfix(group.ConditionPostfix) != group.GroupValue;
    } catch (const TalwickError&) {
        // Values that cannot be compared are different values.
        return true;
    }
}

void TfrPageBuild::BreakGroups(TfrBand& dataBand, TfrDataset& dataset)
{
    TfrBand* changed = dataBand.FirstGroup;
    while (changed != nullptr && !GroupChanged(*changed, dataset))
        changed = changed->InnerGroup;
    if (changed == nullptr)
        return;
    const bool atEnd = dataset.Eof();
    bool steppedBack = false;
    if (!atEnd) {
        // The footers show the last record of the group that ends.
        try {
            dataset.Prior();
            steppedBack = true;
        } catch (const TalwickError&) {
            steppedBack = false;
        }
    }
    for (TfrBand* group = dataBand.LastGroup; group != nullptr && group != changed; group = group->OuterGroup) {
        QueueBand(group->FooterBand);
        ResetLineNo(group, 0);
        if (group->FooterBand != nullptr)
            ResetLineNo(group->FooterBand, 0);
    }
    QueueBand(changed->FooterBand);
    FlushQueue();
    if (atEnd)
        return;
    if (steppedBack)
        dataset.Next();
    if (changed->FormNewPage && changed->Visible)
        AdvancePage();
    QueueGroupHeaders(changed);
    ResetLineNo(&dataBand, 0);
}

// ---- the band queue ----

void TfrPageBuild::QueueBand(TfrBand* band)
{
    if (band != nullptr)
        queue_.push_back(band);
}

void TfrPageBuild::FlushQueue()
{
    std::vector<TfrBand*> waiting;
    waiting.swap(queue_);
    for (TfrBand* band : waiting) {
        if (BandIsUsable(band))
            OutputBand(band);
    }
    // Bands queued while these were output wait for the next flush; otherwise the queue keeps its
    // room for the next record.
    if (queue_.empty()) {
        waiting.clear();
        queue_.swap(waiting);
    }
}

void TfrPageBuild::QueueGroupHeaders(TfrBand* group)
{
    // A group header's LINE# counts the groups.
    for (; group != nullptr; group = group->InnerGroup) {
        ++group->LineNo;
        ++group->LineThroughNo;
        QueueBand(group);
    }
}

// ---- output of bands, columns and pages ----

bool TfrPageBuild::RunSubReports(TfrBand& band, std::size_t firstSubreport)
{
    return DrawSubReports(band, firstSubreport);
}

void TfrPageBuild::OutputBand(TfrBand* band)
{
    if (band == nullptr)
        return;
    if (OutputMode == omLog)
        LogBandAction(band, blOutputBand);
    else
        band->Draw();
}

void TfrPageBuild::OutputBandByName(const std::string& name)
{
    for (TfrBand* head : BandChains) {
        for (TfrBand* band = head; band != nullptr; band = band->NextBand) {
            if (band->View != nullptr && SameText1251(band->View->Name, name)) {
                band->Draw();
                return;
            }
        }
    }
}

void TfrPageBuild::AdvancePage()
{
    TfrGlobals& engine = engine_;
    if (engine.ActiveReport != nullptr)
        engine.ActiveReport->DoProgress(engine.PreparedPageNo + 1);
    if (!Design.NoRepeatHeaders)
        OutputBand(Chain(bkColumnFooter));
    OutputPageFooters();
    Design.PageBottomY = ContentBottom();
    TopReport().PreparedPages->Add(Design);
    build_.Join.AppendToPrevious = false;
    OutputBand(Chain(bkOverlay));
    Design.CurY = ContentTop();
    OutputBand(Chain(bkPageHeader));
    OutputBand(Chain(bkColumnHeader));
}

void TfrPageBuild::AdvanceColumn(TfrBand& band)
{
    if (Design.ColumnIndex < Design.Columns - 1) {
        OutputBand(Chain(bkColumnFooter));
        ++Design.ColumnIndex;
        Design.ColumnShiftX += Design.ColumnWidth + Design.ColumnGap;
        Design.CurY = Design.ColumnTopY;
        OutputBand(Chain(bkColumnHeader));
    } else {
        AdvancePage();
    }
    // Repeated group headers keep their running values.
    for (TfrBand* group = Chain(bkGroupHeader); group != nullptr && group != &band; group = group->NextBand) {
        group->KeepAggregates = true;
        if (HasFlag(group, band_flag::kRepeatHeader) && !Design.NoRepeatHeaders)
            OutputBand(group);
        group->KeepAggregates = false;
    }
    if (IsDataBandKind(band.BandKind) && HasFlag(band.HeaderBand, band_flag::kRepeatHeader))
        OutputBand(band.HeaderBand);
}

void TfrPageBuild::OutputPageFooters()
{
    TfrGlobals& engine = engine_;
    TfrEMFPages& prepared = *TopReport().PreparedPages;
    Design.ColumnIndex = 0;
    Design.ColumnShiftX = ContentLeft();
    TfrBand* footer = Chain(bkPageFooter);
    if (engine.PreparedPageNo != 0 || HasFlag(footer, band_flag::kOnFirstPage)) {
        for (; engine.PreparedPageNo < prepared.Count(); ++engine.PreparedPageNo) {
            // That page's footer came from the design page before.
            if (build_.Join.AppendToPrevious && build_.Join.LastFooterPrinted)
                continue;
            FireEndPage(engine, engine.PreparedPageNo);
            OutputBand(footer);
        }
    }
    engine.PreparedPageNo = prepared.Count();
}

void TfrPageBuild::ResetLineNo(TfrBand* band, std::int32_t n)
{
    if (band == nullptr)
        return;
    band->LineNo = n;
    // Suppressed repeated values start over.
    for (TfrView* object : band->Objects) {
        if (auto* memo = dynamic_cast<TfrMemoView*>(object))
            memo->LastPrintedText.clear();
    }
}

// ---- the band log ----

void TfrPageBuild::LogBandAction(TfrBand* band, std::uint8_t action)
{
    BandLog.push_back({band, action});
}

void TfrPageBuild::ClearBandLog()
{
    BandLog.clear();
    ReplayPosition = 0;
}

bool TfrPageBuild::ReplayBandLog()
{
    while (static_cast<std::size_t>(ReplayPosition) < BandLog.size()) {
        const TfrBandLogEntry entry = BandLog[static_cast<std::size_t>(ReplayPosition)];
        switch (entry.Action) {
        case blOutputBand:
            // A band that does not fit, or whose subreports go on, is tried again on the next page.
            if (PendingSubreportBand != nullptr) {
                ::RunSubReports(*PendingSubreportBand);
                if (PendingSubreportBand != nullptr)
                    return true;
            } else if (entry.Band->Draw()) {
                return true;
            }
            break;
        case blFirstRecord:
            if (entry.Band->DataSet != nullptr)
                entry.Band->DataSet->First();
            ResetLineNo(entry.Band, 1);
            break;
        case blNextRecord:
            if (entry.Band->DataSet != nullptr)
                entry.Band->DataSet->Next();
            ++Design.RecordNo;
            ++entry.Band->LineThroughNo;
            ++entry.Band->LineNo;
            break;
        default: break;
        }
        ++ReplayPosition;
    }
    return false;
}
