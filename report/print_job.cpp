#include "report/print_job.h"

#include "platform/canvas.h"
#include "platform/codepage.h"
#include "platform/rounding.h"
#include "report/engine.h"
#include "report/locale.h"
#include "report/object_draw.h"
#include "report/page_list.h"
#include "report/viewer_services.h"

#include <QCoreApplication>
#include <QPainter>
#include <algorithm>
#include <exception>
#include <utility>

namespace {

constexpr int kPreparingCaptionId = 55203;
constexpr int kPrintingPageTextId = 55208;
constexpr int kUntitledTextId = 55209;

// The selection, or an error that says why nothing would be printed.
PageSelection SelectPages(const std::string& pageList, TfrPageParity pageSet, std::int32_t pageCount)
{
    PageSelection selection = ParsePageList(pageList, pageCount);
    // List and page set are tested together, since each may be fine alone: a list naming just page
    // 3 selects nothing when the set admits even pages only.
    if (!SelectsAPage(selection, pageSet, pageCount)) {
        if (selection.All())
            throw PrintJobError("There is no page to print");
        throw PrintJobError("The page list \"" + pageList + "\" selects no page to print");
    }
    return selection;
}

std::int32_t MarginInPixels(std::int32_t margin, std::int32_t devicePixels, std::int32_t reportUnits)
{
    if (reportUnits == 0)
        return 0;
    // The product is formed in 64 bits before the division: a margin of 50 on 4800 pixels and 800
    // units gives 240000 / 800 = 300 pixels.
    return RoundHalfEven32(static_cast<double>(std::int64_t{margin} * devicePixels) / reportUnits);
}

class PrintJob {
public:
    PrintJob(TfrReport& report, TfrPrinter& printer, PrinterSystem& device, PageSelection selection, int copies,
             bool collate, TfrPageParity pageSet)
        : report_(report), pages_(*report.PreparedPages), printer_(printer), device_(device),
          selection_(std::move(selection)), copies_(copies), collate_(collate), pageSet_(pageSet)
    {
    }

    void Run()
    {
        try {
            for (int i = 0; i < pages_.Count(); ++i) {
                if (!selection_.Contains(std::int64_t{i} + 1))
                    continue;
                for (int copy = 0; copy < (collate_ ? 1 : copies_); ++copy) {
                    PrintOnePage(i);
                    if (report_.Terminated) {
                        if (device_.Printing())
                            device_.Abort();
                        return;
                    }
                }
            }
            if (device_.Printing())
                device_.EndDocument();
        } catch (...) {
            // Whatever was sent of this document is discarded, and the printer is free again.
            if (device_.Printing()) {
                try {
                    device_.Abort();
                } catch (const PrinterError&) {
                    // The job's own error is the one to report.
                }
            }
            throw;
        }
    }

private:
    void PrintOnePage(int i)
    {
        if (!PageSetAdmits(pageSet_, std::int64_t{i} + 1))
            return;
        TfrPreparedPage& page = pages_.Items(i);
        // A document is begun only for a page it prints, so no job starts with a blank sheet.
        if (!device_.Printing()) {
            BeginDocument(page);
        } else if (!printer_.SamePaperSettings(page.PaperSize, page.PaperWidth, page.PaperHeight, page.PaperBin,
                                               page.Orientation)) {
            // The open document has to end first, because ApplyPaperSettings returns without
            // effect while the device is printing.
            device_.EndDocument();
            BeginDocument(page);
        } else {
            device_.NewPage();
        }
        // Measured again for the printer now in use, as PrintedPageRect works from the geometry
        // stored in the page.
        printer_.GetGeometry(page.Geometry);
        QPainter* painter = device_.Painter();
        if (!painter)
            throw PrinterError("The printer gives no page to draw on");
        PainterCanvas canvas(*painter, CanvasKind::Printer);
        // Draw frees the built objects of a page that is not shown, so the mark is set for the
        // drawing and taken off by ReleasePage, also after an error.
        page.Shown = 1;
        try {
            pages_.Draw(i, canvas, PrintedPageRect(page));
        } catch (...) {
            ReleasePage(i, canvas);
            throw;
        }
        ReleasePage(i, canvas);
        report_.DoProgress(i + 1);
        QCoreApplication::processEvents();
    }

    void BeginDocument(const TfrPreparedPage& page)
    {
        printer_.ApplyPaperSettings(page.PaperSize, page.PaperWidth, page.PaperHeight, page.PaperBin, page.Orientation,
                                    true);
        // Writing paper settings resets the driver's copy count, so every document asks for it again.
        device_.Copies = collate_ ? copies_ : 1;
        device_.BeginDocument();
    }

    // Drawing a page that is not shown frees its built objects.
    void ReleasePage(int i, Canvas& canvas)
    {
        pages_.Items(i).Shown = 0;
        pages_.Draw(i, canvas, TRect{});
    }

