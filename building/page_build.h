#pragma once
// The run-time side of one design page while its report is built: the chains of run-time bands made
// from its band objects, where output stands on the prepared page being filled (current y, bottom,
// column), and the operations that set the page up (page_build.cpp) and form prepared pages from it
// (page_forming.cpp). The design page itself (report/) knows nothing of this; a build finds the
// structure of a design page through the build state below, which lives only while a report is built.
#include "building/run_time_state.h"
#include "report/engine.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TDataSet;
class TfrBand;
class TfrDialogPageForm;
class TfrPage;
class TfrReport;

enum TfrPageOutputMode : std::uint8_t { omDirect = 0, omLog = 1 };

// What a band-log entry asks for when it is replayed.
enum TfrBandLogAction : std::uint8_t { blOutputBand = 0, blFirstRecord = 1, blNextRecord = 2 };

struct TfrBandLogEntry {
    TfrBand* Band = nullptr; // not owned: a band of the page's chains
    std::uint8_t Action = blOutputBand;
};

// The data bands of the three data levels, their headers and footers, by level 1..3.
struct TfrDataLevelKinds {
    TfrBandKind Header, Data, Footer;
};
constexpr std::array<TfrDataLevelKinds, 3> kDataLevels = {{
    {bkMasterHeader, bkMasterData, bkMasterFooter},
    {bkDetailHeader, bkDetailData, bkDetailFooter},
    {bkSubdetailHeader, bkSubdetailData, bkSubdetailFooter},
}};

// Destroys a chain head and with it the rest of its chain.
struct TfrBandChainDeleter {
    void operator()(TfrBand* band) const;
};
using TfrBandChainHead = std::unique_ptr<TfrBand, TfrBandChainDeleter>;

class TfrPageBuild {
public:
    TfrPageBuild(TfrGlobals& engine, TfrPage& design);
    ~TfrPageBuild();
    TfrPageBuild(const TfrPageBuild&) = delete;
    TfrPageBuild& operator=(const TfrPageBuild&) = delete;

    TfrGlobals& Engine() const { return engine_; }
    // The design page this structure belongs to.
    TfrPage& Design;

    // For each band kind the first band of its chain; all 23 exist between BeginBuild and EndBuild of
    // a report page. A head owns the rest of its chain.
    std::array<TfrBandChainHead, kBandKindCount> BandChains;
    // A subreport object names this page: it is never formed on its own.
    bool SubreportOnly = false;
    bool BuildInitialised = false;
    // 0-based page column being filled, the y every column starts at (below the column header) and
    // the x the current column starts at; objects move by ColumnShiftX - ContentLeft.
    std::int32_t ColumnIndex = 0;
    std::int32_t ColumnTopY = 0;
    std::int32_t ColumnShiftX = 0;
    // Band actions recorded in log mode, and the next one to replay.
    std::vector<TfrBandLogEntry> BandLog;
    TfrPageOutputMode OutputMode = omDirect;
    std::int32_t ReplayPosition = 0;
    // A band of this page whose subreports have not finished (not owned).
    TfrBand* PendingSubreportBand = nullptr;
    // COLUMN# (the cross row being output) and CURRENT# (records output on the data levels).
    std::int32_t ColumnNo = 1;
    std::int32_t RecordNo = 1;
    // The band output last, for band columns (not owned).
    TfrBand* LastOutputBand = nullptr;
    // While set a new page outputs no column footer and a new column repeats no group headers.
    bool NoRepeatHeaders = false;
    // Output position and the lowest y bands may use on the current prepared page (report units).
    std::int32_t CurY = 0;
    std::int32_t PageBottomY = 0;
    // 1-based index among the design pages, set as the page is formed.
    std::int32_t PageNumber = 0;
    // A dialog page's form from BeginBuild to EndBuild; the design page's DialogHost is its widget.
    std::unique_ptr<TfrDialogPageForm> DialogForm;

    TfrBand* Chain(TfrBandKind kind) const { return BandChains[kind].get(); }

