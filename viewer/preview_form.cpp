#include "viewer/preview_form.h"

#include "platform/canvas.h"
#include "platform/codepage.h"
#include "platform/rounding.h"
#include "report/engine.h"
#include "report/locale.h"
#include "report/printer.h"
#include "viewer/pbox.h"
#include "viewer/preview_errors.h"
#include "viewer/toolbar.h"
#include "viewer/window_placement.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

// Scroll positions are canvas pixels, so these steps are pixels too.
constexpr int kSmallStep = 10;
constexpr int kLargeStep = 200;
// Stands only until FormResize has measured the pages and set the real range.
constexpr int kInitialRange = 32000;
constexpr int kWheelNotch = 120; // angle delta of one wheel notch, in eighths of a degree

QString Text(int id)
{
    return FromProgramText(ResourceText(id));
}

bool PlatformHasPrinters(const TfrGlobals& engine)
{
    if (!engine.ReportPrinter)
        return false;
    const PrinterSystem* printers = engine.ReportPrinter->PlatformPrinter;
    return printers != nullptr && printers->PrinterCount() > 0;
}

QWidget* Strip(QWidget* parent)
{
    auto* strip = new QWidget(parent);
    strip->setAutoFillBackground(true);
    return strip;
}

QScrollBar* PageScrollBar(Qt::Orientation orientation, QWidget* parent)
{
    auto* bar = new QScrollBar(orientation, parent);
    bar->setRange(0, kInitialRange);
    bar->setSingleStep(kSmallStep);
    bar->setPageStep(kLargeStep);
    // The bars must not take the keyboard focus, or the arrow keys would go to them instead of to
    // FormKeyDown.
    bar->setFocusPolicy(Qt::NoFocus);
    return bar;
}

} // namespace

// Wheel notches over the wheel's source scroll the pages. A touchpad sends parts of a notch; they
// are added up until a whole notch is there.
class TfrPreviewForm::WheelTakeover : public QObject {
public:
    // The filter sits on the application because Qt sends a wheel event to the widget under the
    // pointer, which can be any descendant of Source.
    explicit WheelTakeover(TfrPreviewForm& form) : form_(form) { qApp->installEventFilter(this); }

    // Becomes null by itself when the widget is destroyed; the filter then lets wheel events pass.
    QPointer<QWidget> Source;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // This runs for each event of the application, so the cheap type test comes first.
        // isWidgetType is what makes the cast below valid.
        if (event->type() != QEvent::Wheel || !Source || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget != Source && !Source->isAncestorOf(widget))
            return false;
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta == 0)
            return false;
        // Three deltas of 50 make 150: one notch scrolls and 30 is kept for the next event.
        // Turning the wheel back first uses up what is left.
        remainder_ += delta;
        Guarded([this] {
            for (; remainder_ >= kWheelNotch; remainder_ -= kWheelNotch)
                form_.WheelScrollUp();
            for (; remainder_ <= -kWheelNotch; remainder_ += kWheelNotch)
                form_.WheelScrollDown();
        });
        // The event is consumed even when no whole notch was reached, so that the widget below
        // does not scroll on its own as well.
        return true;
    }

private:
    TfrPreviewForm& form_;
    int remainder_ = 0;
};

TfrPreviewForm::TfrPreviewForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frPreviewForm"));
    setWindowTitle(QStringLiteral("Print preview"));
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    formFont.setPixelSize(11);
    setFont(formFont);
    resize(443, 305);
    setWindowState(Qt::WindowMaximized);

    CreateToolbar();
    CreatePageArea();
    CreateZoomMenu();

    // FormCreate: the page canvas, and the scroll box's wheel at one small step a notch.
    PBox = new TfrPBox(this, scrollBox_);
    PBox->setProperty("Tag", 207);
    wheel_ = std::make_unique<WheelTakeover>(*this);
    wheel_->Source = scrollBox_;
    WheelFactor = 1;
    installEventFilter(this);
    scrollBox_->installEventFilter(this);
    pageArea_->installEventFilter(this);
    toolbar_->installEventFilter(this);
    ArrangePageArea();
}

