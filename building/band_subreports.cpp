#include "building/band_subreports.h"

#include "building/page_build.h"
#include "building/run_band.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/report.h"
#include "report/subreport.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// One subreport object of a band and the page it prints; page is nullptr when the object prints
// nothing (hidden, or naming no report page that is set up for the build).
struct Subreport {
    TfrSubReportView* view = nullptr;
    TfrPage* page = nullptr;
    TfrPageBuild* build = nullptr;
};

TfrPageBuild* BuildOf(TfrGlobals& engine, TfrPage* page)
{
    return engine.BuildState && page ? engine.BuildState->FindPage(page) : nullptr;
}

// The band's objects from its first subreport on, each with the page it prints.
std::vector<Subreport> SubreportsOf(TfrBand& band)
{
    TfrGlobals& engine = band.Globals();
    const TfrPages* pages = DesignPagesOf(engine.ActiveReport);
    std::vector<Subreport> subreports;
    const std::size_t first = static_cast<std::size_t>(std::max(band.FirstSubreportIndex, 0));
    for (std::size_t i = first; i < band.Objects.size(); ++i) {
        Subreport subreport;
        subreport.view = dynamic_cast<TfrSubReportView*>(band.Objects[i]);
        if (subreport.view && subreport.view->Visible != 0 && pages && subreport.view->PageIndex >= 0 &&
            static_cast<std::size_t>(subreport.view->PageIndex) < pages->Count()) {
            TfrPage& page = pages->Page(static_cast<std::size_t>(subreport.view->PageIndex));
            TfrPageBuild* build = BuildOf(engine, &page);
            // A page prints through a subreport only when it is a report page set up for the build,
            // and never into itself.
            if (build && build->Chain(bkMasterData) && page.PageKind == ptReport && &page != band.Page) {
                subreport.page = &page;
                subreport.build = build;
            }
        }
        subreports.push_back(subreport);
    }
    return subreports;
}

// Draws the band that the page's replay stopped at, on the fresh page it did not fit either, with no
// bottom in its way: it runs past the bottom rather than asking for page after page. Its script ran
// when it first did not fit. False when it still did not finish (a subreport inside it goes on).
bool ForceStuckBand(TfrPage& page, TfrPageBuild& build)
{
    TfrBand* stuck = build.BandLog[static_cast<std::size_t>(build.ReplayPosition)].Band;
    const std::int32_t bottom = page.PageBottomY;
    page.PageBottomY = std::numeric_limits<std::int32_t>::max() / 2;
    stuck->ScriptDone = true;
    const bool pending = stuck->Draw();
    page.PageBottomY = bottom;
    if (pending)
        return false;
    build.ReplayPosition += 1;
    return !build.ReplayBandLog();
}

// Replays one subreport page as far as it goes on the current page; true when it finished. On a
// fresh page a band that does not fit where the page starts never will: it is forced there.
bool ReplaySubreport(const Subreport& subreport, bool freshPage)
{
    TfrPageBuild& build = *subreport.build;
    const std::int32_t position = build.ReplayPosition;
    if (!build.ReplayBandLog())
        return true;
    // A nested subreport that goes on resumes without drawing its band again.
    if (build.PendingSubreportBand != nullptr || static_cast<std::size_t>(build.ReplayPosition) >= build.BandLog.size())
        return false;
    const TfrBandLogEntry& entry = build.BandLog[static_cast<std::size_t>(build.ReplayPosition)];
    if (entry.Action != blOutputBand)
        return false;
    if (freshPage && build.ReplayPosition == position)
        return ForceStuckBand(*subreport.page, build);
    // The band that did not fit has run its script: it does not again when it is drawn next.
    entry.Band->ScriptDone = true;
    return false;
}

} // namespace

bool DrawSubReports(TfrBand& band, std::size_t firstSubreport)
{
    TfrGlobals& engine = band.Globals();
    TfrPage& page = *band.Page;
    band.FirstSubreportIndex = static_cast<std::int32_t>(firstSubreport);
    const std::int32_t ownBottom = static_cast<std::int32_t>(std::max<std::int64_t>(0, std::int64_t{page.CurY} + band.Height));
    const std::int32_t startPage = engine.PreparedPageNo;
    PrepareSubReports(band);
    RunSubReports(band);
    if (engine.PreparedPageNo == startPage && page.CurY < ownBottom)
        page.CurY = ownBottom;
    engine.ActivePage = &page;
    return true;
}