    // Set-up (page_build.cpp).
    // Report page: the band chains (or, in the second pass of two, the datasets rewound). Dialog page:
    // its form, shown modally when it has something to show; Cancel sets BuildCancelled.
    void BeginBuild();
    // Frees what BeginBuild made (nothing after the first of two passes, whose bands serve again).
    void EndBuild();
    void CreateRunBands();
    // The content edges of the design page; while printing, the bottom leaves room for a usable page
    // footer.
    std::int32_t ContentLeft() const;
    std::int32_t ContentTop() const;
    std::int32_t ContentRight() const;
    std::int32_t ContentBottom() const;
    // True for a band that was configured from a band object, or the no-band band holding objects.
    bool BandIsUsable(const TfrBand* band) const;
    // Binds objects whose memo is one bracketed field reference to that field, then registers the
    // aggregates of the footers.
    void BindFieldReferences();
    void RegisterAggregates();
    void RegisterFooterKinds(std::initializer_list<TfrBandKind> kinds);
    // The page's script, and the dialog form's activation script.
    void RunPageScript();
    void RunActivateScript();

    // Forming (page_forming.cpp).
    // Forms the page into prepared pages; in log mode only records the data levels' band actions.
    void BuildPreparedPages();
    void RunDataLevel(int level);
    // Draws the band, or records it in log mode; nothing for nullptr.
    void OutputBand(TfrBand* band);
    // SHOWBAND: draws the first band, by kind and chain order, whose band object has that name.
    void OutputBandByName(const std::string& name);
    // Ends the current prepared page (column footer, page footers) and starts the next one.
    void AdvancePage();
    // The next column, or the next page after the last one, with the headers repeated for band.
    void AdvanceColumn(TfrBand& band);
    // The page footer on every prepared page not yet finished.
    void OutputPageFooters();
    void LogBandAction(TfrBand* band, std::uint8_t action);
    void ClearBandLog();
    // Replays the log from ReplayPosition; true when a band did not fit (it is tried again first on
    // the next page).
    bool ReplayBandLog();
    // LINE# of the band := n, and its text objects show repeated values again.
    void ResetLineNo(TfrBand* band, std::int32_t n);
    // The queue of headers and data bands waiting for a record that is sure to be output.
    void QueueBand(TfrBand* band);
    void FlushQueue();
    void QueueGroupHeaders(TfrBand* group);

private:
    void BeginDialogPage();
    void EndDialogPage();
    // One output of a band kind's first band when it is usable (title, headers, footers).
    void OutputChainHead(TfrBandKind kind);
    bool IsPageEmpty();
    bool GroupChanged(TfrBand& group, bool atEnd);
    void BreakGroups(TfrBand& dataBand);

    TfrGlobals& engine_;
    std::vector<TfrBand*> queue_;
    bool groupBreak_ = false;
    int maxLevel_ = 1;
};

// The pages of the report being built, each design page's structure made when first asked for. The
// passes driver makes one for a build and sets it as the engine's BuildState until the build ends.
class TfrBuildState {
public:
    explicit TfrBuildState(TfrGlobals& engine) : engine_(engine) {}

    TfrPageBuild& PageOf(TfrPage& design);
    // nullptr when the page has no structure yet.
    TfrPageBuild* FindPage(const TfrPage* design) const;
    // Drops the page's structure (its template is about to be read back).
    void Forget(const TfrPage& design) { pages_.erase(&design); }
    void Clear() { pages_.clear(); }

private:
    TfrGlobals& engine_;
    std::unordered_map<const TfrPage*, std::unique_ptr<TfrPageBuild>> pages_;
};

// The structure of the design page in the engine's build state; raises std::logic_error outside a
// build.
TfrPageBuild& PageBuildOf(TfrGlobals& engine, TfrPage& design);
// The structure of the engine's ActivePage, or nullptr outside a build or without an active page.
TfrPageBuild* ActivePageBuild(TfrGlobals& engine);
// DefaultDataSetOfBand: the database dataset names in objects of the engine's ActiveBand resolve
// against, or nullptr.
TDataSet* DefaultDataSetOfBand(TfrGlobals& engine);
