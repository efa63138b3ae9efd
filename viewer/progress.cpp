#include "viewer/progress.h"

#include "platform/codepage.h"
#include "report/locale.h"
#include "report/report.h"
#include "report/engine.h"
#include "viewer/preview_errors.h"
#include "viewer/viewer_services.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kCancelTextId = 55001;
constexpr int kCancelResult = 2;
// The message that starts the job once the modal loop runs.
const QEvent::Type kStartJobEvent = static_cast<QEvent::Type>(QEvent::User + 1);

QLabel* CentredLabel(QWidget* parent, int top)
{
    auto* label = new QLabel(parent);
    label->setGeometry(20, top, 237, 13);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    return label;
}

} // namespace

TfrProgressForm::TfrProgressForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowStaysOnTopHint)
{
    setFixedSize(278, 106);
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    formFont.setPixelSize(11);
    setFont(formFont);
    progressLabel_ = CentredLabel(this, 26);
    progressLabel_->setText(QStringLiteral("1"));
    scriptLabel_ = CentredLabel(this, 42);
    cancelButton_ = new QPushButton(this);
    cancelButton_->setGeometry(100, 68, 75, 25);
    cancelButton_->setAutoDefault(false);
    connect(cancelButton_, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
    progressLabel_->setObjectName(QStringLiteral("Label1"));
    scriptLabel_->setObjectName(QStringLiteral("Label2"));
    cancelButton_->setObjectName(QStringLiteral("Button1"));
}

TfrProgressForm::~TfrProgressForm() = default;

void TfrProgressForm::LoadCaptions()
{
    cancelButton_->setText(FromProgramText(ResourceText(kCancelTextId)));
}

int TfrProgressForm::RunJob(TfrReport* report)
{
    LoadCaptions();
    JobReport = report;
    scriptLabel_->clear();
    cancelled_ = false;
    QCoreApplication::postEvent(this, new QEvent(kStartJobEvent));
    return exec();
}

void TfrProgressForm::customEvent(QEvent* event)
{
    if (event->type() != kStartJobEvent || !JobProc)
        return;
    jobRunning_ = true;
    Guarded([this] { JobProc(this); });
    // A job that called done() has already hidden the window, so its own result stands even if
    // Cancel was pressed meanwhile.
    jobRunning_ = false;
    // A job that failed before it could set a result leaves the window up; a Cancel pressed while
    // it ran ends the loop now.
    if (cancelled_ && isVisible())
        done(kCancelResult);
}

void TfrProgressForm::Button1Click()
{
    if (JobReport)
        JobReport->Terminated = true;
    cancelled_ = true;
    setResult(kCancelResult);
    if (!jobRunning_)
        done(kCancelResult);
}

void TfrProgressForm::reject()
{
    // Esc and closing the window arrive here. QDialog's own reject() would end the loop while the
    // job is still running.
    Guarded([this] { Button1Click(); });
}

void TfrProgressForm::SetProgressText(const std::string& text)
{
    progressLabel_->setText(FromProgramText(text));
}

void TfrProgressForm::SetScriptText(const std::string& text)
{
    scriptLabel_->setText(FromProgramText(text));
}

TfrProgressForm& ProgressWindow(TfrGlobals& engine)
{
    auto* viewer = dynamic_cast<ViewerServices*>(engine.ViewerServices.get());
    if (!viewer)
        throw std::logic_error("The viewer's services are not installed");
    return viewer->ProgressWindow();
}
