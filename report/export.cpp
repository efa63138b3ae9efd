#include "report/export.h"

#include "report/engine.h"
#include "report/export_registry.h"
#include "report/locale.h"
#include "report/memo.h"
#include "report/object_draw.h"
#include "report/object_stream.h"
#include "report/prepared_pages.h"
#include "report/report.h"
#include "report/viewer_services.h"

#include <QCoreApplication>
#include <algorithm>
#include <stdexcept>

namespace {

constexpr int kPreparingCaptionId = 55203;
constexpr int kFormingPageTextId = 55205;

} // namespace

TfrExportFilter::~TfrExportFilter()
{
    for (TfrExportFilters* registry : std::vector(registries_))
        registry->Unregister(this);
}

TfrExportFilters::~TfrExportFilters()
{
    for (std::size_t i = 0; i < count_; ++i)
        std::erase(entries_[i].FilterObject->registries_, this);
}

void TfrExportFilters::Register(TfrExportFilter* filter, std::string description, std::string mask)
{
    if (filter == nullptr)
        throw std::invalid_argument("An export filter must be given to register it");
    const auto end = entries_.begin() + static_cast<std::ptrdiff_t>(count_);
    if (std::any_of(entries_.begin(), end, [filter](const TfrExportFilterInfo& info) { return info.FilterObject == filter; }))
        return;
    if (count_ == kCapacity)
        throw std::length_error("No more than " + std::to_string(kCapacity) + " export filters can be registered");
    entries_[count_++] = TfrExportFilterInfo{filter, std::move(description), std::move(mask)};
    filter->registries_.push_back(this);
}

void TfrExportFilters::Unregister(const TfrExportFilter* filter)
{
    const auto end = entries_.begin() + static_cast<std::ptrdiff_t>(count_);
    for (auto entry = entries_.begin(); entry != end; ++entry) {
        if (entry->FilterObject == filter)
            std::erase(entry->FilterObject->registries_, this);
    }
    const auto kept = std::remove_if(entries_.begin(), end,
                                     [filter](const TfrExportFilterInfo& info) { return info.FilterObject == filter; });
    std::fill(kept, end, TfrExportFilterInfo{});
    count_ = static_cast<std::size_t>(kept - entries_.begin());
}

const TfrExportFilterInfo& TfrExportFilters::Entry(std::size_t index) const
{
    if (index >= count_)
        throw std::out_of_range("No export filter has the number " + std::to_string(index));
    // The reference points into the table itself, so a later Unregister can change the entry
    // behind it.
    return entries_[index];
}

void TfrReport::RunExport(TfrExportFilter& filter, const std::string& fileName)
{
    TfrGlobals& engine = Globals();
    engine.RenderMode = rmPrint;
    ExportFilter = &filter;
    filter.ExportFileName = fileName;
    TfrPreviewPane* pane = nullptr;
    if (preview_ && PreparedPages->Count() == 0) {
        pane = preview_;
        pane->ReturnPages();
    }
    // However the run ends, the pane shows the pages again and no export counts as running.
    struct Finish {
        TfrReport& report;
        TfrPreviewPane* pane;
        ~Finish()
        {
            if (pane && report.preview_ == pane)
                pane->AttachReport(&report);
            report.ExportFilter = nullptr;
        }
    } finish{*this, pane};

    bool continueExport = true;
    if (filter.BeforeExport)
        filter.BeforeExport(filter.ExportFileName, continueExport);
    if (!continueExport || filter.ExportSetup() != kExportSetupOk)
        return;
    // The filter writes into memory; the file takes the bytes only after the whole run, so a failed
    // run leaves no half-written file and keeps the one it would have replaced.
    MemoryStream output;
    filter.ExportStream = &output;
    try {
        TfrJobScope job(engine, *this);
        engine.TotalPageCount = PreparedPages->Count();
        filter.ExportBeginDoc();
        TfrViewerServices* viewer = engine.ViewerServices.get();
        if (ShowProgress && viewer) {
            std::string caption = ResourceText(kPreparingCaptionId);
            if (!Title.empty())
                caption += " - " + Title;
            ProgressPrefix = ResourceText(kFormingPageTextId);
            viewer->RunInProgressWindow(*this, caption, ProgressPrefix + "  1", [this] { ExportPages(); });
        } else {
            ExportPages();
        }
    } catch (...) {
        filter.ExportStream = nullptr;
        throw;
    }
    filter.ExportStream = nullptr;
    SaveFileAtomically(filter.ExportFileName, output.Data());
    if (filter.AfterExport)
        filter.AfterExport(filter.ExportFileName);
}

void TfrReport::ExportPages()
{
    QCoreApplication::processEvents();
    // Cancel in the progress window closes the window; the loop itself runs to the end.
    for (int i = 0; i < PreparedPages->Count(); ++i) {
        ExportFilter->ExportBeginPage();
        PreparedPages->ExportPage(i);
        // Pages are indexed from 0 but progress counts from 1.
        DoProgress(i + 1);
        QCoreApplication::processEvents();
        ExportFilter->ExportEndPage();
    }
    // Not reached when a page throws; RunExport then passes the exception on without saving.
    ExportFilter->ExportEndDoc();
}

void TfrReport::ExportObjectData(TfrView& view)
{
    if (ExportFilter)
        ExportFilter->ExportObjectData(view.Left, view.Top, view);
}

void TfrReport::ExportTextLine(const TRect& rect, int x, int y, const std::string& text, int frame, TfrView& view)
{
    if (ExportFilter)
        ExportFilter->ExportTextData(rect, x, y, text, frame, view);
}

void TfrEMFPages::ExportPage(int index)
{
    TfrPreparedPage& page = Items(index);
    if (page.ObjectStream)
        ReadEachPageObject(Globals(), *page.ObjectStream, [](std::unique_ptr<TfrView> view) { view->ExportObject(); });
}

void TfrView::ExportObject()
{
    if (TfrReport* report = Globals().ActiveReport)
        report->ExportObjectData(*this);
}

void TfrMemoView::ExportObject()
{
    TfrView::ExportObject();
    TfrReport* report = Globals().ActiveReport;
    if (!report)
        return;
    ExportTextLine = [report](const TfrExportedTextLine& line) {
        report->ExportTextLine(line.DrawRect, line.X, line.Y, line.Text, line.FrameTyp, *line.View);
    };
    struct ExportModeScope {
        TfrMemoView& view;
        ~ExportModeScope()
        {
            view.ExportMode = false;
            view.ExportTextLine = nullptr;
        }
    } scope{*this};
    ExportMode = true;
    MeasureBitmapCanvas canvas(Globals());
    Draw(canvas.Get());
}
