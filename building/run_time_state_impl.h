#pragma once
// The counters and requests that report values and script procedures read and make of the bands and
// pages being built, answered from the building engine's run-time bands and the active design page.
#include "building/run_time_state.h"

class TfrBand;
class TfrGlobals;

class TfrBuildRunTimeState final : public TfrRunTimeState {
public:
    explicit TfrBuildRunTimeState(TfrGlobals& engine) : engine_(engine) {}

    // LINE# and LINETHROUGH# of the counter band: the active band when it has a dataset, otherwise
    // the first band of its chain, whose dataset the bands after it share.
    std::int32_t LineNo() override;
    std::int32_t LineThroughNo() override;
    std::int32_t ColumnNo() override;
    std::int32_t RecordNo() override;
    std::int32_t CurY() override;
    std::int32_t PageBottomY() override;
    TDataSet* DefaultDataSet() override;
    void RequestNewPage() override;
    void RequestNewColumn() override;
    void OutputBandByName(const std::string& name) override;
    TfrAggregateBand* ActiveBand() override;

private:
    TfrBand* CounterBand() const;

    TfrGlobals& engine_;
};