TfrPreviewForm::~TfrPreviewForm()
{
    LeaveHelpMode();
    wheel_.reset();
    // The page area and toolbar may sit in a pane by now; they are this window's wherever they are.
    delete pageArea_;
    delete toolbar_;
    Pages.reset();
}

void TfrPreviewForm::CreateToolbar()
{
    toolbar_ = new QWidget(this);
    toolbar_->setObjectName(QStringLiteral("TPanel"));
    toolbar_->setFixedHeight(33);
    toolbarBevel_ = new QFrame(toolbar_);
    toolbarBevel_->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    toolbarBevel_->setGeometry(0, 0, toolbar_->width(), 2);
    toolbarButtons_ = new QWidget(toolbar_);
    toolbarButtons_->setGeometry(4, 6, 273, 24);
    auto* row = new QHBoxLayout(toolbarButtons_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto button = [&](TfrTBButton*& field, const char* name, ToolbarGlyph glyph, int tag, auto handler) {
        field = new TfrTBButton(toolbarButtons_);
        field->setObjectName(QLatin1String(name));
        field->SetGlyph(PaintToolbarGlyph(glyph));
        field->setProperty("Tag", tag);
        connect(field, &QToolButton::clicked, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
        row->addWidget(field);
    };
    auto separator = [&](TfrTBSeparator*& field, const char* name) {
        field = new TfrTBSeparator(toolbarButtons_);
        field->setObjectName(QLatin1String(name));
        row->addWidget(field);
    };
    button(zoomButton_, "ZoomBtn", ToolbarGlyph::Zoom, 200, &TfrPreviewForm::ZoomBtnClick);
    zoomButton_->setFixedWidth(53);
    zoomButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    separator(zoomSeparator_, "frTBSeparator1");
    button(loadButton_, "LoadBtn", ToolbarGlyph::Load, 201, &TfrPreviewForm::LoadBtnClick);
    button(saveButton_, "SaveBtn", ToolbarGlyph::Save, 202, &TfrPreviewForm::SaveBtnClick);
    button(printButton_, "PrintBtn", ToolbarGlyph::Print, 203, &TfrPreviewForm::PrintBtnClick);
    button(pageSetupButton_, "PageSetupBtn", ToolbarGlyph::PageSetup, 203, &TfrPreviewForm::PageSetupBtnClick);
    separator(findSeparator_, "frTBSeparator2");
    button(findButton_, "FindBtn", ToolbarGlyph::Find, 204, &TfrPreviewForm::FindBtnClick);
    button(helpButton_, "HelpBtn", ToolbarGlyph::Help, 0, &TfrPreviewForm::HelpBtnClick);
    separator(exitSeparator_, "frTBSeparator3");
    button(exitButton_, "ExitBtn", ToolbarGlyph::Exit, 205, &TfrPreviewForm::ExitBtnClick);
    row->addStretch(1);
}

void TfrPreviewForm::CreatePageArea()
{
    pageArea_ = new QWidget(this);
    pageArea_->setObjectName(QStringLiteral("PreviewPanel"));
    scrollBox_ = new QWidget(pageArea_);
    scrollBox_->setObjectName(QStringLiteral("ScrollBox1"));
    scrollBox_->setFocusPolicy(Qt::StrongFocus);
    horizontalStrip_ = Strip(pageArea_);
    verticalStrip_ = Strip(scrollBox_);
    horizontalStrip_->setObjectName(QStringLiteral("BPanel"));
    verticalStrip_->setObjectName(QStringLiteral("RPanel"));

    VScrollBar = PageScrollBar(Qt::Vertical, verticalStrip_);
    pageUpButton_ = new TfrSpeedButton(verticalStrip_);
    pageUpButton_->setIcon(PaintToolbarGlyph(ToolbarGlyph::PageUp));
    pageDownButton_ = new TfrSpeedButton(verticalStrip_);
    pageDownButton_->setIcon(PaintToolbarGlyph(ToolbarGlyph::PageDown));

    pageLabelBevel_ = new QFrame(horizontalStrip_);
    pageLabelBevel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pageLabelBevel_->setGeometry(0, 1, 77, 17);
    pageLabelBevel_->setProperty("Tag", 206);
    pageLabel_ = new QLabel(horizontalStrip_);
    pageLabel_->setGeometry(4, 3, 70, 13);
    pageLabel_->setProperty("Tag", 206);
    horizontalScrollBar_ = PageScrollBar(Qt::Horizontal, horizontalStrip_);
    horizontalScrollBar_->setGeometry(80, 1, 329, 16);

    connect(VScrollBar, &QScrollBar::valueChanged, this,
            [this](int position) { Guarded([&] { VScrollBarChange(position); }); });
    connect(horizontalScrollBar_, &QScrollBar::valueChanged, this,
            [this](int position) { Guarded([&] { HScrollBarChange(position); }); });
    connect(pageUpButton_, &QToolButton::clicked, this, [this] { Guarded([this] { PgUpClick(); }); });
    connect(pageDownButton_, &QToolButton::clicked, this, [this] { Guarded([this] { PgDownClick(); }); });
}

void TfrPreviewForm::CreateZoomMenu()
{
    zoomMenu_ = new QMenu(this);
    zoomItems_ = new QActionGroup(zoomMenu_);
    auto item = [&](QAction*& field, const char* name, const QString& caption, int tag) {
        field = zoomMenu_->addAction(caption);
        field->setObjectName(QLatin1String(name));
        field->setCheckable(true);
        field->setData(tag);
        zoomItems_->addAction(field);
    };
    item(zoom200Item_, "N2001", QStringLiteral("200%"), 200);
    item(zoom150Item_, "N1501", QStringLiteral("150%"), 150);
    item(zoom100Item_, "N1001", QStringLiteral("100%"), 100);
    item(zoom75Item_, "N751", QStringLiteral("75%"), 75);
    item(zoom50Item_, "N501", QStringLiteral("50%"), 50);
    item(zoom25Item_, "N251", QStringLiteral("25%"), 25);
    item(zoom10Item_, "N101", QStringLiteral("10%"), 10);
    item(pageWidthItem_, "N1", QStringLiteral("Page width"), 1);
    item(wholePageItem_, "N2", QStringLiteral("Whole page"), 2);
    item(twoPagesItem_, "N3", QStringLiteral("Two pages"), 3);
    zoom100Item_->setChecked(true);
    connect(zoomItems_, &QActionGroup::triggered, this,
            [this](QAction* chosen) { Guarded([&] { N3Click(chosen); }); });
    editSeparator_ = zoomMenu_->addSeparator();
    editSeparator_->setObjectName(QStringLiteral("N4"));
    editPageItem_ = zoomMenu_->addAction(QStringLiteral("Edit page..."));
    addPageItem_ = zoomMenu_->addAction(QStringLiteral("Add page"));
    removePageItem_ = zoomMenu_->addAction(QStringLiteral("Remove page"));
    editPageItem_->setObjectName(QStringLiteral("N5"));
    addPageItem_->setObjectName(QStringLiteral("N6"));
    removePageItem_->setObjectName(QStringLiteral("N7"));
    connect(editPageItem_, &QAction::triggered, this, [this] { Guarded([this] { EditBtnClick(); }); });
}

void TfrPreviewForm::LoadCaptions()
{
    pageWidthItem_->setText(Text(53020));
    wholePageItem_->setText(Text(53021));
    twoPagesItem_->setText(Text(53022));
    editPageItem_->setText(Text(53029));
    addPageItem_->setText(Text(53030));
    removePageItem_->setText(Text(53031));
    zoomButton_->setToolTip(Text(53024));
    loadButton_->setToolTip(Text(53025));
    saveButton_->setToolTip(Text(53026));
    printButton_->setToolTip(Text(53027));
    findButton_->setToolTip(Text(53028));
    helpButton_->setToolTip(Text(53032));
    exitButton_->setToolTip(Text(53023));
}

bool TfrPreviewForm::HasPages() const
{
    // An empty list counts as no pages, so a true result also means that the first page can be
    // read.
    return Pages != nullptr && Pages->Count() > 0;
}

void TfrPreviewForm::ShowPreview(TfrReport* report)
{
    TakePages(report);
    ConfigureToolbar();
    Init(true);
    horizontalScrollBar_->setValue(0);
    VScrollBar->setValue(0);
    FormShow();
    if (report->ModalPreview)
        exec();
    else
        show();
}

void TfrPreviewForm::FormShow()
{
    // A window shown again has to save its placement again at its next close.
    closing_ = false;
    LoadCaptions();
    ReadFormPlacement(*this);
}

void TfrPreviewForm::FormClose()
{
    // One closing can pass through both closeEvent and done, since QDialog's close handling
    // rejects the dialog. The flag keeps the placement from being written twice.
    if (closing_)
        return;
    closing_ = true;
    try {
        WriteFormPlacement(*this);
    } catch (const std::exception& error) {
        // A placement that cannot be written is reported, but the window still closes.
        ShowErrorBox(error);
    }
}

void TfrPreviewForm::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TfrPreviewForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    QDialog::closeEvent(event);
}

void TfrPreviewForm::TakePages(TfrReport* report)
{
    // Without this, taking pages twice from one report would leave two connections, and the end of
    // an earlier report would clear the pages of a later one.
    QObject::disconnect(reportGone_);
    Report = report;
    Pages.reset();
    Pages = report->TakePreparedPages();
    reportGone_ = connect(report, &QObject::destroyed, this, [this] { ForgetReport(); });
}

// Called from the report's destroyed signal, when the report can no longer be used, so its pointer
// is dropped without a call on it. FormResize then takes its empty branch and leaves nothing to
// scroll.
void TfrPreviewForm::ForgetReport()
{
    QObject::disconnect(reportGone_);
    Report = nullptr;
    Pages.reset();
    FormResize();
    PBox->update();
}

void TfrPreviewForm::ReturnPages()
{
    if (Report == nullptr || Pages == nullptr)
        return;
    Report->SetPreparedPages(std::move(Pages));
}

void TfrPreviewForm::UpdateToolbarButtons()
{
    using namespace preview_button;
    const TfrPreviewButtons buttons = Report->PreviewButtons;
    const bool toolbarHere = toolbar_->parentWidget() == this;
    zoomButton_->setVisible(buttons & pbZoom);
    loadButton_->setVisible(buttons & pbLoad);
    saveButton_->setVisible(buttons & pbSave);
    printButton_->setVisible(buttons & pbPrint);
    findButton_->setVisible(buttons & pbFind);
    pageSetupButton_->setVisible(buttons & pbPageSetup);
    helpButton_->setVisible((buttons & pbHelp) && toolbarHere);
    exitButton_->setVisible((buttons & pbExit) && toolbarHere);
    zoomSeparator_->setVisible(!zoomButton_->isHidden());
    exitSeparator_->setVisible(!findButton_->isHidden() || !helpButton_->isHidden());
    const bool printers = PlatformHasPrinters(Report->Globals());
    printButton_->setEnabled(printers);
    pageSetupButton_->setEnabled(printers && CanRebuildPages());
}

void TfrPreviewForm::ConfigureToolbar()
{
    if (Report == nullptr)
        return;
    UpdateToolbarButtons();
    // Page editing needs a report designer, which this program has none of.
    editSeparator_->setVisible(false);
    editPageItem_->setVisible(false);
    addPageItem_->setVisible(false);
    removePageItem_->setVisible(false);
    switch (Report->InitialZoom) {
    case pzPageWidth: SharedView().Fit = pvPageWidth; break;
    case pzOnePage: SharedView().Fit = pvWholePage; break;
    case pzTwoPages: SharedView().Fit = pvTwoPages; break;
    case pzDefault: break;
    }
    ApplyGrayedButtons(Report->GrayedButtons);
}

void TfrPreviewForm::ApplyGrayedButtons(bool grayed)
{
    for (TfrTBButton* button : toolbarButtons_->findChildren<TfrTBButton*>())
        button->SetGrayedInactive(grayed);
}

void TfrPreviewForm::CheckZoomItem()
{
    QAction* item = nullptr;
    switch (Fit) {
    case pvPageWidth: item = pageWidthItem_; break;
    case pvWholePage: item = wholePageItem_; break;
    case pvTwoPages: item = twoPagesItem_; break;
    case pvFixed: {
        const int tag = RoundHalfEven32(Zoom * 100);
        for (QAction* candidate : zoomItems_->actions())
            if (candidate->data().toInt() == tag && candidate != pageWidthItem_ && candidate != wholePageItem_ &&
                candidate != twoPagesItem_)
                item = candidate;
        break;
    }
    }
    if (item != nullptr)
        item->setChecked(true);
}

TfrPreviewView& TfrPreviewForm::SharedView()
{
    if (Report == nullptr)
        return ownView_;
    TfrViewerServices* services = Report->Globals().ViewerServices.get();
    return services ? services->SharedView : ownView_;
}

void TfrPreviewForm::Init(bool resetPosition)
{
    Zoom = SharedView().Zoom;
    Fit = SharedView().Fit;
    CheckZoomItem();
    if (resetPosition) {
        CurrentPage = 1;
        ViewOffsetX = ViewOffsetY = LastHPos = LastVPos = 0;
        horizontalScrollBar_->setValue(0);
        VScrollBar->setValue(0);
    }
    UpdatePageLabel();
    FormResize();
    if (Pages != nullptr) {
        ReleasePageObjects();
        removePageItem_->setEnabled(Pages->Count() > 1);
    }
    PBox->update();
}

// Drawing a page that is not shown frees its objects; the scratch canvas is never drawn on.
void TfrPreviewForm::ReleasePageObjects()
{
    // A painter needs a device, and one pixel is enough.
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter painter(&scratch);
    PainterCanvas canvas(painter);
    for (int i = 0; i < Pages->Count(); ++i) {
        Pages->Items(i).Shown = 0;
        Pages->Draw(i, canvas, TRect{});
    }
}

void TfrPreviewForm::FitZoom(double available, double paperSize)
{
    // Paper without a size, or a canvas smaller than its margins, keeps the former zoom, so Zoom
    // never turns zero, negative or infinite here. A canvas 820 wide and paper of 1600 give (820 -
    // 20) / 1600 = 0.5 for the page width.
    if (paperSize <= 0)
        return;
    const double zoom = available / paperSize;
    if (zoom > 0 && std::isfinite(zoom))
        Zoom = zoom;
}

void TfrPreviewForm::FormResize()
{
    if (!HasPages()) {
        // An empty pane shows the plain canvas and nothing to scroll.
        horizontalScrollBar_->setRange(0, 0);
        VScrollBar->setRange(0, 0);
        horizontalScrollBar_->setEnabled(false);
        VScrollBar->setEnabled(false);
        Rows.Reset(0);
        PaintEnabled = true;
        return;
    }
    PaintEnabled = false;
    const int canvasWidth = PBox->width();
    const int canvasHeight = PBox->height();
    const int count = Pages->Count();
    CurrentPage = std::clamp(CurrentPage, 1, count);
    const TfrPrinterGeometry& current = Pages->Items(CurrentPage - 1).Geometry;
    switch (Fit) {
    case pvFixed: break;
    case pvPageWidth: FitZoom(canvasWidth - 20, current.PaperW); break;
    case pvWholePage: FitZoom(canvasHeight - 20, current.PaperH); break;
    case pvTwoPages: FitZoom(canvasWidth - 30, 2.0 * current.PaperW); break;
    }
    CheckZoomItem();
    zoomButton_->setText(QString::number(RoundHalfEven32(Zoom * 100)) + QLatin1Char('%'));

    // A negative size from a damaged file lays out as an empty page.
    auto scaled = [this](std::int32_t size) { return std::max(0, RoundHalfEven32(size * Zoom)); };

    int best = 0;
    int run = 0;
    int x = 10;
    for (int i = 0; i < count; ++i) {
        const int right = scaled(Pages->Items(i).Geometry.PaperW) + x + 10;
        if (right > canvasWidth) {
            best = std::max(best, run);
            run = 0;
            x = 10;
        } else {
            x = right;
            ++run;
        }
    }
    best = std::max(best, run);
    int columns = best == 0 ? 1 : best;
    if (Fit == pvWholePage)
        columns = 1;
    else if (Fit == pvTwoPages)
        columns = 2;

    int maxRight = 0;
    int maxBottom = 0;
    int y = 10;
    Rows.Reset(count);
    for (int rowStart = 0; rowStart < count; rowStart += columns) {
        x = 10;
        int rowHeight = 0;
        for (int i = rowStart; i < std::min(count, rowStart + columns); ++i) {
            TfrPreparedPage& page = Pages->Items(i);
            const int w = scaled(page.Geometry.PaperW);
            const int h = scaled(page.Geometry.PaperH);
            const int left = columns == 1 && w < canvasWidth ? (canvasWidth - w) / 2 : x;
            page.ScreenRect = TRect{left, y, left + w, y + h};
            x += w + 10;
            rowHeight = std::max(rowHeight, h);
            maxRight = std::max(maxRight, left + w);
            maxBottom = std::max(maxBottom, y + h);
        }
        Rows.AddRow(rowStart, y, y + rowHeight);
        y += rowHeight + 10;
    }

    auto range = [](int excess) { return excess < 0 ? 0 : excess + 10; };
    horizontalScrollBar_->setRange(0, range(maxRight - canvasWidth));
    VScrollBar->setRange(0, range(maxBottom - canvasHeight));
    horizontalScrollBar_->setEnabled(horizontalScrollBar_->maximum() != 0);
    VScrollBar->setEnabled(VScrollBar->maximum() != 0);
    if (isVisible() && pageArea_->window() == this)
        scrollBox_->setFocus();
    RevealCurrentPage();
    PaintEnabled = true;
    // Pixels scrolled while the layout changed belong to the old layout.
    PBox->update();
}

bool TfrPreviewForm::EditPageOffered() const
{
    return editPageItem_->isVisible();
}

void TfrPreviewForm::ShowScrollStrips(bool vertical, bool horizontal)
{
    verticalStrip_->setVisible(vertical);
    horizontalStrip_->setVisible(horizontal);
    ArrangePageArea();
}

void TfrPreviewForm::ArrangePageArea()
{
    const int width = pageArea_->width();
    const int height = pageArea_->height();
    const bool bottomStrip = !horizontalStrip_->isHidden();
    const bool rightStrip = !verticalStrip_->isHidden();
    const int boxHeight = std::max(0, bottomStrip ? height - 18 : height);
    scrollBox_->setGeometry(0, 0, width, boxHeight);
    horizontalStrip_->setGeometry(0, boxHeight, width, 18);
    verticalStrip_->setGeometry(std::max(0, width - 16), 0, 16, boxHeight);
    PBox->setGeometry(0, 0, std::max(0, rightStrip ? width - 16 : width), boxHeight);

    const int pageDownTop = verticalStrip_->height() - 16;
    const int pageUpTop = pageDownTop - 16;
    pageDownButton_->move(0, pageDownTop);
    pageUpButton_->move(0, pageUpTop);
    VScrollBar->setGeometry(0, 0, 16, std::max(0, pageUpTop - 1));
    const int barWidth = horizontalStrip_->width() - horizontalScrollBar_->x() - (rightStrip ? VScrollBar->width() : 0);
    horizontalScrollBar_->resize(std::max(0, barWidth), horizontalScrollBar_->height());
}

void TfrPreviewForm::RevealCurrentPage()
{
    // Shows the gap above the page too; the bar itself limits values outside its range. The
    // handler then looks at Top - 10 + 11, the first line inside the page.
    if (HasPages())
        VScrollBar->setValue(Pages->Items(CurrentPage - 1).ScreenRect.Top - 10);
}

void TfrPreviewForm::UpdatePageLabel()
{
    if (!HasPages()) {
        pageLabel_->clear();
        return;
    }
    if (PageChangedHook)
        PageChangedHook(this);
    pageLabel_->setText(Text(55004) + QLatin1Char(' ') + QString::number(CurrentPage) + QLatin1Char('/') +
                    QString::number(Pages->Count()));
}

void TfrPreviewForm::VScrollBarChange(int position)
{
    if (!HasPages())
        return;
    // Shifts the pixels already drawn, so that just the uncovered part needs painting: going from
    // 100 to 130 moves them up by 30. LastVPos has to follow each change, or the next shift would
    // be wrong.
    PBox->scroll(0, LastVPos - position);
    LastVPos = position;
    ViewOffsetY = -position;
    // Ten pixels of gap and one more: at position 0 the line is 11, just inside a first page whose
    // top is 10.
    const int line = position + 11;
    // Only the row that starts above the line can hold a page across it.
    const auto [first, last] = Rows.RowAbove(line);
    for (int i = first; i < std::min(last, Pages->Count()); ++i) {
        const TRect& r = Pages->Items(i).ScreenRect;
        // Of several pages across the line the first one wins. A line in the gap between two rows
        // leaves CurrentPage as it was.
        if (r.Top < line && line < r.Bottom) {
            CurrentPage = i + 1;
            UpdatePageLabel();
            return;
        }
    }
}

void TfrPreviewForm::HScrollBarChange(int position)
{
    if (!HasPages())
        return;
    PBox->scroll(LastHPos - position, 0);
    LastHPos = position;
    ViewOffsetX = -position;
}

// Needs no check for pages of its own, because both calls below make it.
void TfrPreviewForm::PgUpClick()
{
    if (CurrentPage > 1)
        --CurrentPage;
    UpdatePageLabel();
    RevealCurrentPage();
}

void TfrPreviewForm::PgDownClick()
{
    if (!HasPages())
        return;
    if (CurrentPage < Pages->Count())
        ++CurrentPage;
    UpdatePageLabel();
    RevealCurrentPage();
}

void TfrPreviewForm::ZoomBtnClick()
{
    editSeparator_->setVisible(false);
    editPageItem_->setVisible(false);
    addPageItem_->setVisible(false);
    removePageItem_->setVisible(false);
    zoomMenu_->popup(zoomButton_->mapToGlobal(QPoint(0, zoomButton_->height())));
}

void TfrPreviewForm::N3Click(QAction* item)
{
    if (!HasPages())
        return;
    ViewOffsetX = 0;
    switch (const int tag = item->data().toInt()) {
    case 1: Fit = pvPageWidth; break;
    case 2: Fit = pvWholePage; break;
    case 3: Fit = pvTwoPages; break;
    default:
        Fit = pvFixed;
        Zoom = tag / 100.0;
        break;
    }
    item->setChecked(true);
    horizontalScrollBar_->setValue(0);
    FormResize();
    SharedView().Zoom = Zoom;
    SharedView().Fit = Fit;
    PBox->update();
}

void TfrPreviewForm::WheelScrollUp()
{
    VScrollBar->setValue(VScrollBar->value() - VScrollBar->singleStep() * WheelFactor);
}

void TfrPreviewForm::WheelScrollDown()
{
    VScrollBar->setValue(VScrollBar->value() + VScrollBar->singleStep() * WheelFactor);
}

// Makes the wheel work over the whole of the given window and its children, and raises a notch
// from 10 to 30 pixels.
void TfrPreviewForm::TakeOverWheel(QWidget* window)
{
    wheel_->Source = window;
    WheelFactor = 3;
}

bool TfrPreviewForm::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (!HasPages())
        return false;
    const bool ctrl = modifiers & Qt::ControlModifier;
    auto stepBy = [](QScrollBar* bar, int step) { bar->setValue(bar->value() + step); };
    switch (key) {
    case Qt::Key_Up: stepBy(VScrollBar, -kSmallStep); return true;
    case Qt::Key_Down: stepBy(VScrollBar, kSmallStep); return true;
    case Qt::Key_Left: stepBy(horizontalScrollBar_, -kSmallStep); return true;
    case Qt::Key_Right: stepBy(horizontalScrollBar_, kSmallStep); return true;
    case Qt::Key_PageUp:
        if (ctrl)
            PgUpClick();
        else
            stepBy(VScrollBar, -kLargeStep);
        return true;
    case Qt::Key_PageDown:
        if (ctrl)
            PgDownClick();
        else
            stepBy(VScrollBar, kLargeStep);
        return true;
    case Qt::Key_Space: ZoomBtnClick(); return true;
    case Qt::Key_Escape: ExitBtnClick(); return true;
    default: break;
    }
    if (!ctrl) {
        if (key != Qt::Key_F3)
            return false;
        if (!SearchText.empty())
            FindNext();
        return true;
    }
    switch (key) {
    case Qt::Key_Home: VScrollBar->setValue(0); break;
    case Qt::Key_End:
        CurrentPage = Pages->Count();
        RevealCurrentPage();
        break;
    case Qt::Key_O: LoadBtnClick(); break;
    case Qt::Key_S: SaveBtnClick(); break;
    case Qt::Key_P:
        if (printButton_->isEnabled())
            PrintBtnClick();
        break;
    case Qt::Key_F: FindBtnClick(); break;
    case Qt::Key_E:
        if (editPageItem_->isVisible())
            EditBtnClick();
        break;
    default: break;
    }
    return true;
}

