#include "building/build_passes.h"

#include "building/data/dictionary.h"
#include "building/data/report_dataset.h"
#include "building/report_values.h"
#include "platform/format.h"
#include "report/design_page.h"
#include "report/locale.h"
#include "report/message_box.h"
#include "report/report.h"
#include "report/viewer_services.h"

#include <QCoreApplication>
#include <QDateTime>
#include <exception>
#include <utility>

namespace {

constexpr int kPreparingCaptionId = 55203;
constexpr int kFirstPassPrefixId = 55204;
constexpr int kFormingPagePrefixId = 55205;
constexpr int kErrorCaptionId = 55206;

// A build rewrites the template as it goes (compiled scripts, objects moved into bands, dialog
// controls freed); a saved copy is read back so the user's template comes out unchanged.
class TemplateCopy {
public:
    // Holds no bytes until Save is called, so Restore and the destructor do nothing for a copy
    // that was not saved. BuildCompositePages relies on this when it has no dataset.
    explicit TemplateCopy(TfrReport& report) : report_(report) {}
    // Reads the template back unless that was done already, whatever way the build is left.
    ~TemplateCopy()
    {
        try {
            Restore();
        } catch (...) {
            // A copy that cannot be read back has shown its error; the build's own error goes on.
        }
    }
    TemplateCopy(const TemplateCopy&) = delete;
    TemplateCopy& operator=(const TemplateCopy&) = delete;

    // The template stream itself, even for a report that saves in the XML form.
    void Save()
    {
        auto bytes = std::make_unique<MemoryStream>();
        const bool xml = std::exchange(report_.SaveAsXml, false);
        try {
            report_.SaveToStream(*bytes);
        } catch (...) {
            report_.SaveAsXml = xml;
            throw;
        }
        report_.SaveAsXml = xml;
        // Stored only once the write has succeeded, so a half-written stream is never read back
        // over the template.
        bytes_ = std::move(bytes);
    }
    void Restore()
    {
        if (!bytes_)
            return;
        // Taken out of bytes_ before loading: if the load throws, the destructor finds nothing
        // left and does not try the same copy a second time.
        std::unique_ptr<MemoryStream> bytes = std::move(bytes_);
        bytes->Seek(0);
        report_.LoadFromStream(*bytes);
    }

private:
    TfrReport& report_;
    std::unique_ptr<MemoryStream> bytes_;
};

void StartClock(TfrGlobals& engine)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    TfrReportValueLookup& values = ReportValueLookup(engine);
    values.BuildStartDate = EncodeDate(date.year(), date.month(), date.day());
    values.BuildStartTime = EncodeTime(time.hour(), time.minute(), time.second(), time.msec());
}

bool UsesProgressWindow(const TfrGlobals& engine, const TfrReport& report)
{
    // A report with its own OnProgress handler gets no window, and without viewer services there
    // is nothing to show one.
    return !report.OnProgress && report.ShowProgress && engine.ViewerServices != nullptr;
}

bool IsSecondPass(const TfrGlobals& engine)
{
    // Asks the top report, not the one being formed: the passes of a composite belong to it, and
    // its members go through them together. FinalPass alone is not enough, since it is also set
    // during a single-pass build.
    const TfrReport* top = engine.TopReport;
    return top != nullptr && top->DoublePassReport && top->FinalPass;
}

// The first page of the report's template, or nullptr.
TfrPage* FirstDesignPage(TfrReport& report)
{
    return report.DesignPages->Count() > 0 ? &report.DesignPages->Page(0) : nullptr;
}

bool SamePaper(const TfrPage& page, std::int32_t paperSize, std::uint8_t orientation)
{
    return page.PaperSize == paperSize && page.Orientation == orientation;
}

} // namespace

