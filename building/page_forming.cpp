#include "building/page_build.h"

void TfrPageBuild::BuildPreparedPages() {}

void TfrPageBuild::RunDataLevel(int) {}

void TfrPageBuild::OutputBand(TfrBand*) {}

void TfrPageBuild::OutputBandByName(const std::string&) {}

void TfrPageBuild::AdvancePage() {}

void TfrPageBuild::AdvanceColumn(TfrBand&) {}

void TfrPageBuild::OutputPageFooters() {}

void TfrPageBuild::LogBandAction(TfrBand* band, std::uint8_t action) { BandLog.push_back({band, action}); }

void TfrPageBuild::ClearBandLog() { BandLog.clear(); }

bool TfrPageBuild::ReplayBandLog() { return false; }

void TfrPageBuild::ResetLineNo(TfrBand*, std::int32_t) {}

void TfrPageBuild::QueueBand(TfrBand* band)
{
    if (band != nullptr)
        queue_.push_back(band);
}

void TfrPageBuild::FlushQueue() { queue_.clear(); }

void TfrPageBuild::QueueGroupHeaders(TfrBand*) {}

void TfrPageBuild::OutputChainHead(TfrBandKind) {}

bool TfrPageBuild::IsPageEmpty() { return false; }

bool TfrPageBuild::GroupChanged(TfrBand&, bool) { return false; }

void TfrPageBuild::BreakGroups(TfrBand&) {}
