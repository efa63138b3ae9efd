// The preview window's commands: load, save and export, find, page setup, help and close.
#include "viewer/preview_form.h"

#include "platform/codepage.h"
#include "platform/recording_canvas.h"
#include "platform/rounding.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/export.h"
#include "report/locale.h"
#include "report/object_draw.h"
#include "report/printer.h"
#include "report/report_builder.h"
#include "viewer/pbox.h"
#include "viewer/search_mark.h"
#include "viewer/toolbar.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>

namespace {

constexpr int kReportFileTextId = 55211;
constexpr int kOkResult = 1;
const QString kReportFileMask = QStringLiteral("*.frp");
const QString kReportFileExtension = QStringLiteral(".frp");

QString ReportFileFilter()
{
    return FromProgramText(ResourceText(kReportFileTextId)) + QStringLiteral(" (") + kReportFileMask + QLatin1Char(')');
}

// Hundredths of a millimetre per report unit: 18 units make 5 mm.
std::int32_t UnitsToHundredths(std::int32_t units)
{
    return RoundHalfEven32(units * 500.0 / 18.0);
}

std::int32_t HundredthsToUnits(std::int32_t hundredths)
{
    return RoundHalfEven32(hundredths * 18.0 / 500.0);
}

} // namespace

void TfrPreviewForm::WithPagesReturned(const std::function<void(TfrReport& report)>& work)
{
    TfrReport* report = Report;
    ReturnPages();
    try {
        work(*report);
    } catch (...) {
        TakePages(report);
        Init(false);
        throw;
    }
    TakePages(report);
    Init(false);
}

void TfrPreviewForm::LoadBtnClick()
{
    if (Report == nullptr)
        return;
    const QString fileName = RunOpenDialog(this, ReportFileFilter());
    if (!fileName.isEmpty())
        LoadFromFile(fileName);
}

void TfrPreviewForm::LoadFromFile(const QString& fileName)
{
    if (Report == nullptr)
        return;
    // The report holds an empty list while this window holds its pages: the file is read into it,
    // and the pages shown are given up only once it has been read whole.
    TfrReport* report = Report;
    report->OpenPreparedFile(fileName.toStdString());
    TakePages(report);
    CurrentPage = 1;
    // A search of the pages before starts again on these.
    SearchPage = 0;
    SearchRecord = 0;
    FormResize();
    PaintEnabled = false;
    UpdatePageLabel();
    RevealCurrentPage();
    PaintEnabled = true;
    PBox->update();
}

void TfrPreviewForm::SaveBtnClick()
{
    if (!HasPages())
        return;
    const TfrExportFilters& filters = Report->Globals().ExportFilters;
    std::vector<TfrFileType> types{{ReportFileFilter(), kReportFileMask}};
    int typeIndex = 1;
    for (std::size_t i = 0; i < filters.Count(); ++i) {
        const TfrExportFilterInfo& info = filters.Entry(i);
        types.push_back({FromProgramText(info.TypeDescription), FromProgramText(info.TypeMask)});
        if (typeIndex == 1 && info.FilterObject->IsDefaultFilter)
            typeIndex = static_cast<int>(i) + 2;
    }
    const QString chosen = RunSaveDialog(this, types, typeIndex);
    if (chosen.isEmpty())
        return;
    const bool exporting = typeIndex >= 2 && typeIndex <= static_cast<int>(types.size());
    const QString extension = exporting ? types[static_cast<std::size_t>(typeIndex - 1)].Mask.mid(1) : kReportFileExtension;
    const QString fileName = ChangeFileExt(chosen, extension);
    // The dialog asked about the name it gave; the name written may be another one.
    if (fileName != chosen && QFileInfo::exists(fileName) && !AskOverwrite(this, fileName))
        return;
    if (!exporting) {
        SaveToFile(fileName);
        return;
    }
    TfrExportFilter& filter = *filters.Entry(static_cast<std::size_t>(typeIndex - 2)).FilterObject;
    WithPagesReturned([&](TfrReport& report) { report.RunExport(filter, fileName.toStdString()); });
}

void TfrPreviewForm::SaveToFile(const QString& fileName)
{
    if (Report == nullptr || Pages == nullptr)
        return;
    const std::string target = ChangeFileExt(fileName, kReportFileExtension).toStdString();
    WithPagesReturned([&](TfrReport& report) { report.WritePreparedFile(target); });
}