// Makes the builder's state the engine's current one while it lives. BuildFromTemplate opens the
// outer scope and BuildPages another inside it. The inner one finds the state already installed,
// so it is not the owner and leaves everything in place when it ends; the page structures thus
// last from the first pass into the second.
struct TfrBuildEngine::EngineScope {
    explicit EngineScope(TfrBuildEngine& builder)
        : builder_(builder), previousState_(builder.engine_.BuildState),
          previousRunTime_(builder.engine_.RunTimeState), owner_(previousState_ != &builder.state_)
    {
        builder.engine_.BuildState = &builder.state_;
        builder.engine_.RunTimeState = &builder.runTimeState_;
    }
    // The pages' structures go with the outermost scope, before any template is read back.
    ~EngineScope()
    {
        if (!owner_)
            return;
        builder_.state_.Clear();
        builder_.engine_.BuildState = previousState_;
        builder_.engine_.RunTimeState = previousRunTime_;
    }
    EngineScope(const EngineScope&) = delete;
    EngineScope& operator=(const EngineScope&) = delete;

private:
    TfrBuildEngine& builder_;
    TfrBuildState* previousState_;
    TfrRunTimeState* previousRunTime_;
    bool owner_;
};

TfrBuildEngine::TfrBuildEngine(TfrGlobals& engine) : engine_(engine), state_(engine), runTimeState_(engine) {}

// The engine's pointers are dropped only where they refer to this builder's members; a state
// installed by another builder stays.
TfrBuildEngine::~TfrBuildEngine()
{
    if (engine_.BuildState == &state_)
        engine_.BuildState = nullptr;
    if (engine_.RunTimeState == &runTimeState_)
        engine_.RunTimeState = nullptr;
}

bool TfrBuildEngine::BuildFromTemplate(TfrReport& report)
{
    TfrGlobals& engine = engine_;
    report.SelectPrinterByName(report.StoredPrinterName);
    engine.RenderMode = rmPrint;
    StartClock(engine);
    engine.ActivePage = nullptr;
    engine.ActiveBand = nullptr;
    TfrJobScope job(engine, report);
    report.SavedDoublePass = report.DoublePassReport;
    ConnectReportValues(engine, report);

    // Whatever way the build is left, nothing is left pointing at the report, and a build that
    // raised leaves no half-formed pages. (Declared before the template copies: it goes after them.)
    struct EndOfBuild {
        TfrGlobals& engine;
        TfrBuildState& state;
        TfrReport& report;
        int exceptions = std::uncaught_exceptions();
        ~EndOfBuild()
        {
            if (std::uncaught_exceptions() > exceptions)
                report.PreparedPages->Clear();
            report.FinalPass = false;
            engine.SuppressDrawing = false;
            engine.ActiveBand = nullptr;
            engine.ActivePage = nullptr;
            engine.ActiveObject = nullptr;
            // The objects and pages they name are read back from the saved template.
            state.HookObjects.clear();
            report.CurrentDesignPage = nullptr;
            DisconnectReportValues(engine, report);
        }
    } endOfBuild{engine, state_, report};

    auto* composite = dynamic_cast<TfrCompositeReport*>(&report);
    std::vector<TfrReport*> members;
    if (composite != nullptr)
        members = composite->ReportList;
    else
        members.push_back(&report);
    for (TfrReport* member : members)
        member->DesignPages->ApplyBandAlignment();
    std::vector<std::unique_ptr<TemplateCopy>> templates;
    for (TfrReport* member : members) {
        templates.push_back(std::make_unique<TemplateCopy>(*member));
        templates.back()->Save();
        if (composite != nullptr && member->OnBeginDoc)
            member->OnBeginDoc();
    }

    auto scope = std::make_unique<EngineScope>(*this);

    if (report.OnBeginDoc)
        report.OnBeginDoc();
    bool result = StartBuildPasses(report);
    if (report.OnEndDoc)
        report.OnEndDoc();
    const bool failed = engine.LoadErrorFlag;
    const std::string errorText = engine.ErrorText;

    scope.reset();
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (composite != nullptr && members[i]->OnEndDoc)
            members[i]->OnEndDoc();
        templates[i]->Restore();
    }

    report.FinalPass = false;
    if (engine.BuildCancelled)
        result = false;
    if (failed) {
        ReportError(engine, errorText, ResourceText(kErrorCaptionId));
        report.PreparedPages->Clear();
    } else if (engine.BuildCancelled) {
        report.PreparedPages->Clear();
    }
    return result;
}

