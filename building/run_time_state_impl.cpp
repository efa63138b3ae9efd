#include "building/run_time_state_impl.h"

#include "building/page_build.h"
#include "building/run_band.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/report.h"

// Gives nullptr only when no band is active; LineNo and LineThroughNo turn that into 0.
TfrBand* TfrBuildRunTimeState::CounterBand() const
{
    TfrBand* band = ActiveRunBand(engine_);
    if (band == nullptr || band->DataSet != nullptr)
        return band;
    while (band->PrevBand != nullptr)
        band = band->PrevBand;
    return band;
}

std::int32_t TfrBuildRunTimeState::LineNo()
{
    const TfrBand* band = CounterBand();
    return band != nullptr ? band->LineNo : 0;
}

std::int32_t TfrBuildRunTimeState::LineThroughNo()
{
    const TfrBand* band = CounterBand();
    return band != nullptr ? band->LineThroughNo : 0;
}

std::int32_t TfrBuildRunTimeState::ColumnNo()
{
    return engine_.ActivePage != nullptr ? engine_.ActivePage->ColumnNo : 0;
}

std::int32_t TfrBuildRunTimeState::RecordNo()
{
    return engine_.ActivePage != nullptr ? engine_.ActivePage->RecordNo : 0;
}

std::int32_t TfrBuildRunTimeState::CurY()
{
    return engine_.ActivePage != nullptr ? engine_.ActivePage->CurY : 0;
}

std::int32_t TfrBuildRunTimeState::PageBottomY()
{
    return engine_.ActivePage != nullptr ? engine_.ActivePage->PageBottomY : 0;
}

TDataSet* TfrBuildRunTimeState::DefaultDataSet()
{
    return DefaultDataSetOfBand(engine_);
}

// Requests add up: two calls leave the count two higher.
void TfrBuildRunTimeState::RequestNewPage()
{
    if (TfrBand* band = ActiveRunBand(engine_))
        ++band->PendingNewPages;
}

void TfrBuildRunTimeState::RequestNewColumn()
{
    if (TfrBand* band = ActiveRunBand(engine_))
        ++band->PendingNewColumns;
}

void TfrBuildRunTimeState::OutputBandByName(const std::string& name)
{
    if (TfrPageBuild* page = ActivePageBuild(engine_))
        page->OutputBandByName(name);
}

TfrAggregateBand* TfrBuildRunTimeState::ActiveBand()
{
    return ActiveRunBand(engine_);
}

bool RegisteringAggregates(const TfrGlobals& engine)
{
    return engine.RunTimeState != nullptr && engine.RunTimeState->Aggregates.Registering;
}

bool TopReportStopped(const TfrGlobals& engine) { return engine.TopReport != nullptr && engine.TopReport->Terminated; }

bool ActiveReportStopped(const TfrGlobals& engine)
{
    return engine.ActiveReport != nullptr && engine.ActiveReport->Terminated;
}

bool AnyReportStopped(const TfrGlobals& engine) { return TopReportStopped(engine) || ActiveReportStopped(engine); }
