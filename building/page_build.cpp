// Setting a design page up for a build: run-time bands made from its band objects, every other
// object handed to the band it lies in, headers, footers, groups and child bands linked, data
// sources bound, scripts compiled; the content edges and the column width; field references.
#include "building/page_build.h"

#include "building/band_aggregates.h"
#include "building/band_cross.h"
#include "building/data/data_helpers.h"
#include "building/data/dictionary.h"
#include "building/data/report_dataset.h"
#include "building/report_values.h"
#include "building/script/interpreter.h"
#include "platform/codepage.h"
#include "report/band_view.h"
#include "report/design_page.h"
#include "report/memo.h"
#include "report/report.h"
#include "report/subreport.h"
#include "report/user_dialogs.h"

#include <algorithm>
#include <stdexcept>

namespace {

// With no TopReport, or in a report without DoublePassReport, this and InSecondOfTwoPasses both
// return false, so a single-pass build takes neither shortcut and is set up and released in full.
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

// Compiles and runs the lines; compile errors are dropped, as the build goes on without them.
void CompileAndRun(TfrGlobals& engine, const StringList& lines)
{
    // An empty script leaves before ActiveObject is touched, so the engine's current object
    // survives the call.
    if (StringListText(lines).empty())
        return;
    engine.ActiveObject = nullptr;
    TfrCodedScript code;
    StringList errors;
    engine.SharedInterpreter->CompileScript(lines, code, errors);
    engine.SharedInterpreter->RunScript(code);
}

// An object's print script in compiled form; what the compiler cannot take is left out.
void CompileObjectScript(TfrGlobals& engine, TfrView& view)
{
    view.Script.clear();
    StringList errors;
    try {
        engine.SharedInterpreter->CompileScript(view.PrintScript, view.Script, errors);
    } catch (const TalwickError&) {
        view.Script.clear();
    }
}

TfrBandView* AsBandView(TfrView* view)
{
    // Null is accepted and passed through, so callers can hand over the result of a name lookup
    // unchecked.
    return view != nullptr && view->ObjectType == tcBandView ? dynamic_cast<TfrBandView*>(view) : nullptr;
}

bool IsSubreport(const TfrView& view)
{
    return view.ObjectType == tcSubReportView;
}

bool IsCrossKind(int kind)
{
    // Relies on the cross kinds standing next to each other in TfrBandKind, from bkCrossHeader to
    // bkCrossFooter.
    return kind >= bkCrossHeader && kind <= bkCrossFooter;
}

// The configured bands of a chain in chain order.
std::vector<TfrBand*> ConfiguredBands(TfrBand* head)
{
    std::vector<TfrBand*> bands;
    for (TfrBand* band = head; band != nullptr; band = band->NextBand) {
        // BeginBuild puts a placeholder band at the head of each chain, even for kinds the design
        // lacks. A null View marks such a placeholder, and it is left out here.
        if (band->View != nullptr)
            bands.push_back(band);
    }
    return bands;
}

} // namespace

TfrPageBuild::TfrPageBuild(TfrGlobals& engine, TfrBuildState& build, TfrPage& design)
    : Design(design), engine_(engine), build_(build)
{
}

// Also covers a page whose EndBuild returned early after the first of two passes: its bands and
// dialog form are still held then.
TfrPageBuild::~TfrPageBuild()
{
    ReleaseBands();
    if (DialogForm)
        EndDialogPage();
}

void TfrPageBuild::ReleaseBands()
{
    // Bands end their datasets' passes as they go, the cross datasets of this page included.
    BandChains.fill(nullptr);
    // These pointers are dropped before bands_ destroys the bands, so that nothing here refers to
    // a band already gone.
    lastOutputBand_ = nullptr;
    PendingSubreportBand = nullptr;
    queue_.clear();
    BandLog.clear();
    // Bands must go before crossDataSets_, because their CrossDataSet pointers may refer to
    // datasets kept there. Swapping the two lines would let a band being destroyed reach a dead
    // dataset.
    bands_.clear();
    crossDataSets_.clear();
}