bool TfrBuildEngine::StartBuildPasses(TfrReport& report)
{
    TfrGlobals& engine = engine_;
    bool result = true;
    report.Terminated = false;
    state_.Join.AppendToPrevious = false;
    engine.SuppressDrawing = false;
    report.FinalPass = true;
    engine.PreparedPageNo = 0;
    report.PreparedPages->Clear();
    const std::string caption = ResourceText(kPreparingCaptionId);

    const bool window = UsesProgressWindow(engine, report);
    auto runInWindow = [&](int prefixId) {
        report.ProgressPrefix = ResourceText(prefixId);
        const std::string windowCaption = report.Title.empty() ? caption : report.Title + " - " + caption;
        engine.ViewerServices->RunInProgressWindow(report, windowCaption, report.ProgressPrefix,
                                                   [&] { RunBuildPass(report); });
        // The window's Cancel stops the report; the window itself always closes when the job ends.
        return !report.Terminated;
    };

    if (report.DoublePassReport) {
        engine.SuppressDrawing = true;
        report.FinalPass = false;
        if (window)
            result = runInWindow(kFirstPassPrefixId);
        else
            RunBuildPass(report);
        return result;
    }
    // TOTALPAGES counts only what a first pass counted.
    if (!report.SavedDoublePass)
        engine.TotalPageCount = 0;
    if (window && report.SavedDoublePass) {
        // The second pass, inside the first pass's window.
        report.ProgressPrefix = ResourceText(kFormingPagePrefixId);
        report.DoublePassReport = true;
        RunBuildPass(report);
    } else if (window) {
        result = runInWindow(kFormingPagePrefixId);
    } else {
        report.DoublePassReport = report.SavedDoublePass;
        RunBuildPass(report);
    }
    return result;
}

void TfrBuildEngine::RunBuildPass(TfrReport& report)
{
    report.BuildPages();
    if (report.FinalPass)
        return;
    // Taken before the second pass clears the prepared pages: a first pass that formed 12 pages
    // gives the second one a total of 12.
    engine_.TotalPageCount = report.PreparedPages->Count();
    // Without this the nested StartBuildPasses would take its first-pass branch again and never
    // reach the final pass.
    report.DoublePassReport = false;
    if (!report.Terminated)
        StartBuildPasses(report);
    else
        report.PreparedPages->Clear();
    report.DoublePassReport = true;
}

void TfrBuildEngine::BuildPages(TfrReport& report)
{
    // A pass started on its own (not through BuildFromTemplate) needs the build's state too.
    EngineScope scope(*this);
    if (auto* composite = dynamic_cast<TfrCompositeReport*>(&report))
        BuildCompositePages(*composite);
    else
        BuildReportPages(report);
}

void TfrBuildEngine::BuildReportPages(TfrReport& report)
{
    TfrGlobals& engine = engine_;
    QCoreApplication::processEvents();
    report.BuiltFromTemplate = true;
    engine.RenderMode = rmPrint;
    TfrJobScope::MakeActive(engine, report);
    report.DataDictionary->FlushCache();
    ConnectReportValues(engine, report);
    engine.LoadErrorFlag = false;

    TfrDataset* dataset = report.Dataset();
    const bool multi = dataset != nullptr && report.ReportType == rtMultiple;
    if (multi) {
        dataset->BeginPass();
        dataset->First();
    }
    TfrPages& pages = *report.DesignPages;
    const bool secondPass = IsSecondPass(engine);
    if (!secondPass) {
        state_.HookObjects.clear();
        for (std::size_t i = 0; i < pages.Count(); ++i)
            pages.Page(i).SubreportOnly = false;
        engine.BuildCancelled = false;
    }
    for (std::size_t i = 0; i < pages.Count() && !engine.BuildCancelled; ++i) {
        if (pages.Page(i).PageKind == ptDialog)
            state_.PageOf(pages.Page(i)).BeginBuild();
    }
    if (!engine.BuildCancelled) {
        if (!secondPass && report.BuildStartHook)
            report.BuildStartHook();
        for (std::size_t i = 0; i < pages.Count(); ++i) {
            if (pages.Page(i).PageKind == ptReport)
                state_.PageOf(pages.Page(i)).BeginBuild();
        }
        for (std::size_t i = 0; i < pages.Count(); ++i) {
            if (pages.Page(i).PageKind == ptReport)
                state_.PageOf(pages.Page(i)).BindFieldReferences();
        }
        FormReportPages(report, multi);
    }
    for (std::uint8_t kind : {ptReport, ptDialog}) {
        for (std::size_t i = 0; i < pages.Count(); ++i) {
            if (pages.Page(i).PageKind == kind)
                state_.PageOf(pages.Page(i)).EndBuild();
        }
    }
    if (multi)
        dataset->EndPass();
}

