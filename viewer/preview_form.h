#pragma once
// The preview window. It owns the pages it shows while it shows them, arranges them in rows for the
// zoom, paints only those in view and keeps the current page in step with the scrolling. The same
// window works alone or, hidden, behind a preview pane that borrows its page area (preview.h).
#include "report/report.h"
#include "report/viewer_services.h"
#include "viewer/page_rows.h"
#include "viewer/preview_dialogs.h"
#include "viewer/preview_search_form.h"

#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QFrame;
class QKeyEvent;
class QMouseEvent;
class QLabel;
class QScrollBar;
class RecordingCanvas;
class TfrPBox;
class TfrSearchMark;
class TfrSpeedButton;
class TfrTBButton;
class TfrTBSeparator;

// The zoom (screen pixels per report unit) and fit mode shared by all preview windows and panes live
// with the viewer services of the report's engine (TfrViewerServices::SharedView): a window starts from them and
// writes its own back when the user picks a zoom. With no services installed a window keeps its own.

class TfrPreviewForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrPreviewForm(QWidget* parent = nullptr);
    ~TfrPreviewForm() override;

    void LoadCaptions();
    // Stand-alone: takes the report's pages and shows the window, modally when the report's
    // ModalPreview is set (then returns when it closes).
    void ShowPreview(TfrReport* report);
    // Holds the report's pages (freeing those held before); the report gets an empty list.
    void TakePages(TfrReport* report);
    // The report holds its pages again; the window holds none.
    void ReturnPages();
    // The report is going: its pages go with it and the window shows none.
    void ForgetReport();
    void ConfigureToolbar();
    // Which buttons show, as the report's PreviewButtons and the toolbar's place say.
    void UpdateToolbarButtons();
    void Init(bool resetPosition);
    // The layout: zoom by fit mode, columns, page rectangles, scroll ranges.
    void FormResize();
    void RevealCurrentPage();
    void UpdatePageLabel();
    void ApplyGrayedButtons(bool grayed);
    // Pages held and at least one of them: what every handler needs before it acts.
    bool HasPages() const;

    void VScrollBarChange(int position);
    void HScrollBarChange(int position);
    void PgUpClick();
    void PgDownClick();
    void ZoomBtnClick();
    void N3Click(QAction* item);
    // The key map; true when the key is consumed.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void WheelScrollUp();
    void WheelScrollDown();
    // Wheel events over window (and everything in it) scroll these pages from now on.
    void TakeOverWheel(QWidget* window);

    // Prints the held pages: the print dialog, then the report prints them while it holds them again.
    void PrintBtnClick();

    // The toolbar's commands (preview_commands.cpp).
    //
    // The open dialog, then LoadFromFile.
    void LoadBtnClick();
    // The save dialog with the prepared-report type and the registered export filters' types, then
    // SaveToFile or the export through the chosen filter.
    void SaveBtnClick();
    // The search dialog, then SearchPages.
    void FindBtnClick();
    // F3: the search goes on from the last hit, or from the top of the current page after a move.
    void FindNext();
    // Qt's page-setup dialog; the report's pages are then built again from its template.
    void PageSetupBtnClick();
    // Help mode: the next click on a control pops up its help.
    void HelpBtnClick();
    void ExitBtnClick();
    // Page editing needs a report designer, which this program has none of.
    void EditBtnClick() {}

    // Reads a prepared-report file; the pages shown are replaced only when it was read whole.
    void LoadFromFile(const QString& fileName);
    // Writes the pages as a prepared-report file under the name with the extension ".frp".
    void SaveToFile(const QString& fileName);
    // From SearchPage on: each page drawn at scale 1 and its text outputs scanned in order; the first
    // hit becomes the current page, is brought into view and marked.
    void SearchPages();
    // Every record of the page's drawing to MatchTextRecord until it finds the text.
    void EnumPageText(const RecordingCanvas& metafile);
    // False stops the enumeration: the record is a text output holding SearchText, at or after
    // SearchRecord.
    bool MatchTextRecord(const RecordingCanvas& metafile, std::size_t index);
    // A new page setup means building again from the template: true only for pages that came from a
    // template while this run has the building engine to redo them.
    bool CanRebuildPages() const;
    bool InHelpMode() const { return helpMode_; }

    // Search state, kept between searches.
    std::string SearchText; // program code page; upper case unless CaseSensitive
    bool CaseSensitive = false;
    int SearchPage = 0;   // 0-based page where the next search starts
    int SearchRecord = 0; // a hit counts from this record of that page on
    bool Found = false;
    TRect FoundRect; // the hit's bounds in report units of its page
    int RecordCounter = 0;
    TfrSearchMark* SearchMark = nullptr;

    // The dialogs and questions of the commands; tests answer them in place of the user.
    std::function<QString(QWidget* owner, const QString& filter)> RunOpenDialog = AskOpenFileName;
    std::function<QString(QWidget* owner, const std::vector<TfrFileType>& types, int& typeIndex)> RunSaveDialog =
        AskSaveFileName;
    std::function<bool(QWidget* owner, const QString& fileName)> AskOverwrite = AskReplaceFile;
    std::function<int(TfrPreviewSearchForm& dialog)> RunSearchDialog = ShowSearchDialog;
    std::function<bool(QWidget* owner, TfrPageSetupChoice& choice)> RunPageSetupDialog = AskPageSetup;
    std::function<void(int context, const QPoint& globalPosition)> ShowContextHelp = ShowHelpPopup;

    // The report whose pages are held; it clears itself when the report is freed.
    QPointer<TfrReport> Report;
    std::unique_ptr<TfrEMFPages> Pages;
    int CurrentPage = 1;
    double Zoom = 1.0;
    TfrPreviewFit Fit = pvFixed;
    int ViewOffsetX = 0;
    int ViewOffsetY = 0;
    // The rows of the last layout, in the pages' own pixels (before the view offsets).
    PageRows Rows;
    int LastHPos = 0;
    int LastVPos = 0;
    bool PaintEnabled = false;
    int WheelFactor = 1;
    std::function<void(TfrPreviewForm* form)> PageChangedHook;
    // The menu of whoever holds the page area, shown by a right click instead of the zoom menu.
    QPointer<QMenu> PopupMenu;

    // The parts that a pane borrows and that tests look at. The toolbar's buttons and separators,
    // the page area's scroll box and strips, and the zoom menu's items carry the form's names as
    // object names (ZoomBtn, frTBSeparator1, ScrollBox1, RPanel, BPanel, N501...), by which a test
    // finds them in Toolbar(), PageArea() and ZoomMenu().
    QWidget* Toolbar() const { return toolbar_; }
    QWidget* PageArea() const { return pageArea_; }
    TfrPBox* PageCanvas() const { return PBox; }
    QScrollBar* VerticalScrollBar() const { return VScrollBar; }
    QScrollBar* HorizontalScrollBar() const { return horizontalScrollBar_; }
    QLabel* PageNumberLabel() const { return pageLabel_; }
    QMenu* ZoomMenu() const { return zoomMenu_; }
    // The zoom menu offers page editing (it never does in this program).
    bool EditPageOffered() const;
    // Shows or hides the page area's scroll-bar strips and places its parts again.
    void ShowScrollStrips(bool vertical, bool horizontal);

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    // In help mode the press that ends it (the window holds the mouse).
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The shared view of the report's engine, or this window's own while it holds no report or the
    // engine has no viewer services.
    TfrPreviewView& SharedView();
    TfrPreviewView ownView_;
    TfrPBox* PBox = nullptr;
    QScrollBar* VScrollBar = nullptr;

    void CreateToolbar();
    void CreatePageArea();
    void CreateZoomMenu();
    void CheckZoomItem();
    // The zoom a fit mode asks for, unless the sizes would make it zero, negative or infinite.
    void FitZoom(double available, double paperSize);
    void ReleasePageObjects();
    void FormShow();
    void FormClose();

    // The search position after the last hit, or the top of the current page after a move.
    void ContinueSearch();
    // Scrolls the hit into view and marks it.
    void RevealFoundText();
    // The report holds the pages while work runs on them, and they come back whether it succeeds
    // or not.
    void WithPagesReturned(const std::function<void(TfrReport& report)>& work);
    void LeaveHelpMode();

    // Places the page area's parts inside it, as their strips' visibility says.
    void ArrangePageArea();

    // Toolbar.
    QWidget* toolbar_ = nullptr;
    QFrame* toolbarBevel_ = nullptr;
    QWidget* toolbarButtons_ = nullptr;
    TfrTBButton* zoomButton_ = nullptr;
    TfrTBSeparator* zoomSeparator_ = nullptr;
    TfrTBButton* loadButton_ = nullptr;
    TfrTBButton* saveButton_ = nullptr;
    TfrTBButton* printButton_ = nullptr;
    TfrTBButton* pageSetupButton_ = nullptr;
    TfrTBSeparator* findSeparator_ = nullptr;
    TfrTBButton* findButton_ = nullptr;
    TfrTBButton* helpButton_ = nullptr;
    TfrTBSeparator* exitSeparator_ = nullptr;
    TfrTBButton* exitButton_ = nullptr;
    // Page area: the scroll box holding the canvas and the vertical strip (scroll bar and page
    // buttons), and below it the horizontal strip (page number and scroll bar).
    QWidget* pageArea_ = nullptr;
    QWidget* scrollBox_ = nullptr;
    QWidget* verticalStrip_ = nullptr;
    TfrSpeedButton* pageUpButton_ = nullptr;
    TfrSpeedButton* pageDownButton_ = nullptr;
    QWidget* horizontalStrip_ = nullptr;
    QFrame* pageLabelBevel_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QScrollBar* horizontalScrollBar_ = nullptr;
    // Zoom menu: the zoom steps and fit modes, then the page-editing items.
    QMenu* zoomMenu_ = nullptr;
    QActionGroup* zoomItems_ = nullptr;
    QAction* zoom200Item_ = nullptr;
    QAction* zoom150Item_ = nullptr;
    QAction* zoom100Item_ = nullptr;
    QAction* zoom75Item_ = nullptr;
    QAction* zoom50Item_ = nullptr;
    QAction* zoom25Item_ = nullptr;
    QAction* zoom10Item_ = nullptr;
    QAction* pageWidthItem_ = nullptr;
    QAction* wholePageItem_ = nullptr;
    QAction* twoPagesItem_ = nullptr;
    QAction* editSeparator_ = nullptr;
    QAction* editPageItem_ = nullptr;
    QAction* addPageItem_ = nullptr;
    QAction* removePageItem_ = nullptr;

    bool helpMode_ = false;
    class WheelTakeover;
    std::unique_ptr<WheelTakeover> wheel_;
    bool closing_ = false;
    QMetaObject::Connection reportGone_;
};