void PrepareSubReports(TfrBand& band)
{
    TfrGlobals& engine = band.Globals();
    TfrPage& bandPage = *band.Page;
    const std::vector<Subreport> subreports = SubreportsOf(band);
    band.SubreportDone.assign(subreports.size(), true);
    for (std::size_t i = 0; i < subreports.size(); ++i) {
        const Subreport& subreport = subreports[i];
        // A page still being replayed (by an outer subreport, or by another object of this band)
        // cannot be formed again meanwhile.
        if (subreport.page == nullptr || !subreport.build->BandLog.empty())
            continue;
        TfrPage& page = *subreport.page;
        TfrPageBuild& build = *subreport.build;
        // Its bands neither start pages of their own nor split, whatever order the pages were set
        // up in.
        for (int kind = 0; kind < kBandKindCount; ++kind) {
            for (TfrBand* own = build.Chain(static_cast<TfrBandKind>(kind)); own; own = own->NextBand) {
                own->FormNewPage = false;
                own->Breaked = false;
            }
        }
        build.OutputMode = omLog;
        engine.ActivePage = &page;
        build.BuildPreparedPages();
        page.CurY = static_cast<std::int32_t>(std::int64_t{subreport.view->Top} + band.Top);
        page.PageBottomY = bandPage.PageBottomY;
        page.ColumnShiftX = static_cast<std::int32_t>(std::int64_t{bandPage.ColumnShiftX} + subreport.view->Left);
        page.MarginMode = bandPage.MarginMode;
        page.Margins = bandPage.Margins;
        page.Columns = 1;
        build.ReplayPosition = 0;
        band.SubreportDone[i] = false;
    }
    engine.ActivePage = &bandPage;
    if (TfrPageBuild* own = BuildOf(engine, &bandPage))
        own->PendingSubreportBand = nullptr;
}

void RunSubReports(TfrBand& band)
{
    TfrGlobals& engine = band.Globals();
    TfrPage& bandPage = *band.Page;
    TfrPageBuild* bandBuild = BuildOf(engine, &bandPage);
    const std::vector<Subreport> subreports = SubreportsOf(band);
    band.SubreportDone.resize(subreports.size(), true);
    do {
        // After a page break every subreport still going goes on at the top of the new page.
        const bool freshPage = !band.Completed;
        if (freshPage) {
            for (std::size_t i = 0; i < subreports.size(); ++i) {
                if (!band.SubreportDone[i]) {
                    subreports[i].page->CurY = bandPage.CurY;
                    subreports[i].page->PageBottomY = bandPage.PageBottomY;
                }
            }
        }
        band.Completed = true;
        band.SubreportBottom = bandPage.CurY;
        for (std::size_t i = 0; i < subreports.size(); ++i) {
            if (band.SubreportDone[i])
                continue;
            if (ReplaySubreport(subreports[i], freshPage)) {
                band.SubreportDone[i] = true;
                band.SubreportBottom = std::max(band.SubreportBottom, subreports[i].page->CurY);
            } else {
                band.Completed = false;
            }
        }
        engine.ActivePage = &bandPage;
        if (!band.Completed) {
            if (bandPage.SubreportOnly && bandBuild) {
                // The outer subreport resumes this band on its next page.
                bandBuild->PendingSubreportBand = &band;
                return;
            }
            band.Host->AdvancePage();
        }
    } while (!band.Completed && !TopReportStopped(engine));
    for (const Subreport& subreport : subreports) {
        // A page left half replayed belongs to a subreport further out.
        if (subreport.build && static_cast<std::size_t>(subreport.build->ReplayPosition) >= subreport.build->BandLog.size())
            subreport.build->ClearBandLog();
    }
    bandPage.CurY = static_cast<std::int32_t>(
        std::int64_t{bandPage.CurY} +
        std::max<std::int64_t>(band.MeasuredHeight, std::int64_t{band.SubreportBottom} - bandPage.CurY));
    if (bandBuild)
        bandBuild->PendingSubreportBand = nullptr;
}