void TfrBuildEngine::FormReportPages(TfrReport& report, bool multi)
{
    TfrGlobals& engine = engine_;
    TfrReport& top = engine.TopReport != nullptr ? *engine.TopReport : report;
    TfrPages& pages = *report.DesignPages;
    TfrDataset* dataset = report.Dataset();
    do {
        report.DoProgress(engine.PreparedPageNo + 1);
        for (std::size_t i = 0; i < pages.Count(); ++i) {
            TfrPage& design = pages.Page(i);
            TfrPageBuild& page = state_.PageOf(design);
            report.CurrentDesignPage = &design;
            engine.ActivePage = &design;
            design.PageNumber = static_cast<std::int32_t>(i) + 1;
            if (design.Visible == 0)
                page.RunPageScript();
            if (design.SubreportOnly || design.PageKind == ptDialog || design.Visible == 0)
                continue;
            page.OutputMode = omDirect;
            page.BuildPreparedPages();
            state_.Join.AppendToPrevious = false;
            const bool last = i + 1 == pages.Count();
            const bool continued = last ? state_.Join.NextReportAppends && (!multi || dataset->Eof())
                                        : pages.Page(i + 1).PrintToPrevPage != 0;
            if (continued) {
                engine.PreparedPageNo -= 1;
                state_.Join.AppendToPrevious = true;
            } else {
                engine.PreparedPageNo = top.PreparedPages->Count();
                report.DoProgress(engine.PreparedPageNo);
            }
            if (top.Terminated)
                break;
        }
        report.DoProgress(engine.PreparedPageNo);
        if (multi)
            dataset->Next();
    } while (!top.Terminated && multi && !dataset->Eof());
}

void TfrBuildEngine::BuildCompositePages(TfrCompositeReport& report)
{
    TfrGlobals& engine = engine_;
    report.BuiltFromTemplate = true;
    engine.PreparedPageNo = 0;
    TfrDataset* dataset = report.Dataset();
    const bool multi = dataset != nullptr;
    if (multi) {
        dataset->BeginPass();
        dataset->First();
    }
    std::vector<TfrReport*>& members = report.ReportList;
    do {
        for (std::size_t i = 0; i < members.size(); ++i) {
            TfrReport& member = *members[i];
            TemplateCopy copy(member);
            // Each record builds from the unchanged template.
            if (multi)
                copy.Save();
            state_.Join.NextReportAppends = false;
            if (i + 1 < members.size()) {
                TfrReport& next = *members[i + 1];
                TfrPage* nextFirst = FirstDesignPage(next);
                if (nextFirst != nullptr && nextFirst->PrintToPrevPage != 0) {
                    state_.Join.NextReportAppends = true;
                    TfrEMFPages& prepared = *report.PreparedPages;
                    if (prepared.Count() > 0) {
                        const TfrPreparedPage& lastPage = prepared.Items(prepared.Count() - 1);
                        if (!SamePaper(*nextFirst, lastPage.PaperSize, lastPage.Orientation))
                            state_.Join.NextReportAppends = false;
                    } else if (member.DesignPages->Count() > 0) {
                        const TfrPage& lastDesign = member.DesignPages->Page(member.DesignPages->Count() - 1);
                        if (!SamePaper(*nextFirst, lastDesign.PaperSize, lastDesign.Orientation))
                            state_.Join.NextReportAppends = false;
                    }
                }
            }
            member.BuildPages();
            DisconnectReportValues(engine, member);
            // The member's pages are read back from its copy, so their structures go first.
            if (multi)
                for (std::size_t p = 0; p < member.DesignPages->Count(); ++p)
                    state_.Forget(member.DesignPages->Page(p));
            copy.Restore();
            state_.Join.AppendToPrevious = state_.Join.NextReportAppends;
            state_.Join.NextReportAppends = false;
            if (report.Terminated)
                break;
        }
        if (multi)
            dataset->Next();
    } while (!report.Terminated && multi && !dataset->Eof());
    if (multi)
        dataset->EndPass();
}

// The engine owns the builder, which keeps a reference back to it. A second call replaces the
// earlier builder.
void InstallReportBuilder(TfrGlobals& engine)
{
    engine.ReportBuilder = std::make_unique<TfrBuildEngine>(engine);
}
