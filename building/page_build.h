#pragma once
// The building side of one design page while its report is built: the run-time bands made from its
// band objects (which it owns and links into chains by kind), the band log, and the operations that
// set the page up (page_build.cpp) and form prepared pages from it (page_forming.cpp). The page's
// plain run-time fields (CurY, PageBottomY, columns, counters) are fields of the design page itself;
// everything that knows bands lives here. A build finds the structure of a design page through the
// build state below, which lives only while a report is built.
#include "building/run_band.h"
#include "report/engine.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TDataSet;
class TfrDialogPageForm;
class TfrPage;
class TfrReport;
class TfrView;

enum TfrPageOutputMode : std::uint8_t { omDirect = 0, omLog = 1 };

// What a band-log entry asks for when it is replayed.
enum TfrBandLogAction : std::uint8_t { blOutputBand = 0, blFirstRecord = 1, blNextRecord = 2 };

struct TfrBandLogEntry {
    TfrBand* Band = nullptr; // not owned: a band of the page
    std::uint8_t Action = blOutputBand;
};

// The header, data and footer kinds of the data levels 1 (master), 2 (detail) and 3 (subdetail).
struct TfrDataLevelKinds {
    TfrBandKind Header, Data, Footer;
};
constexpr std::array<TfrDataLevelKinds, 3> kDataLevels = {{
    {bkMasterHeader, bkMasterData, bkMasterFooter},
    {bkDetailHeader, bkDetailData, bkDetailFooter},
    {bkSubdetailHeader, bkSubdetailData, bkSubdetailFooter},
}};

class TfrBuildState;

class TfrPageBuild final : public TfrBandHost {
public:
    TfrPageBuild(TfrGlobals& engine, TfrBuildState& build, TfrPage& design);
    ~TfrPageBuild() override;
    TfrPageBuild(const TfrPageBuild&) = delete;
    TfrPageBuild& operator=(const TfrPageBuild&) = delete;

    // The design page this structure belongs to.
    TfrPage& Design;

    // For each band kind the first band of its chain; all 23 exist between BeginBuild and EndBuild of
    // a report page (a kind no band object configured has its unconfigured band). Not owned here:
    // every band of the page is in the page's own list.
    std::array<TfrBand*, kBandKindCount> BandChains{};
    // Band actions recorded in log mode, and the next one to replay.
    std::vector<TfrBandLogEntry> BandLog;
    TfrPageOutputMode OutputMode = omDirect;
    std::int32_t ReplayPosition = 0;
    // A band of this page whose subreports have not finished (not owned).
    TfrBand* PendingSubreportBand = nullptr;
    // A dialog page's form from BeginBuild to EndBuild; the design page's DialogHost is its widget.
    std::unique_ptr<TfrDialogPageForm> DialogForm;

    TfrBand* Chain(TfrBandKind kind) const { return BandChains[kind]; }

    // TfrBandHost.
    TfrBand* FirstBand(TfrBandKind kind) const override { return BandChains[kind]; }
    TfrBand* LastOutputBand() const override { return lastOutputBand_; }
    void SetLastOutputBand(TfrBand* band) override { lastOutputBand_ = band; }
    // Moves on a column (a page once the columns are used up) and repeats band's headers there.
    void AdvanceColumn(TfrBand& band) override;
    // Ends the current prepared page (column footer, page footers) and starts the next one.
    void AdvancePage() override;
    // The band's subreports (band_subreports.h).
    bool RunSubReports(TfrBand& band, std::size_t firstSubreport) override;

    // Set-up (page_build.cpp).
    // Report page: the band chains (or, in the second pass of two, the datasets rewound and the
    // accumulators started again). Dialog page: its form, shown modally when it has something to show;
    // Cancel sets BuildCancelled.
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
    static bool BandIsUsable(const TfrBand* band);
    // Binds objects whose memo is one bracketed field reference to that field, then registers the
    // aggregates of the footers.
    void BindFieldReferences();
    // The page's script, and the dialog form's activation script (whose errors stop the report).
    void RunPageScript();
    void RunActivateScript();

    // Forming (page_forming.cpp).
    // Builds the design page's output; while logging it only notes what each data level's bands do.
    void BuildPreparedPages();
    void RunDataLevel(int level);
    // Draws the band, or records it in log mode; nothing for nullptr.
    void OutputBand(TfrBand* band);
    // SHOWBAND: draws the first band, by kind and chain order, whose band object has that name.
    void OutputBandByName(const std::string& name);
    // Gives each unfinished prepared page its page footer.
    void OutputPageFooters();
    void LogBandAction(TfrBand* band, std::uint8_t action);
    void ClearBandLog();
    // Plays the noted band actions back from ReplayPosition; true when one did not fit, and that one
    // comes first on the following page.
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
    void RestartSecondPass();
    void MarkObjectsForBuild();
    void ConfigureCrossBands();
    void ConfigureBands(TfrBandKind kind);
    void AttachObjects(TfrBand& band);
    void LinkDataLevels();
    void LinkGroups();
    void BindCrossDataSets();
    void LinkChildBands();
    void SetColumnWidth();
    TfrBand& NewBand(TfrBandKind kind);
    void ConfigureBand(TfrBand& band, TfrBandView& view);
    void ReleaseBands();

    bool PageIsEmpty();
    bool GroupChanged(TfrBand& group, TfrDataset& dataset);
    // A group of the data band changed after its dataset moved on: the footers up to that group, then
    // its headers again.
    void BreakGroups(TfrBand& dataBand, TfrDataset& dataset);
    TfrReport& TopReport() const;

    TfrGlobals& engine_;
    TfrBuildState& build_;
    // Row-count datasets made for cross rows; they outlive the bands that use them.
    std::vector<std::unique_ptr<TfrDataset>> crossDataSets_;
    std::vector<std::unique_ptr<TfrBand>> bands_;
    // Objects that have not found their band yet while CreateRunBands runs.
    std::vector<bool> needsBand_;
    TfrBand* lastOutputBand_ = nullptr;
    std::vector<TfrBand*> queue_;
    int maxLevel_ = 1;
};

// The pages of the report being built, each design page's structure made when first asked for. The
// passes driver sets one as the engine's BuildState for the time of a build.
class TfrBuildState {
public:
    explicit TfrBuildState(TfrGlobals& engine) : engine_(engine) {}

    // How a design page or the next member of a composite report goes on on the last prepared page:
    // whether it does, whether the next member does, and where the page before stopped.
    struct PageJoin {
        bool AppendToPrevious = false;
        bool NextReportAppends = false;
        std::int32_t LastCurY = 0;
        std::int32_t LastPageBottomY = 0;
        bool LastFooterPrinted = false;
    };
    PageJoin Join;
    // The objects of the pages being built that hear of every object written (not owned).
    std::vector<TfrView*> HookObjects;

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

// The structure of the engine's ActivePage, or nullptr outside a build or without an active page.
TfrPageBuild* ActivePageBuild(TfrGlobals& engine);
// DefaultDataSetOfBand: the database dataset names in objects of the engine's active band resolve
// against, or nullptr.
TDataSet* DefaultDataSetOfBand(TfrGlobals& engine);
