#include "viewer/preview.h"

#include <QPainter>
#include <QVBoxLayout>

TfrPreview::TfrPreview(QWidget* owner) : QFrame(owner)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setAutoFillBackground(true);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0); // inside the frame already
    layout_->setSpacing(0);
    // Holds the page area's place until the first report is shown.
    layout_->addStretch(1);

    HostedForm = std::make_unique<TfrPreviewForm>();
    HostedForm->PageChangedHook = [this](TfrPreviewForm*) { DoPageChanged(); };
    HostedForm->LoadCaptions();
    SetScrollBars(ssBoth);
}

TfrPreview::~TfrPreview()
{
    // The report owns its pages again; the hosted window takes its page area and toolbar with it,
    // wherever they sit.
    HostedForm->ReturnPages();
    HostedForm.reset();
}

void TfrPreview::ReportRemoved(TfrReport* report)
{
    // The pane may be showing another report, which must stay.
    if (HostedForm->Report == report)
        HostedForm->ForgetReport();
}

void TfrPreview::SetScrollBars(TScrollStyle style)
{
    scrollBars_ = style;
    HostedForm->ShowScrollStrips(style == ssVertical || style == ssBoth, style == ssHorizontal || style == ssBoth);
}

void TfrPreview::SetShowToolbar(bool show)
{
    showToolbar_ = show;
    PlaceToolbar();
    if (HostedForm->Report != nullptr)
        HostedForm->UpdateToolbarButtons();
}

void TfrPreview::PlaceToolbar()
{
    QWidget* toolbar = HostedForm->Toolbar();
    const bool here = toolbar->parentWidget() == this;
    if (showToolbar_ && !here) {
        layout_->insertWidget(0, toolbar);
        toolbar->show();
    } else if (!showToolbar_ && here) {
        layout_->removeWidget(toolbar);
        toolbar->setParent(HostedForm.get());
        toolbar->show();
    }
}

void TfrPreview::AddBottomControl(QWidget* control)
{
    layout_->addWidget(control);
}

void TfrPreview::AttachReport(TfrReport* report)
{
    QWidget* pageArea = HostedForm->PageArea();
    if (!attached_) {
        // The page area stays in the pane from now on.
        const int place = showToolbar_ ? 1 : 0;
        delete layout_->takeAt(place);
        layout_->insertWidget(place, pageArea, 1);
        attached_ = true;
    }
    PlaceToolbar();
    pageArea->show();
    layout_->activate();
    HostedForm->TakePages(report);
    HostedForm->ConfigureToolbar();
    HostedForm->Init(true);
    if (PopupMenu != nullptr)
        HostedForm->PopupMenu = PopupMenu;
    if (window() != this)
        HostedForm->TakeOverWheel(window());
    update();
}

void TfrPreview::ReturnPages()
{
    HostedForm->ReturnPages();
}

int TfrPreview::CurrentPage() const
{
    return HostedForm->CurrentPage;
}

void TfrPreview::Print()
{
    HostedForm->PrintBtnClick();
}

void TfrPreview::DoPageChanged()
{
    if (OnPageChanged)
        OnPageChanged(this, HostedForm->CurrentPage);
}

void TfrPreview::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    // attached_ is never cleared, so the caption does not come back after ReturnPages.
    if (attached_ || Caption.isEmpty())
        return;
    QPainter painter(this);
    painter.drawText(contentsRect(), Qt::AlignCenter, Caption);
}