void TfrPreviewForm::PrintBtnClick()
{
    if (!HasPages())
        return;
    TfrGlobals& engine = Report->Globals();
    if (!PlatformHasPrinters(engine))
        return;
    TfrPrintChoice choice;
    choice.Copies = Report->DefaultCopies;
    choice.Collate = Report->DefaultCollate;
    TfrViewerServices* viewer = engine.ViewerServices.get();
    if (!viewer)
        return;
    TfrPrinter& printer = *engine.ReportPrinter;
    const int printerBefore = printer.PrinterIndex;
    if (Report->ShowPrintDialog && !viewer->AskPrintChoice(*Report, CurrentPage, Pages->Count(), choice))
        return;
    if (Report->RebuildPrinter && printer.PrinterIndex != printerBefore && CanRebuildPages()) {
        // Pages laid out for another printer's paper are built again before they print; the pages
        // shown stay, and nothing prints, when that fails.
        if (!Report->SwitchPrinter(printerBefore, printer.PrinterIndex) || !Report->BuildFromTemplate())
            return;
        TakePages(Report);
    }
    // The pages come back whether the job succeeds or not, so that the pane never ends up empty.
    WithPagesReturned([&](TfrReport& report) { viewer->PrintPrepared(report, choice); });
}

bool TfrPreviewForm::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // Keys reach the map only while the page area is in this window (a pane's window takes them).
        if ((watched == this || watched == scrollBox_) && pageArea_->window() == this) {
            auto* key = static_cast<QKeyEvent*>(event);
            bool consumed = true;
            Guarded([&] { consumed = FormKeyDown(key->key(), key->modifiers()); });
            return consumed;
        }
        break;
    case QEvent::Resize:
        if (watched == pageArea_)
            ArrangePageArea();
        else if (watched == toolbar_)
            toolbarBevel_->resize(toolbar_->width(), 2);
        break;
    default: break;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrPreviewForm::resizeEvent(QResizeEvent* event)
{
    int top = 0;
    if (toolbar_->parentWidget() == this) {
        toolbar_->setGeometry(0, 0, width(), toolbar_->height());
        top = toolbar_->isHidden() ? 0 : toolbar_->height();
    }
    if (pageArea_->parentWidget() == this)
        pageArea_->setGeometry(0, top, width(), std::max(0, height() - top));
    QDialog::resizeEvent(event);
}

// Enter, Esc and the arrows neither press buttons nor move the focus here.
void TfrPreviewForm::keyPressEvent(QKeyEvent* event)
{
    // Keys with a meaning were used up in eventFilter; the others stop here, before QDialog can
    // act on them.
    event->ignore();
}

bool TfrPreviewForm::focusNextPrevChild(bool)
{
    // False tells Qt that the focus did not move, so Tab leaves it where it is.
    return false;
}