void TfrPreviewForm::FindBtnClick()
{
    if (Report == nullptr)
        return;
    {
        TfrPreviewSearchForm dialog;
        if (RunSearchDialog(dialog) != kOkResult)
            return;
        SearchText = ToProgramText(dialog.FindText());
        CaseSensitive = dialog.MatchCase();
        if (!CaseSensitive)
            SearchText = UpperCase1251(SearchText);
        if (dialog.FromFirstPage()) {
            SearchPage = 0;
            SearchRecord = 0;
        } else {
            ContinueSearch();
        }
    }
    // Every text holds the empty text: there is nothing to find.
    if (!SearchText.empty())
        SearchPages();
}

void TfrPreviewForm::FindNext()
{
    ContinueSearch();
    SearchPages();
}

void TfrPreviewForm::ContinueSearch()
{
    if (CurrentPage - 1 != SearchPage) {
        SearchPage = CurrentPage - 1;
        SearchRecord = 0;
    }
}

void TfrPreviewForm::SearchPages()
{
    if (!HasPages())
        return;
    if (SearchMark)
        SearchMark->hide();
    PaintEnabled = false;
    Found = false;
    while (SearchPage < Pages->Count()) {
        TfrPreparedPage& page = Pages->Items(SearchPage);
        const std::uint8_t wasShown = page.Shown;
        RecordingCanvas metafile(96);
        page.Shown = 1;
        const TRect paper{0, 0, page.Geometry.PaperW, page.Geometry.PaperH};
        Pages->Draw(SearchPage, metafile, PageObjectsRect(page, paper, 1.0));
        EnumPageText(metafile);
        if (Found) {
            CurrentPage = SearchPage + 1;
            UpdatePageLabel();
            RevealFoundText();
            SearchRecord = RecordCounter;
            break;
        }
        // A page that is not on screen gives its objects up again.
        page.Shown = wasShown;
        if (!wasShown)
            Pages->Draw(SearchPage, metafile, TRect{});
        SearchRecord = 0;
        ++SearchPage;
    }
    PaintEnabled = true;
    if (!Found)
        PBox->update();
}

void TfrPreviewForm::EnumPageText(const RecordingCanvas& metafile)
{
    RecordCounter = 0;
    for (std::size_t i = 0; i < metafile.Records().size(); ++i) {
        if (!MatchTextRecord(metafile, i))
            break;
    }
}

bool TfrPreviewForm::MatchTextRecord(const RecordingCanvas& metafile, std::size_t index)
{
    const CanvasRecord& record = metafile.Records()[index];
    const int number = RecordCounter++;
    if (record.kind != CanvasRecord::Kind::Text || !record.text || number < SearchRecord)
        return true;
    // The text as the font's character set reads it, in the program's code page.
    std::string text = ToProgramText(record.text->text);
    if (!CaseSensitive)
        text = UpperCase1251(text);
    if (text.find(SearchText) == std::string::npos)
        return true;
    Found = true;
    FoundRect = record.text->bounds;
    return false;
}

void TfrPreviewForm::RevealFoundText()
{
    const TRect& r = Pages->Items(CurrentPage - 1).ScreenRect;
    const TRect& f = FoundRect;
    const int x = RoundHalfEven32(f.Left * Zoom);
    const int y = RoundHalfEven32(f.Top * Zoom);
    const int w = RoundHalfEven32((std::int64_t{f.Right} - f.Left) * Zoom);
    // The marking covers one row more than the hit's height.
    const int h = RoundHalfEven32((std::int64_t{f.Bottom} - f.Top) * Zoom) + 1;
    const int canvasWidth = PBox->width();
    const int canvasHeight = PBox->height();
    // A hit below the view ends at the canvas's bottom, else the page's top shows 10 pixels down;
    // the same across.
    if (canvasHeight - h < y + 10)
        VScrollBar->setValue(r.Top + y + h - canvasHeight);
    else
        VScrollBar->setValue(r.Top - 10);
    if (r.Left + x > canvasWidth - w)
        horizontalScrollBar_->setValue(r.Left + x + w - canvasWidth);
    else
        horizontalScrollBar_->setValue(r.Left - 10);
    // Scrolling near the end may show the top of the page before; the hit's page stays current.
    CurrentPage = SearchPage + 1;
    UpdatePageLabel();
    QCoreApplication::processEvents();
    PaintEnabled = true;
    PBox->repaint();
    if (!SearchMark)
        SearchMark = new TfrSearchMark(PBox);
    // Where the canvas really shows the hit, however far the scroll bars could go.
    SearchMark->Mark(QRect(r.Left + x + ViewOffsetX, r.Top + y + ViewOffsetY, w, h));
}

