#pragma once
// What the report values and functions read of the bands and pages being built, and the requests
// they make of them. The band engine implements it and sets it in the engine's RunTimeState for the
// time of a build; without one the counters read 0, the requests do nothing and aggregates give "0".
#include "platform/variant.h"
#include "report/band_frame.h"

#include <cstdint>
#include <string>

class TDataSet;
class TfrGlobals;

// The two cancel checks of a build. STOPREPORT and the end of a report's own script stop the report
// being built (the active report); the progress window's Cancel and a failed expression stop the
// whole job (the top report, which for a member of a composite report is the composite one).
bool TopReportStopped(const TfrGlobals& engine);
bool ActiveReportStopped(const TfrGlobals& engine);
// A band stops printing at either.
bool AnyReportStopped(const TfrGlobals& engine);

// A run-time band as the aggregate functions see it: its kind and name, the band whose store holds
// the running values it shows, and that store, keyed by the accumulator keys the functions build.
class TfrAggregateBand {
public:
    virtual ~TfrAggregateBand() = default;

    virtual TfrBandKind Kind() const = 0;
    virtual std::string Name() const = 0;
    // True when the band holds cells of a cross-tab.
    virtual bool HoldsCrossCells() const = 0;
    // The band whose store this band's aggregates read (TotalsBand); nullptr when none was registered.
    virtual TfrAggregateBand* TotalsBand() const = 0;
    virtual void SetTotalsBand(TfrAggregateBand* band) = 0;
    // SetTotal replaces an earlier value of the same key; GetTotal gives the running value (for AVG
    // the sum divided by the record count), Null for a key never set.
    virtual void SetTotal(const std::string& key, const Variant& value) = 0;
    virtual Variant GetTotal(const std::string& key) = 0;
};

class TfrRunTimeState {
public:
    virtual ~TfrRunTimeState() = default;

    // The counters of the band that counts for the active band (LINE#, LINETHROUGH#).
    virtual std::int32_t LineNo() = 0;
    virtual std::int32_t LineThroughNo() = 0;
    // Of the active page: COLUMN#, CURRENT#, CURY and the bottom of its output area.
    virtual std::int32_t ColumnNo() = 0;
    virtual std::int32_t RecordNo() = 0;
    virtual std::int32_t CurY() = 0;
    virtual std::int32_t PageBottomY() = 0;
    // The dataset that field names without a dataset part refer to; nullptr when there is none.
    virtual TDataSet* DefaultDataSet() = 0;

    // NEWPAGE and NEWCOLUMN: one more new page or column pending for the active band.
    virtual void RequestNewPage() = 0;
    virtual void RequestNewColumn() = 0;
    // SHOWBAND: outputs the band of that band view's name on the active page.
    virtual void OutputBandByName(const std::string& name) = 0;

    // The active band; nullptr when none.
    virtual TfrAggregateBand* ActiveBand() = 0;

    // The step in which a page registers its aggregates (RegisterPageAggregates): while Registering,
    // an aggregate function registers its accumulator on Band, the data band whose footers are being
    // registered (nothing when it is nullptr), and gives "0".
    struct AggregateSetup {
        bool Registering = false;
        TfrAggregateBand* Band = nullptr;
    };
    AggregateSetup Aggregates;
};

// True while the run-time state of a build is in the aggregate set-up step.
bool RegisteringAggregates(const TfrGlobals& engine);
