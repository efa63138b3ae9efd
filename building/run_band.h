#pragma once
// TfrBand: a band of a design page while the page is built. It holds the objects that lie in it, its
// data source or group condition and the running values of the aggregates shown by its footers, and
// it puts itself onto the prepared page being filled: script, space check, stretching, splitting,
// band columns, child band, aggregates.
//
// The page that forms prepared pages owns every band and links them; a band only points at others.
#include "building/run_time_state.h"
#include "building/script/coded_script.h"
#include "building/script/parser.h"
#include "building/script/variables.h"
#include "platform/string_list.h"
#include "platform/variant.h"
#include "report/band_frame.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TfrBand;
class TfrBandView;
class TfrDataset;
class TfrGlobals;
class TInterpretator;
class TfrPage;
class TfrView;

// What a band needs of the page forming that it is output for. The run-time fields of the page
// (CurY, PageBottomY, ColumnShiftX, ColumnTopY, ColumnIndex, SubreportOnly, ...) are plain fields of
// TfrPage; the band chains and the moves to a new column or page live with the page forming.
class TfrBandHost {
public:
    virtual ~TfrBandHost() = default;

    // The first band of a kind's chain; never nullptr while the page is built (a kind that no band
    // object configured has its unconfigured band).
    virtual TfrBand* FirstBand(TfrBandKind kind) const = 0;
    // The band output last; nullptr at the start of a page's forming.
    virtual TfrBand* LastOutputBand() const = 0;
    virtual void SetLastOutputBand(TfrBand* band) = 0;
    // Continues in a fresh column (a fresh page after the last column) with the headers that go there;
    // band is the one that found no room.
    virtual void AdvanceColumn(TfrBand& band) = 0;
    // Closes the prepared page being filled and opens a new one.
    virtual void AdvancePage() = 0;
    // The subreports of the band from its object firstSubreport on (cross bands and subreports in
    // bands); true when they took over advancing the output position. Nothing by default.
    virtual bool RunSubReports(TfrBand& band, std::size_t firstSubreport)
    {
        (void)band;
        (void)firstSubreport;
        return false;
    }
};

// Postfix forms kept by their source text, found by a view of the text without copying it.
struct TfrTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using TfrPostfixByText = std::unordered_map<std::string, TfrPostfix, TfrTextHash, std::equal_to<>>;

class TfrBand final : public TfrBandFrame, public TfrAggregateBand {
public:
    // LineNo and LineThroughNo 1, visible, band column 1; its objects, memo, script and totals empty.
    TfrBand(TfrGlobals& engine, TfrBandKind kind, TfrPage& page, TfrBandHost& host);
    // Lets its datasets go (ReleaseDataSets).
    ~TfrBand() override;

    // Binds the band to the data source or group condition source names (the band object's
    // FormatText): a group header keeps the condition in postfix form; another band takes the
    // dataset DataSetByName finds or makes; in a simple report the first master-data band that names
    // none walks the report's dataset. Text holding ";" lists cross-data assignments for the page.
    void BindDataSource(const std::string& source) override;
    // Ends the pass of DataSet and CrossDataSet and frees those the band made.
    void ReleaseDataSets() override;
    // The band object's "Condition" while a report is built.
    void SetCondition(const std::string& condition) override;

    // The engine the band is built for.
    TfrGlobals& Globals() const { return engine_; }

    // Prints the band; true when it found no room at its position (and went on in a fresh column or
    // page), or when a subreport inside it is unfinished.
    bool Draw();
    // Puts the objects onto the prepared page being filled, then moves the output position down.
    void EmitObjects();
    // Writes every object of the band in order; true when the rest was handed to subreports.
    bool DrawObjects();
    // Puts one object onto the prepared page being filled; the first of two passes only runs its
    // script.
    void EmitObject(TfrView& view);
    // The height the band needs at this record (with the bands it is output with).
    std::int32_t NeededHeight();
    // The height stretched to the tallest stretchable object.
    std::int32_t CalcHeight();
    // True when height at y would cross the usable bottom (the column footer's room kept free); then,
    // unless noAdvance, output goes on in a fresh column or page.
    bool ColumnOverflow(std::int32_t y, std::int32_t height, bool noAdvance);
    // Prints a splittable band over as many pages as it takes.
    void DrawSplit();
    // Makes each stretched object reach down to the band's bottom when the band is height tall.
    void StretchObjects(std::int32_t height);
    void RestoreObjectHeights();
    // True when the band exists for output: configured by a band object, or the no-band band holding
    // at least one object.
    bool IsUsable() const;

