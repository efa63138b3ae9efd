#include "building/page_build.h"

#include "building/report_values.h"
#include "building/script/interpreter.h"
#include "report/design_page.h"
#include "report/report.h"
#include "report/user_dialogs.h"

#include <stdexcept>

namespace {

// Compiles and runs the lines; compile errors are dropped, as the build goes on without them.
void CompileAndRun(TfrGlobals& engine, const StringList& lines)
{
    if (StringListText(lines).empty())
        return;
    engine.ActiveObject = nullptr;
    TfrCodedScript code;
    StringList errors;
    engine.SharedInterpreter->CompileScript(lines, code, errors);
    engine.SharedInterpreter->RunScript(code);
}

} // namespace

// The band engine's bands arrive with its own header; until then no page makes any.
void TfrBandChainDeleter::operator()(TfrBand*) const {}

TfrPageBuild::TfrPageBuild(TfrGlobals& engine, TfrPage& design) : Design(design), engine_(engine) {}

TfrPageBuild::~TfrPageBuild() = default;

namespace {

bool InFirstOfTwoPasses(const TfrGlobals& engine)
{
    const TfrReport* top = engine.TopReport;
    return top != nullptr && top->DoublePassReport && !top->FinalPass;
}

bool InSecondOfTwoPasses(const TfrGlobals& engine)
{
    const TfrReport* top = engine.TopReport;
    return top != nullptr && top->DoublePassReport && top->FinalPass;
}

} // namespace

void TfrPageBuild::BeginBuild()
{
    if (Design.PageKind == ptDialog) {
        // A dialog page has done its work in the first pass.
        if (InSecondOfTwoPasses(engine_))
            return;
        BeginDialogPage();
    } else {
        RecordNo = 1;
        ColumnNo = 1;
    }
    BuildInitialised = true;
}

void TfrPageBuild::EndBuild()
{
    if (InFirstOfTwoPasses(engine_) || !BuildInitialised)
        return;
    if (Design.PageKind == ptDialog)
        EndDialogPage();
    BuildInitialised = false;
}

void TfrPageBuild::CreateRunBands() {}

std::int32_t TfrPageBuild::ContentLeft() const { return Design.ContentLeft(); }

std::int32_t TfrPageBuild::ContentTop() const { return Design.ContentTop(); }

std::int32_t TfrPageBuild::ContentRight() const { return Design.ContentRight(); }

std::int32_t TfrPageBuild::ContentBottom() const { return Design.ContentBottom(); }

bool TfrPageBuild::BandIsUsable(const TfrBand*) const { return false; }

void TfrPageBuild::BindFieldReferences() {}

void TfrPageBuild::RegisterAggregates() {}

void TfrPageBuild::RegisterFooterKinds(std::initializer_list<TfrBandKind>) {}

void TfrPageBuild::RunPageScript()
{
    CompileAndRun(engine_, Design.PageScript);
}

void TfrPageBuild::RunActivateScript()
{
    try {
        RunPageScript();
    } catch (const std::exception& error) {
        ReportExpressionError(engine_, error);
    }
}

TfrPageBuild& TfrBuildState::PageOf(TfrPage& design)
{
    std::unique_ptr<TfrPageBuild>& slot = pages_[&design];
    if (!slot)
        slot = std::make_unique<TfrPageBuild>(engine_, design);
    return *slot;
}

TfrPageBuild* TfrBuildState::FindPage(const TfrPage* design) const
{
    auto found = pages_.find(design);
    return found == pages_.end() ? nullptr : found->second.get();
}

TfrPageBuild& PageBuildOf(TfrGlobals& engine, TfrPage& design)
{
    if (engine.BuildState == nullptr)
        throw std::logic_error("No report is being built");
    return engine.BuildState->PageOf(design);
}

TfrPageBuild* ActivePageBuild(TfrGlobals& engine)
{
    if (engine.BuildState == nullptr || engine.ActivePage == nullptr)
        return nullptr;
    return &engine.BuildState->PageOf(*engine.ActivePage);
}

TDataSet* DefaultDataSetOfBand(TfrGlobals&) { return nullptr; }