bool TfrPreviewForm::CanRebuildPages() const
{
    return Report != nullptr && Report->BuiltFromTemplate && Report->Globals().ReportBuilder != nullptr;
}

void TfrPreviewForm::PageSetupBtnClick()
{
    if (!HasPages() || !CanRebuildPages())
        return;
    TfrPrinter& printer = *Report->Globals().ReportPrinter;
    TfrPageSetupChoice choice;
    if (printer.PrinterIndex >= 0 && static_cast<std::size_t>(printer.PrinterIndex) < printer.Printers.size() &&
        !printer.IsVirtualPrinter())
        choice.PrinterName = printer.Printers[static_cast<std::size_t>(printer.PrinterIndex)];
    choice.PaperSize = printer.PaperSize;
    choice.PaperWidth = printer.PaperWidth;
    choice.PaperHeight = printer.PaperHeight;
    choice.Orientation = printer.Orientation;
    const TRect& margins = Pages->Items(0).Margins;
    choice.Margins = {UnitsToHundredths(margins.Left), UnitsToHundredths(margins.Top), UnitsToHundredths(margins.Right),
                      UnitsToHundredths(margins.Bottom)};
    if (!RunPageSetupDialog(scrollBox_, choice))
        return;
    // The printer the dialog names, with the paper it chose.
    for (std::size_t i = 0; i < printer.Printers.size(); ++i) {
        if (!choice.PrinterName.empty() && printer.Printers[i] == choice.PrinterName) {
            printer.SelectPrinter(static_cast<std::int32_t>(i));
            break;
        }
    }
    printer.ApplyPaperSettings(choice.PaperSize, choice.PaperWidth, choice.PaperHeight, printer.Bin, choice.Orientation,
                               true);
    TfrPages& design = *Report->DesignPages;
    for (std::size_t i = 0; i < design.Count(); ++i) {
        TfrPage& page = design.Page(i);
        if (page.PageKind != ptReport)
            continue;
        page.Margins = {HundredthsToUnits(choice.Margins[0]), HundredthsToUnits(choice.Margins[1]),
                        HundredthsToUnits(choice.Margins[2]), HundredthsToUnits(choice.Margins[3])};
        page.SelectPaper(printer.PaperSize, printer.PaperWidth, printer.PaperHeight, printer.Bin, printer.Orientation);
    }
    // The pages shown stay when nothing was built.
    if (!Report->BuildFromTemplate())
        return;
    TakePages(Report);
    Init(true);
}

void TfrPreviewForm::HelpBtnClick()
{
    helpMode_ = true;
    QApplication::setOverrideCursor(Qt::WhatsThisCursor);
    grabMouse();
    helpButton_->setDown(false);
}

void TfrPreviewForm::LeaveHelpMode()
{
    if (!helpMode_)
        return;
    helpMode_ = false;
    releaseMouse();
    QApplication::restoreOverrideCursor();
}

void TfrPreviewForm::mousePressEvent(QMouseEvent* event)
{
    if (!helpMode_) {
        QDialog::mousePressEvent(event);
        return;
    }
    LeaveHelpMode();
    helpButton_->setDown(false);
    const QPoint position = event->position().toPoint();
    QWidget* control = childAt(position);
    if (control == nullptr || control == helpButton_ || helpButton_->isAncestorOf(control))
        return;
    // A control without a help context of its own has context 0.
    ShowContextHelp(control->property("Tag").toInt(), mapToGlobal(position));
}

void TfrPreviewForm::ExitBtnClick()
{
    if (Report == nullptr)
        return;
    if (Report->ModalPreview)
        done(kOkResult);
    else
        close();
}