// The top report takes precedence over the active one. With neither set this throws, so it may
// only be called while a report is being built; Terminated does its own null check and returns
// false instead.
TfrReport& TfrPageBuild::TopReport() const
{
    if (engine_.TopReport != nullptr)
        return *engine_.TopReport;
    if (engine_.ActiveReport != nullptr)
        return *engine_.ActiveReport;
    throw std::logic_error("No report is being built");
}

// ---- beginning and ending ----

void TfrPageBuild::BeginBuild()
{
    if (Design.PageKind == ptDialog) {
        // A dialog page has done its work in the first pass.
        if (InSecondOfTwoPasses(engine_))
            return;
        BeginDialogPage();
        // Set for dialogs too, since EndBuild does nothing for a page without this flag and the
        // dialog would stay open until the destructor.
        Design.BuildInitialised = true;
        return;
    }
    // The bands of the first pass are still in place because EndBuild kept them, so they are only
    // rewound. A page that was not initialised in the first pass falls through to the full setup
    // below.
    if (InSecondOfTwoPasses(engine_) && Design.BuildInitialised) {
        RestartSecondPass();
        return;
    }
    ReleaseBands();
    engine_.ActivePage = &Design;
    // Every kind gets an empty band first, so the setup steps can dereference any chain head
    // without a null check. Whether the design really has such a band is told by View.
    for (int kind = 0; kind < kBandKindCount; ++kind)
        BandChains[static_cast<std::size_t>(kind)] = &NewBand(static_cast<TfrBandKind>(kind));
    CreateRunBands();
    Design.RecordNo = 1;
    Design.ColumnNo = 1;
    Design.BuildInitialised = true;
}

void TfrPageBuild::RestartSecondPass()
{
    // The chain heads are enough to reach here: heads without a bound dataset, placeholders among
    // them, are skipped.
    for (TfrBand* head : BandChains) {
        if (head != nullptr && head->DataSet != nullptr)
            head->DataSet->First();
    }
    // The second pass counts its records from nothing: what the first pass accumulated is dropped.
    for (const std::unique_ptr<TfrBand>& band : bands_) {
        if (band->BandKind != bkGroupHeader)
            band->ResetAggregates();
    }
}

void TfrPageBuild::EndBuild()
{
    // After the first of two passes both the bands and BuildInitialised must stay, as BeginBuild
    // looks for them in the second. The second test makes a repeated call harmless to the state.
    if (InFirstOfTwoPasses(engine_) || !Design.BuildInitialised)
        return;
    if (Design.PageKind == ptDialog)
        EndDialogPage();
    else
        ReleaseBands();
    Design.BuildInitialised = false;
}

TfrBand& TfrPageBuild::NewBand(TfrBandKind kind)
{
    bands_.push_back(std::make_unique<TfrBand>(engine_, kind, Design, *this));
    return *bands_.back();
}

// ---- run-time bands ----

void TfrPageBuild::CreateRunBands()
{
    // The order of the steps matters. Marking resets ParentBand and compiles scripts, cross bands
    // claim their cells before ordinary bands take objects, and the linking steps need chains
    // already sorted and each band view's ParentBand already set.
    MarkObjectsForBuild();
    ConfigureCrossBands();
    for (int kind = 0; kind <= bkChild; ++kind) {
        if (!IsCrossKind(kind))
            ConfigureBands(static_cast<TfrBandKind>(kind));
    }
    // Whatever no band has claimed goes to the bkNone band. Its Top is 0, so these objects keep
    // their page coordinates as they are.
    TfrBand& noBand = *BandChains[bkNone];
    noBand.Top = 0;
    for (std::size_t i = 0; i < Design.Objects.size(); ++i) {
        if (!needsBand_[i])
            continue;
        TfrView& object = *Design.Objects[i];
        object.ParentBand = &noBand;
        noBand.Objects.push_back(&object);
    }
    needsBand_.clear();
    // Computed only now, when every object has reached its band and the Objects lists are
    // complete.
    for (const std::unique_ptr<TfrBand>& band : bands_)
        band->HasCrossCells = HoldsCrossCells(*band);
    LinkDataLevels();
    BindCrossDataSets();
    LinkChildBands();
    LinkGroups();
    SetColumnWidth();
}

