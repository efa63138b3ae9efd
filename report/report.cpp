#include "report/report.h"

#include "building/data/dictionary.h"
#include "building/data/report_dataset.h"
#include "platform/codepage.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/locale.h"
#include "report/message_box.h"
#include "report/report_builder.h"
#include "report/viewer_services.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

constexpr int kUntitledTextId = 55209;
constexpr int kOfTextId = 55199;
constexpr int kPrinterSetupFailedTextId = 55210;
constexpr int kErrorCaptionId = 55206;
constexpr int kPreviewCaptionId = 55207;

} // namespace

TfrReport::TfrReport(QObject* owner) : TfrReport(RunningEngine(), owner) {}

TfrReport::TfrReport(TfrGlobals& engine, QObject* owner) : TfrReport(&engine, owner) {}

TfrReport::TfrReport(TfrGlobals* engine, QObject* owner)
    : QObject(owner), DesignPages(std::make_unique<TfrPages>(this)),
      PreparedPages(std::make_unique<TfrEMFPages>(this, engine)), DataDictionary(std::make_unique<TfrDataDictionary>()),
      engine_(engine)
{
    FileName = engine ? ResourceText(*engine, kUntitledTextId) : ResourceText(kUntitledTextId);
    ClearReportInfo();
}

TfrGlobals& TfrReport::Globals() const
{
    return EngineMadeUnder(engine_, "The report");
}

TfrReport::~TfrReport()
{
    if (engine_ != nullptr)
        TfrJobScope::Forget(*engine_, *this);
    DataDictionary.reset();
    // A pane that holds this report's pages lets go of them before they lose their report.
    if (preview_) {
        TfrPreviewPane* pane = std::exchange(preview_, nullptr);
        std::erase(pane->referringReports_, this);
        pane->ReportRemoved(this);
    }
    PreparedPages.reset();
    DesignPages.reset();
}

TfrPreviewPane::~TfrPreviewPane()
{
    // The list is emptied first and the loop runs over the taken copy, so nothing done in
    // Notification can disturb the iteration.
    for (TfrReport* report : std::exchange(referringReports_, {}))
        report->Notification(this, opRemove);
}

// Keeps both sides in step. The early return for the same pane also keeps the report from being
// listed twice.
void TfrReport::SetPreview(TfrPreviewPane* pane)
{
    if (preview_ == pane)
        return;
    if (preview_)
        std::erase(preview_->referringReports_, this);
    preview_ = pane;
    if (preview_)
        preview_->referringReports_.push_back(this);
}

void TfrReport::SetDataset(TfrDataset* dataset)
{
    // The handler below reads dataset_ when it runs, not when it was connected. If the old watch
    // stayed, the end of the former data set would clear the new one.
    disconnect(datasetWatch_);
    dataset_ = dataset;
    if (dataset_)
        datasetWatch_ = connect(dataset_, &QObject::destroyed, this, [this] { Notification(dataset_, opRemove); });
}

// Only addresses are compared; the component may already be partly destroyed and must not be used
// here.
void TfrReport::Notification(const void* component, TOperation operation)
{
    if (operation != opRemove || component == nullptr)
        return;
    if (component == static_cast<const void*>(dataset_))
        dataset_ = nullptr;
    if (component == static_cast<const void*>(preview_)) {
        // The pane is going: it has already taken this report off its list.
        preview_ = nullptr;
    }
}

bool TfrReport::BuildFromTemplate()
{
    TfrReportBuilder* builder = Globals().ReportBuilder.get();
    return builder && builder->BuildFromTemplate(*this);
}

void TfrReport::BuildPages()
{
    if (TfrReportBuilder* builder = Globals().ReportBuilder.get())
        builder->BuildPages(*this);
}

// The prepared pages and the report information are not touched.
void TfrReport::Clear()
{
    DesignPages->Clear();
    DataDictionary->Clear();
    DoublePassReport = false;
}