    // Aggregates (band_aggregates.cpp). Keys are texts of fields each ending in the character 1.
    static std::string KeyField(const std::string& key, int n);
    void SetTotal(const std::string& key, const Variant& value) override;
    // The running value; for an AVG key the sum divided by TotalsCount; Null for an unknown key.
    Variant GetTotal(const std::string& key) override;
    // Adds the current record to the plain accumulators of the band's store; for a cross column
    // (once per cross row of a row band with cells) to the accumulators of the page's ColumnNo
    // instead, made from their templates when missing.
    void AccumulateTotals(bool crossColumn = false);
    // Group headers: keep the group values; other bands: restart their accumulators in TotalsBand.
    void ResetAggregates();
    // Runs each aggregate call found in the band's script, its objects' scripts and its texts'
    // brackets one time, which is how those calls set up their accumulators.
    void RegisterAggregates();

    // TfrAggregateBand.
    TfrBandKind Kind() const override { return BandKind; }
    std::string Name() const override { return BandName; }
    bool HoldsCrossCells() const override { return HasCrossCells; }
    // Footers: the data band whose store holds their aggregates; cross-data bands: the row band
    // they are drawn for.
    TfrBand* TotalsBand() const override { return totalsBand_; }
    // A store that is not a band of this engine clears it.
    void SetTotalsBand(TfrAggregateBand* band) override;
    // A frame that is not a band of this engine clears it.
    void SetChildFrame(TfrBandFrame* child) override;

    TfrPage* Page;
    TfrBandHost* Host;
    TfrBandView* View = nullptr; // the band object it was configured from; nullptr when unconfigured
    std::uint16_t Flags = 0;
    TfrBand* NextBand = nullptr;
    TfrBand* PrevBand = nullptr;
    TfrBand* InnerGroup = nullptr;
    TfrBand* OuterGroup = nullptr;
    TfrBand* FirstGroup = nullptr;
    TfrBand* LastGroup = nullptr;
    TfrBand* Child = nullptr;
    std::int32_t FirstSubreportIndex = 0;
    std::int32_t SubreportBottom = 0;
    bool Completed = false;
    std::vector<bool> SubreportDone;
    std::int32_t LineNo = 1;
    std::int32_t LineThroughNo = 1;
    Variant GroupValue;
    TfrBand* HeaderBand = nullptr;
    TfrBand* FooterBand = nullptr;
    TfrBand* DataBand = nullptr;
    TfrBand* LastInChain = nullptr;
    TfrVariables Totals;
    std::int64_t TotalsCount = 0;
    bool KeepAggregates = false;
    std::int32_t BandColumn = 1;
    std::int32_t BandColumnStart = 0;
    // Band columns: where the open row of records starts and the tallest record in it, so that the
    // next row goes below the tallest.
    std::int32_t BandRowTop = 0;
    std::int32_t BandRowHeight = 0;
    bool KeepScriptY = false;
    std::int32_t CrossRowCount = 0;
    bool ScriptDone = false;
    std::int32_t OutputHeight = 0;
    std::string BandName;
    bool PrintIfSubsetEmpty = false;
    bool FormNewPage = false;
    bool PrintChildIfInvisible = false;
    bool HasCrossCells = false;
    std::vector<TfrView*> Objects; // not owned; positions relative to the band
    StringList Memo;
    TfrCodedScript Script; // the band object's script, compiled
    bool DataSetIsVirtual = false;
    TfrDataset* CrossDataSet = nullptr;
    bool CrossDataSetIsVirtual = false;
    TfrPostfix ConditionPostfix; // group headers: the group condition
    std::int32_t PendingNewPages = 0;
    std::int32_t PendingNewColumns = 0;

private:
    TfrGlobals& engine_;
    TfrBand* totalsBand_ = nullptr;
    std::unique_ptr<TfrDataset> ownedDataSet_;
    std::unique_ptr<TfrDataset> ownedCrossDataSet_;
    // Per accumulator of Totals (by index): records added since its own reset, for AVG.
    std::vector<std::int64_t> averageCounts_;
    // The accumulators' expressions in postfix form, by their text (band_aggregates.cpp).
    TfrPostfixByText totalsPostfix_;
    bool drawing_ = false;

    void ClosePartlyFilledRow();
    void AdvanceBandColumn(std::int32_t outputTop);
    bool SpaceCheck();
    // Split output: one round over the objects still pending on the current page; true when some
    // object was written or moved on.
    bool SplitRound(std::int32_t room, std::int32_t& used, bool movedOn);
    void WritePendingAsTheyStand(std::int32_t& used);
    void ShiftObjectsBelow(const TfrView& object, std::int32_t by);
    void RunScript(const TfrCodedScript& script);
};

// The band the engine is outputting, or nullptr when that is none of the building engine's bands.
TfrBand* ActiveRunBand(TfrGlobals& engine);
// Script assignments to CURY move the active page's output position; after the band asked for a new
// page or column, the band keeps that position on the new one.
void ConnectBandHooks(TInterpretator& interpreter, TfrGlobals& engine);
// Tells every hook object that the engine's ActiveObject is being written.
void NotifyHookObjects(TfrGlobals& engine);