void TfrPageBuild::MarkObjectsForBuild()
{
    needsBand_.assign(Design.Objects.size(), false);
    TfrPages* pages = engine_.ActiveReport != nullptr ? engine_.ActiveReport->DesignPages.get() : nullptr;
    for (std::size_t i = 0; i < Design.Objects.size(); ++i) {
        TfrView& object = *Design.Objects[i];
        object.PreparedMode = 1;
        if (auto* memo = dynamic_cast<TfrMemoView*>(&object); memo != nullptr && !memo->HighlightCondition.empty())
            memo->HighlightCondition = engine_.SharedParser->ToPostfix(memo->HighlightCondition).Bytes();
        if ((object.Flags & view_flag::kIsHookObject) != 0)
            build_.HookObjects.push_back(&object);
        needsBand_[i] = AsBandView(&object) == nullptr;
        object.ParentBand = nullptr;
        CompileObjectScript(engine_, object);
        if (auto* subreport = dynamic_cast<TfrSubReportView*>(&object); subreport != nullptr && pages != nullptr &&
                                                                        subreport->PageIndex >= 0 &&
                                                                        static_cast<std::size_t>(subreport->PageIndex) < pages->Count())
            pages->Page(static_cast<std::size_t>(subreport->PageIndex)).SubreportOnly = true;
    }
}

void TfrPageBuild::ConfigureBand(TfrBand& band, TfrBandView& view)
{
    band.Memo = view.Memo;
    band.Script = view.Script;
    band.View = &view;
    band.Flags = view.Flags;
    band.Visible = view.Visible != 0;
    band.BandName = view.Name;
    // The link back from design view to run-time band. LinkChildBands and LinkGroups find a view
    // by name and reach its band through this field.
    view.ParentBand = &band;
}

void TfrPageBuild::ConfigureCrossBands()
{
    bool found = false;
    for (const std::unique_ptr<TfrView>& object : Design.Objects) {
        TfrBandView* view = AsBandView(object.get());
        // For a band view, FrameTyp holds the band kind and FormatText names the data source.
        if (view == nullptr || !IsCrossKind(view->FrameTyp))
            continue;
        // Each cross kind has a single band, the placeholder. If the design holds several views of
        // one kind, the last in object order supplies View, Left and Width.
        TfrBand& band = *BandChains[view->FrameTyp];
        ConfigureBand(band, *view);
        band.Left = view->Left;
        band.Width = view->Width;
        band.BindDataSource(view->FormatText);
        found = true;
    }
    if (!found)
        return;
    // Objects within a cross band's span are its cells; they still go to the band they lie in too.
    for (int kind = bkCrossHeader; kind <= bkCrossFooter; ++kind) {
        TfrBand& band = *BandChains[static_cast<std::size_t>(kind)];
        if (band.View == nullptr)
            continue;
        for (std::size_t i = 0; i < Design.Objects.size(); ++i) {
            TfrView& object = *Design.Objects[i];
            // The object must fit the span completely, edges included. With Left 100 and Width
            // 200, an object at 120 of width 180 ends at 300 and is a cell, while width 181 is
            // not. The sums are 64-bit so that large coordinates cannot overflow.
            if (!needsBand_[i] || object.Left < band.Left ||
                std::int64_t{object.Left} + object.Width > std::int64_t{band.Left} + band.Width)
                continue;
            // Cells keep their position relative to the cross band: 120 in a band at 100 becomes
            // 20. needsBand_ stays set, so that AttachObjects still picks the cell up.
            object.Left -= band.Left;
            object.ParentBand = &band;
            band.Objects.push_back(&object);
        }
    }
}

