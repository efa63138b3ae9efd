#pragma once
// The report component: the template (design pages), the pages built from it, and the settings and
// callbacks a program uses to steer and follow building, preview and printing.
#include "report/prepared_pages.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TfrBand;
class TfrPage;
class TfrPages;
class TfrPreviewPane;
class TfrView;
class TfrDataset;
class TfrExportFilter;
class TfrGlobals;
class TfrDataDictionary;
class Variant;
class QWidget;

enum TfrReportType : std::uint8_t { rtSimple = 0, rtMultiple = 1 };
enum TfrPreviewZoom : std::uint8_t { pzDefault = 0, pzPageWidth = 1, pzOnePage = 2, pzTwoPages = 3 };
enum TfrPageParity : std::uint8_t { parAll = 0, parOdd = 1, parEven = 2 };
// What happens to a component that another one refers to.
enum TOperation : std::uint8_t { opInsert = 0, opRemove = 1 };

// Buttons of the preview window's toolbar, as a set of bits.
using TfrPreviewButtons = unsigned;
namespace preview_button {
constexpr TfrPreviewButtons pbZoom = 1u << 0;
constexpr TfrPreviewButtons pbLoad = 1u << 1;
constexpr TfrPreviewButtons pbSave = 1u << 2;
constexpr TfrPreviewButtons pbPrint = 1u << 3;
constexpr TfrPreviewButtons pbFind = 1u << 4;
constexpr TfrPreviewButtons pbHelp = 1u << 5;
constexpr TfrPreviewButtons pbExit = 1u << 6;
constexpr TfrPreviewButtons pbPageSetup = 1u << 7;
} // namespace preview_button

class TfrReport : public QObject {
    Q_OBJECT
public:
    // The report keeps the engine it is made under (the running one unless given) and must not
    // outlive it.
    explicit TfrReport(QObject* owner = nullptr);
    explicit TfrReport(TfrGlobals& engine, QObject* owner = nullptr);
    ~TfrReport() override;

    // Loads a prepared-report file into PreparedPages; on any read error the old pages stay and the
    // error goes to the caller.
    void OpenPreparedFile(const std::string& fileName);
    // Writes PreparedPages to fileName; a failed write leaves an existing file as it was.
    void WritePreparedFile(const std::string& fileName);
    // Hands the pages to the connected pane; without one, opens a preview window for them.
    void OpenPreview();
    // The print dialog (unless ShowPrintDialog is off), then the job; the connected pane's own print
    // command when there is a pane.
    void PrintWithDialog();
    // Selects the printer of that name unless KeepDefaultPrinter; remembers the name in every case.
    void SelectPrinterByName(const std::string& name);
    // Progress of long work: the OnProgress handler, or the progress window's text line.
    void DoProgress(int n);
    // Makes newIndex the printer and sets every design page's paper again, since sizes differ between
    // printers; on failure shows the error box, goes back to oldIndex and returns false.
    bool SwitchPrinter(int oldIndex, int newIndex);
    // The first object of that name, letter case ignored, on any design page.
    TfrView* FindObjectByName(const std::string& name) const;
    void OpenPageInDesigner(int pageIndex) {}
    // Builds the prepared pages from the template through the engine's builder; false when none was
    // built (or no builder is installed).
    bool BuildFromTemplate();
    // Prepares the design pages and forms them into prepared pages; a composite report builds its
    // member reports instead.
    virtual void BuildPages();
    // Clears the template: the design pages and the dictionary, and the double-pass setting.
    void Clear();

    // The template stream (template_stream.cpp). Reads a template: design pages, dictionary and
    // report information. A protected template from anything but a memory stream is kept only when
    // the viewer's password prompt gets its password (without a viewer it is refused). Errors go to
    // the error box; a damaged or unknown template leaves the previous template, dictionary and report
    // information as they were. True when the template was taken.
    bool LoadFromStream(Stream& stream);
    // Writes the template stream, or the XML report form instead when SaveAsXml is set.
    void SaveToStream(Stream& stream);
    // Empties the report information and the password, dates them now.
    void ClearReportInfo();
    // The form-resource property "ReportForm" as bytes the caller keeps and hands back: the version,
    // then with StoreInDFM the template. Reading keeps the template in PendingTemplate until Loaded,
    // the end of the component's loading, reads it.
    void WriteReportForm(Stream& stream);
    void ReadReportForm(Stream& stream);
    void Loaded();

    // Export (export.cpp). Exports every prepared page through filter into fileName; the file
    // appears only when the whole run succeeded, and an existing file is replaced only then.
    void RunExport(TfrExportFilter& filter, const std::string& fileName);
    // The export loop: each page's objects to the filter, between its page calls.
    void ExportPages();
    // One object, or one line of a text object, to ExportFilter; nothing without one.
    void ExportObjectData(TfrView& view);
    void ExportTextLine(const TRect& rect, int x, int y, const std::string& text, int frame, TfrView& view);
    // Clears Dataset or Preview when that object goes, so no pointer to it is left behind.
    void Notification(const void* component, TOperation operation);