    TfrReport& report_;
    TfrEMFPages& pages_;
    TfrPrinter& printer_;
    PrinterSystem& device_;
    const PageSelection selection_;
    const int copies_;
    const bool collate_;
    const TfrPageParity pageSet_;
};

// The job keeps an error for the caller, so that it is shown once the progress window has gone.
void RunPrintJob(TfrReport& report, std::exception_ptr& failure)
{
    try {
        PrintJobLoop(report, report.PrintPageList, report.PrintCopies, report.PrintCollate, report.PrintPageSet);
    } catch (...) {
        failure = std::current_exception();
    }
}

void RunInProgressWindow(TfrReport& report, TfrViewerServices& viewer)
{
    std::string caption = ResourceText(kPreparingCaptionId);
    if (!report.Title.empty())
        caption += " - " + report.Title;
    const std::string prefix = ResourceText(kPrintingPageTextId);
    report.ProgressPrefix = prefix;
    std::exception_ptr failure;
    // The job writes to failure through the captured reference, so the window must run it to its
    // end before returning; failure is looked at right after.
    viewer.RunInProgressWindow(report, caption, prefix, [&report, &failure] { RunPrintJob(report, failure); });
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

TRect PrintedPageRect(const TfrPreparedPage& page)
{
    const TfrPrinterGeometry& g = page.Geometry;
    // The origin is the printable area's corner, so the sheet begins at negative coordinates: an
    // offset of 100 on a sheet 5000 pixels wide gives -100 to 4900.
    if (page.MarginMode != 0)
        return {-g.DevOffsetX, -g.DevOffsetY, g.DevPaperW - g.DevOffsetX, g.DevPaperH - g.DevOffsetY};
    // Right and bottom margins are taken off the far edge: 300 pixels on each side of 4800 give
    // 300 to 4500. The subtraction runs in 64 bits and is clamped, so extreme margins cannot wrap.
    return {MarginInPixels(page.Margins.Left, g.DevPrintW, g.PrintW),
            MarginInPixels(page.Margins.Top, g.DevPrintH, g.PrintH),
            ClampToInt(std::int64_t{g.DevPrintW} - MarginInPixels(page.Margins.Right, g.DevPrintW, g.PrintW)),
            ClampToInt(std::int64_t{g.DevPrintH} - MarginInPixels(page.Margins.Bottom, g.DevPrintH, g.PrintH))};
}

void PrintJobLoop(TfrReport& report, const std::string& pageList, int copies, bool collate, TfrPageParity pageSet)
{
    TfrPrinter& printer = *report.Globals().ReportPrinter;
    // The print dialog may have chosen another printer of the platform's.
    printer.AttachPrinter(printer.Platform());
    PageSelection selection = SelectPages(pageList, pageSet, report.PreparedPages->Count());
    PrinterSystem* device = printer.PlatformPrinter;
    if (!device || printer.IsVirtualPrinter())
        throw PrinterError("No printer is installed to print on");
    device->Title = report.Title.empty() ? ResourceText(kUntitledTextId) : report.Title;
    if (report.OnPrintReport)
        report.OnPrintReport();
    PrintJob(report, printer, *device, std::move(selection), std::max(copies, 1), collate, pageSet).Run();
}

void StartPrinting(TfrReport& report, const std::string& pageList, int copies, bool collate, TfrPageParity pageSet)
{
    TfrGlobals& engine = report.Globals();
    TfrJobScope job(engine, report);
    report.Terminated = false;
    report.PrintPageList = pageList;
    report.PrintCopies = copies;
    report.PrintCollate = collate;
    report.PrintPageSet = pageSet;

    // A connected pane holds the pages; it gets them back whatever becomes of the job.
    TfrPreviewPane* pane = nullptr;
    if (report.Preview() && report.PreparedPages->Count() == 0) {
        pane = report.Preview();
        pane->ReturnPages();
    }
    struct Reconnect {
        TfrPreviewPane* pane;
        TfrReport& report;
        ~Reconnect()
        {
            if (pane)
                pane->AttachReport(&report);
        }
    } reconnect{pane, report};

    // A bad page list is said before any window shows.
    SelectPages(pageList, pageSet, report.PreparedPages->Count());
    if (!report.OnProgress && report.ShowProgress && engine.ViewerServices) {
        RunInProgressWindow(report, *engine.ViewerServices);
        return;
    }
    auto mouseOver = std::exchange(report.OnMouseOverObject, nullptr);
    std::exception_ptr failure;
    RunPrintJob(report, failure);
    report.OnMouseOverObject = std::move(mouseOver);
    if (failure)
        std::rethrow_exception(failure);
}

void TfrReport::PrintWithDialog()
{
    TfrGlobals& engine = Globals();
    const PrinterSystem* platform = engine.ReportPrinter ? engine.ReportPrinter->PlatformPrinter : nullptr;
    if (!platform || platform->PrinterCount() == 0)
        return;
    if (preview_) {
        preview_->Print();
        return;
    }
    TfrPrintChoice choice;
    choice.Copies = DefaultCopies;
    choice.Collate = DefaultCollate;
    if (ShowPrintDialog) {
        // With no viewer there is no dialog to ask, and nothing is printed unasked.
        TfrViewerServices* viewer = engine.ViewerServices.get();
        if (!viewer || !viewer->AskPrintChoice(*this, 0, PreparedPages->Count(), choice))
            return;
    }
    StartPrinting(*this, choice.PageList, choice.Copies, choice.Collate, choice.PageSet);
}