void TfrPageBuild::ConfigureBands(TfrBandKind kind)
{
    std::vector<TfrBand*> configured;
    for (const std::unique_ptr<TfrView>& object : Design.Objects) {
        TfrBandView* view = AsBandView(object.get());
        if (view == nullptr || view->FrameTyp != kind)
            continue;
        // The first view of a kind fills the placeholder, and each further one gets a band of its
        // own.
        TfrBand& band = configured.empty() ? *BandChains[kind] : NewBand(kind);
        ConfigureBand(band, *view);
        band.Top = view->Top;
        band.Height = view->Height;
        band.BandColumn = 1;
        band.BindDataSource(view->FormatText);
        band.Stretched = (band.Flags & band_flag::kStretched) != 0;
        band.PrintIfSubsetEmpty = (band.Flags & band_flag::kPrintIfSubsetEmpty) != 0;
        band.PrintChildIfInvisible = (band.Flags & band_flag::kPrintChildIfInvisible) != 0;
        // On a page used as a subreport the design's new-page and break flags are ignored.
        if (Design.SubreportOnly) {
            band.FormNewPage = false;
            band.Breaked = false;
        } else {
            band.FormNewPage = (band.Flags & band_flag::kFormNewPage) != 0;
            band.Breaked = (band.Flags & band_flag::kBreaked) != 0;
        }
        // Needs the band's Top and Height set above. An object is taken once, so where bands
        // overlap the one configured first gets it.
        AttachObjects(band);
        configured.push_back(&band);
    }
    // The unconfigured placeholder stays as chain head, with a null View.
    if (configured.empty())
        return;
    // By design y, the way stored reports were always ordered: each place in turn takes the first of
    // the lowest remaining ones, swapped with what stood there.
    for (std::size_t i = 0; i < configured.size(); ++i) {
        // Not a stable sort, so equal tops can change places. Bands A, B, C with tops 30, 30, 10
        // become C, B, A, because A is swapped with C; std::stable_sort would give C, A, B and so
        // print stored reports differently.
        std::size_t lowest = i;
        for (std::size_t j = i + 1; j < configured.size(); ++j) {
            if (configured[j]->Top < configured[lowest]->Top)
                lowest = j;
        }
        std::swap(configured[i], configured[lowest]);
    }
    BandChains[kind] = configured.front();
    TfrBand* previous = nullptr;
    for (TfrBand* band : configured) {
        band->PrevBand = previous;
        band->NextBand = nullptr;
        if (previous != nullptr)
            previous->NextBand = band;
        previous = band;
    }
    // Set on the head only; reach the tail through the head of the chain.
    configured.front()->LastInChain = configured.back();
}

void TfrPageBuild::AttachObjects(TfrBand& band)
{
    const std::int64_t bottom = std::int64_t{band.Top} + band.Height;
    // Only the object's top edge counts, with both limits inclusive. For a band at 100 of height
    // 50, an object at 150 belongs to it and gets Top 50, while one at 151 does not; how far the
    // object extends downwards plays no part.
    auto lies = [&](const TfrView& object) { return band.Top <= object.Top && object.Top <= bottom; };
    auto attach = [&](TfrView& object, std::size_t index, bool becomeParent) {
        if (becomeParent)
            object.ParentBand = &band;
        object.Top -= band.Top;
        needsBand_[index] = false;
        band.Objects.push_back(&object);
    };
    const std::size_t count = Design.Objects.size();
    // Plain objects first, then cross cells (which keep their cross band), then subreports, so that a
    // band's subreports come after all its other objects.
    for (std::size_t i = 0; i < count; ++i) {
        TfrView& object = *Design.Objects[i];
        if (needsBand_[i] && object.ParentBand == nullptr && !IsSubreport(object) && lies(object))
            attach(object, i, true);
    }
    for (std::size_t i = 0; i < count; ++i) {
        TfrView& object = *Design.Objects[i];
        // Plain objects attached in the first loop have a parent by now, but their needsBand_ is
        // cleared, so this test finds only cross cells.
        if (needsBand_[i] && object.ParentBand != nullptr && lies(object))
            attach(object, i, false);
    }
    for (std::size_t i = 0; i < count; ++i) {
        TfrView& object = *Design.Objects[i];
        if (needsBand_[i] && object.ParentBand == nullptr && IsSubreport(object) && lies(object))
            attach(object, i, true);
    }
}