    // The data source of the whole report for rtMultiple (not owned); forgotten when it is freed.
    TfrDataset* Dataset() const { return dataset_; }
    void SetDataset(TfrDataset* dataset);

    // The pane to show pages in (not owned). The pane clears it when it goes.
    TfrPreviewPane* Preview() const { return preview_; }
    // The engine current when the report was made. Reports are made while an engine runs and end
    // before it does; one made with none raises std::logic_error here.
    TfrGlobals& Globals() const;
    void SetPreview(TfrPreviewPane* pane);

    // Gives the pages to a preview and keeps an empty list meanwhile.
    std::unique_ptr<TfrEMFPages> TakePreparedPages();
    void SetPreparedPages(std::unique_ptr<TfrEMFPages> pages);

    std::unique_ptr<TfrPages> DesignPages;
    std::unique_ptr<TfrEMFPages> PreparedPages;
    std::unique_ptr<TfrDataDictionary> DataDictionary;

    // Published settings.
    bool GrayedButtons = false;
    TfrReportType ReportType = rtSimple;
    std::string Title;
    bool ShowProgress = true;
    bool ModalPreview = true;
    bool ModifyPrepared = true;
    bool StoreInDFM = false;
    TfrPreviewButtons PreviewButtons = preview_button::pbZoom | preview_button::pbLoad | preview_button::pbSave |
                                       preview_button::pbPrint | preview_button::pbFind |
                                       preview_button::pbHelp | preview_button::pbExit;
    TfrPreviewZoom InitialZoom = pzDefault;
    bool MDIPreview = false;
    int DefaultCopies = 1;
    bool DefaultCollate = true;
    bool PrintIfEmpty = true;
    bool ShowPrintDialog = true;
    bool RebuildPrinter = false;

    // The current print job.
    std::string PrintPageList;
    int PrintCopies = 1;
    bool PrintCollate = true;
    TfrPageParity PrintPageSet = parAll;

    // Report information of the template; dates are days since 1899-12-30.
    std::string ReportComment;
    std::string ReportName;
    std::string ReportAuthor;
    std::string VersionMajor;
    std::string VersionMinor;
    std::string VersionRelease;
    std::string VersionBuild;
    double ReportCreated = 0;
    double ReportLastChange = 0;
    // As typed; kept only in memory and in the template stream.
    std::string ReportPassword;
    // Non-zero: reading the template asks for ReportPassword, unless it comes from a memory stream.
    std::uint8_t PasswordProtected = 0;
    // A template from the form resource, waiting for the end of the component's loading.
    std::unique_ptr<MemoryStream> PendingTemplate;

    std::string StoredPrinterName;
    bool BuiltFromTemplate = false;
    bool Terminated = false;
    bool KeepDefaultPrinter = false;
    bool DoublePassReport = false;
    bool FinalPass = false;
    TfrPage* CurrentDesignPage = nullptr;
    bool SavedDoublePass = false;
    // Called once before the report pages of a build are prepared; nothing in the program sets it.
    std::function<void()> BuildStartHook;
    std::string FileName;
    std::uint8_t InfoMarker = 0;
    // Set by whoever starts long work: the text before the page number in the progress window.
    std::string ProgressPrefix;
    // The filter of the export that is running, else nullptr (not owned).
    TfrExportFilter* ExportFilter = nullptr;
    bool SaveAsXml = false;
    // The progress window's text line as DoProgress last set it, and the window that shows it.
    std::string ProgressText;
    std::function<void(const std::string& text)> OnProgressText;

    // Events.
    std::function<void()> OnBeginDoc;
    std::function<void()> OnEndDoc;
    std::function<void(int pageNo)> OnBeginPage;
    std::function<void(int pageNo)> OnEndPage;
    std::function<void(TfrBand* band)> OnBeginBand;
    std::function<void(TfrBand* band)> OnEndBand;
    std::function<void(const std::string& name, Variant& value)> OnGetValue;
    std::function<void(StringList& memo, TfrView* view)> OnBeforePrint;
    std::function<void(int n)> OnProgress;
    std::function<void(const std::string& name, const Variant& p1, const Variant& p2, const Variant& p3,
                       Variant& value)>
        OnUserFunction;
    std::function<void(TfrBand* band)> OnBeginColumn;
    std::function<void(int columnNo, int& width)> OnPrintColumn;
    std::function<void(TfrPage* page)> OnManualBuild;
    std::function<void(TfrView* view)> OnObjectClick;
    std::function<void(TfrView* view, Qt::CursorShape& cursor)> OnMouseOverObject;
    std::function<void()> OnPrintReport;
    std::function<void()> OnCustomizeObject;

private:
    TfrReport(TfrGlobals* engine, QObject* owner);

    TfrGlobals* engine_ = nullptr;
    TfrPreviewPane* preview_ = nullptr;
    TfrDataset* dataset_ = nullptr;
    QMetaObject::Connection datasetWatch_;
};

// Member reports built in turn into one shared list of prepared pages; a member may carry on the last
// page of the one before only when paper and orientation match.
class TfrCompositeReport : public TfrReport {
public:
    using TfrReport::TfrReport;

    // The member reports in build order (not owned).
    std::vector<TfrReport*> ReportList;
};