void TfrReport::OpenPreparedFile(const std::string& fileName)
{
    // The file is released whether or not it could be read.
    FileStream file(fileName, FileStream::Mode::Read);
    // A read error leaves by exception here, so BuiltFromTemplate changes only after a successful
    // load.
    PreparedPages->LoadFromStream(&file);
    BuiltFromTemplate = false;
}

void TfrReport::WritePreparedFile(const std::string& fileName)
{
    // Written straight into the new file: no second copy of the pages is held while saving.
    SaveFileAtomically(fileName, [this](Stream& file) { PreparedPages->SaveToStream(&file); });
}

void TfrReport::SelectPrinterByName(const std::string& name)
{
    TfrPrinter& printer = *Globals().ReportPrinter;
    if (!KeepDefaultPrinter) {
        for (std::size_t i = 0; i < printer.Printers.size(); ++i) {
            if (SameText1251(printer.Printers[i], name)) {
                printer.SelectPrinter(static_cast<std::int32_t>(i));
                break;
            }
        }
    }
    StoredPrinterName = name;
}

std::unique_ptr<TfrEMFPages> TfrReport::TakePreparedPages()
{
    auto pages = std::move(PreparedPages);
    PreparedPages = std::make_unique<TfrEMFPages>(this, engine_);
    return pages;
}

void TfrReport::SetPreparedPages(std::unique_ptr<TfrEMFPages> pages)
{
    PreparedPages = pages ? std::move(pages) : std::make_unique<TfrEMFPages>(this, engine_);
    PreparedPages->Parent = this;
}

void TfrReport::DoProgress(int n)
{
    if (OnProgress) {
        OnProgress(n);
        return;
    }
    if (!ShowProgress)
        return;
    TfrGlobals& engine = Globals();
    std::string text = ProgressPrefix + "  " + std::to_string(n);
    const bool totalKnown =
        (engine.TopReport && engine.TopReport->DoublePassReport && engine.TopReport->FinalPass) || ExportFilter != nullptr;
    if (totalKnown)
        text += " " + ResourceText(kOfTextId) + " " + std::to_string(engine.TotalPageCount);
    ProgressText = text;
    if (OnProgressText)
        OnProgressText(text);
    QCoreApplication::processEvents();
}

bool TfrReport::SwitchPrinter(int oldIndex, int newIndex)
{
    TfrPrinter& printer = *Globals().ReportPrinter;
    auto select = [&](int index) {
        printer.SelectPrinter(index);
        StoredPrinterName = printer.Printers[static_cast<std::size_t>(printer.PrinterIndex)];
        // No page's paper counts as applied already.
        printer.PaperSize = -1;
        for (std::size_t i = 0; i < DesignPages->Count(); ++i) {
            TfrPage& page = DesignPages->Page(i);
            page.SelectPaper(page.PaperSize, page.PaperWidth, page.PaperHeight, page.PaperBin, page.Orientation);
        }
    };
    try {
        select(newIndex);
        return true;
    } catch (const TalwickError&) {
        ReportError(Globals(), ResourceText(kPrinterSetupFailedTextId), ResourceText(kErrorCaptionId));
        select(oldIndex);
        return false;
    }
}

TfrView* TfrReport::FindObjectByName(const std::string& name) const
{
    return DesignPages->FindObjectByName(name);
}

void TfrReport::OpenPreview()
{
    TfrGlobals& engine = Globals();
    TfrJobScope job(engine, *this);
    engine.RenderMode = rmPrint;
    engine.ActiveBand = nullptr;
    if (PreparedPages->Count() == 0)
        return;
    std::string caption = ResourceText(kPreviewCaptionId);
    if (!Title.empty())
        caption += " - " + Title;
    if (preview_) {
        preview_->AttachReport(this);
        return;
    }
    if (engine.ViewerServices)
        engine.ViewerServices->ShowPreviewWindow(*this, caption);
    QCoreApplication::processEvents();
}