void TfrPageBuild::LinkDataLevels()
{
    for (const TfrDataLevelKinds& level : kDataLevels) {
        const std::vector<TfrBand*> data = ConfiguredBands(BandChains[level.Data]);
        for (TfrBand* header : ConfiguredBands(BandChains[level.Header])) {
            const std::int64_t headerBottom = std::int64_t{header->Top} + header->Height;
            // data is sorted by Top, so this is the nearest data band starting strictly below the
            // header. A header at 20 of height 20 matches a band at 41 but not at 40. If that band
            // already has a header, this one stays unlinked.
            auto below = std::find_if(data.begin(), data.end(), [&](const TfrBand* d) { return d->Top > headerBottom; });
            if (below != data.end() && (*below)->HeaderBand == nullptr) {
                (*below)->HeaderBand = header;
                header->DataBand = *below;
            }
        }
        for (TfrBand* footer : ConfiguredBands(BandChains[level.Footer])) {
            // The footer belongs to the last data band that ends at or above it. With data at 100
            // to 120 and 200 to 220, a footer at 150 stops at the second and takes the first. A
            // footer above the end of the first data band gets no owner, and an owner keeps the
            // first footer it was given.
            TfrBand* owner = data.empty() ? nullptr : data.back();
            for (std::size_t i = 0; i < data.size(); ++i) {
                if (std::int64_t{data[i]->Top} + data[i]->Height > footer->Top) {
                    owner = i > 0 ? data[i - 1] : nullptr;
                    break;
                }
            }
            if (owner != nullptr && owner->FooterBand == nullptr) {
                owner->FooterBand = footer;
                footer->DataBand = owner;
            }
        }
    }
    // The innermost (lowest) group header gets the first group footer.
    std::vector<TfrBand*> headers = ConfiguredBands(BandChains[bkGroupHeader]);
    const std::vector<TfrBand*> footers = ConfiguredBands(BandChains[bkGroupFooter]);
    std::reverse(headers.begin(), headers.end());
    // Headers at 10 and 30 with footers at 80 and 100 pair as 30 with 80 and 10 with 100, so
    // groups nest. Surplus headers or footers stay unpaired.
    for (std::size_t i = 0; i < headers.size() && i < footers.size(); ++i)
        headers[i]->FooterBand = footers[i];
}

void TfrPageBuild::BindCrossDataSets()
{
    TfrBand& crossData = *BandChains[bkCrossData];
    // The list form is recognised by its semicolon; FormatText without one holds no band
    // assignments.
    if (!BandIsUsable(&crossData) || crossData.View->FormatText.find(';') == std::string::npos)
        return;
    const std::string& list = crossData.View->FormatText;
    const QObject* owner = engine_.ActiveReport != nullptr ? engine_.ActiveReport->parent() : nullptr;
    std::size_t start = 0;
    while (start < list.size()) {
        // Entries have the form band=dataset; and each needs its closing semicolon. In
        // "Master1=Query1;" the equals sign is at 7 and the semicolon at 14, so the next entry
        // starts at 15. An entry lacking either sign ends the parsing.
        const std::size_t equals = list.find('=', start);
        const std::size_t end = equals == std::string::npos ? std::string::npos : list.find(';', equals);
        if (end == std::string::npos)
            break;
        const std::string bandName = list.substr(start, equals - start);
        const std::string dataSetName = list.substr(equals + 1, end - equals - 1);
        start = end + 1;
        for (const std::unique_ptr<TfrBand>& band : bands_) {
            if (band->View == nullptr || band->BandKind < bkMasterHeader || band->BandKind > bkChild ||
                !SameText1251(band->View->Name, bandName))
                continue;
            TfrDataset* dataSet = nullptr;
            bool isVirtual = false;
            DataSetByName(owner, dataSetName, dataSet, isVirtual);
            // A virtual dataset is kept in crossDataSets_ for as long as the bands live; one that
            // is not virtual is only pointed to.
            if (dataSet != nullptr && isVirtual)
                crossDataSets_.emplace_back(dataSet);
            band->CrossDataSet = dataSet;
            band->CrossDataSetIsVirtual = dataSet != nullptr && isVirtual;
        }
    }
}

void TfrPageBuild::LinkChildBands()
{
    for (const std::unique_ptr<TfrBand>& band : bands_) {
        if (band->View == nullptr || band->BandKind > bkChild || band->View->ChildBand.empty())
            continue;
        const TfrView* child = Design.FindObjectByName(band->View->ChildBand);
        // Naming a band view yields its run-time band. A name that is not found clears the child
        // link.
        band->SetChildFrame(child != nullptr ? child->ParentBand : nullptr);
    }
}

void TfrPageBuild::LinkGroups()
{
    TfrBand* master = BandChains[bkMasterData];
    if (!BandIsUsable(master))
        return;
    for (TfrBand* group : ConfiguredBands(BandChains[bkGroupHeader])) {
        // A group that names no master belongs to the first master data band.
        const std::string& name = group->View->Master.empty() ? master->View->Name : group->View->Master;
        TfrBandView* view = AsBandView(Design.FindObjectByName(name));
        auto* data = view != nullptr ? dynamic_cast<TfrBand*>(view->ParentBand) : nullptr;
        if (data == nullptr)
            continue;
        // Groups arrive from top to bottom, so the highest is the outermost. For groups at 10 and
        // 30, FirstGroup is the one at 10, its InnerGroup the one at 30, which also becomes
        // LastGroup.
        if (data->FirstGroup == nullptr) {
            data->FirstGroup = group;
        } else {
            data->LastGroup->InnerGroup = group;
            group->OuterGroup = data->LastGroup;
        }
        data->LastGroup = group;
    }
}

void TfrPageBuild::SetColumnWidth()
{
    // Guards the division below, and the corrected count is stored in the design page itself.
    if (Design.Columns <= 0)
        Design.Columns = 1;
    // The gaps lie only between columns. Edges 0 and 700 with three columns and a gap of 20 give
    // (700 - 40) / 3 = 220; any remainder is dropped.
    const std::int64_t width =
        std::int64_t{Design.ContentRight()} - Design.ContentLeft() - std::int64_t{Design.Columns - 1} * Design.ColumnGap;
    Design.ColumnWidth = static_cast<std::int32_t>(width / Design.Columns);
}

// ---- content edges ----

std::int32_t TfrPageBuild::ContentLeft() const { return Design.ContentLeft(); }

std::int32_t TfrPageBuild::ContentTop() const { return Design.ContentTop(); }

std::int32_t TfrPageBuild::ContentRight() const { return Design.ContentRight(); }

std::int32_t TfrPageBuild::ContentBottom() const
{
    std::int32_t bottom = Design.ContentBottom();
    const TfrBand* footer = BandChains[bkPageFooter];
    // The space for the page footer is reserved only in rmPrint mode: a bottom of 1000 with a
    // usable footer of height 50 becomes 950. After ReleaseBands the chain is null, which
    // BandIsUsable treats as no footer.
    if (engine_.RenderMode == rmPrint && BandIsUsable(footer))
        bottom -= footer->Height;
    return bottom;
}

bool TfrPageBuild::BandIsUsable(const TfrBand* band)
{
    return band != nullptr && band->IsUsable();
}

// ---- field references ----

void TfrPageBuild::BindFieldReferences()
{
    // The bindings made in the first pass are kept for the second.
    if (InSecondOfTwoPasses(engine_))
        return;
    engine_.ActivePage = &Design;
    TfrReport* report = engine_.ActiveReport;
    const QObject* owner = report != nullptr ? report->parent() : nullptr;
    for (const std::unique_ptr<TfrView>& object : Design.Objects) {
        object->DataFieldName.clear();
        std::string text = StringListText(object->Memo);
        const auto* memo = dynamic_cast<const TfrMemoView*>(object.get());
        const bool textOnly = memo != nullptr && (memo->Flags & memo_flag::kTextOnly) != 0;
        // Only text that opens with a bracket and has something after it can be a field reference;
        // memos flagged kTextOnly are taken literally.
        if (text.size() <= 2 || text.front() != '[' || textOnly)
            continue;
        // The last closing bracket ends the name and what follows it is dropped, so
        // "[Orders.Total]" gives Orders.Total. Two references, as in "[A] [B]", give the single
        // name "A] [B". Without a closing bracket everything after the first character is used.
        const std::size_t close = text.rfind(']');
        const std::string name = close == std::string::npos || close == 0 ? text.substr(1) : text.substr(1, close - 1);
        object->FieldDataSet = nullptr;
        engine_.ActiveBand = object->ParentBand;
        // The dictionary has precedence. A name it can resolve but has no cached field for leaves
        // DataFieldName empty and is not looked up in the datasets.
        if (report != nullptr && report->DataDictionary->CanResolve(name)) {
            TDataSet* dataSet = nullptr;
            std::string field;
            if (report->DataDictionary->CachedField(name, dataSet, field)) {
                object->FieldDataSet = dataSet;
                object->DataFieldName = field;
            }
            continue;
        }
        TDataSet* dataSet = DefaultDataSetOfBand(engine_);
        std::string field;
        ResolveDataField(owner, name, dataSet, field);
        // An empty field name means nothing was resolved, and the object stays unbound.
        if (!field.empty()) {
            object->FieldDataSet = dataSet;
            object->DataFieldName = field;
        }
    }
    engine_.ActiveBand = nullptr;
    RegisterPageAggregates(engine_, Design, *this);
}

TDataSet* DefaultDataSetOfBand(TfrGlobals& engine)
{
    TfrReport* report = engine.ActiveReport;
    TfrDataset* dataSet = report != nullptr ? report->Dataset() : nullptr;
    TfrBand* band = ActiveRunBand(engine);
    TfrPageBuild* page = ActivePageBuild(engine);
    if (band != nullptr && page != nullptr && page->Design.PageKind == ptReport) {
        auto dataSetOf = [&](TfrBandKind kind) { return page->Chain(kind) ? page->Chain(kind)->DataSet : nullptr; };
        switch (band->BandKind) {
        case bkReportTitle: case bkReportSummary: case bkPageHeader: case bkPageFooter: case bkMasterHeader:
        case bkMasterData: case bkMasterFooter: case bkGroupHeader: case bkGroupFooter:
            dataSet = dataSetOf(bkMasterData);
            break;
        case bkDetailData: case bkDetailFooter: dataSet = dataSetOf(bkDetailData); break;
        case bkSubdetailData: case bkSubdetailFooter: dataSet = dataSetOf(bkSubdetailData); break;
        case bkCrossData: case bkCrossFooter: dataSet = dataSetOf(bkCrossData); break;
        default: break;
        }
    }
    auto* database = dynamic_cast<TfrDBDataSet*>(dataSet);
    if (database == nullptr)
        return nullptr;
    // A report dataset linked to nothing resolves nothing.
    try {
        return &database->ResolveDataSet();
    } catch (const TalwickError&) {
        return nullptr;
    }
}

// ---- scripts ----

void TfrPageBuild::RunPageScript()
{
    // Exceptions from running the script pass to the caller here; RunActivateScript catches them
    // and reports them as expression errors.
    CompileAndRun(engine_, Design.PageScript);
}

void TfrPageBuild::RunActivateScript()
{
    try {
        RunPageScript();
    } catch (const TalwickError& error) {
        ReportExpressionError(engine_, error);
    }
}

// ---- the build state ----

TfrPageBuild& TfrBuildState::PageOf(TfrPage& design)
{
    std::unique_ptr<TfrPageBuild>& slot = pages_[&design];
    if (!slot)
        slot = std::make_unique<TfrPageBuild>(engine_, *this, design);
    return *slot;
}

TfrPageBuild* TfrBuildState::FindPage(const TfrPage* design) const
{
    auto found = pages_.find(design);
    return found == pages_.end() ? nullptr : found->second.get();
}

TfrPageBuild* ActivePageBuild(TfrGlobals& engine)
{
    if (engine.BuildState == nullptr || engine.ActivePage == nullptr)
        return nullptr;
    // May create the page's build if it has none yet, so null means only that BuildState or
    // ActivePage is unset.
    return &engine.BuildState->PageOf(*engine.ActivePage);
}
