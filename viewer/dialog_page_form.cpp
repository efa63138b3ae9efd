#include "viewer/dialog_page_form.h"

#include "platform/codepage.h"
#include "platform/color.h"
#include "report/engine.h"
#include "viewer/progress.h"
#include "viewer/viewer_services.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

constexpr std::uint8_t kResizableBorder = 2;
constexpr std::uint8_t kScreenCenter = 4;
constexpr std::int32_t kCancelResult = 2;

} // namespace

TfrDialogPageWindow::TfrDialogPageWindow(TfrGlobals* engine) : engine_(engine)
{
    setModal(true);
}

void TfrDialogPageWindow::Configure(std::uint8_t borderStyle, const std::string& caption, std::int32_t color,
                                    int left, int top, int width, int height, std::uint8_t position)
{
    setWindowTitle(FromProgramText(caption));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ToQColor(color));
    setPalette(colours);
    setAutoFillBackground(true);
    QRect bounds(left, top, width, height);
    if (position == kScreenCenter) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            bounds.moveCenter(screen->availableGeometry().center());
    }
    setGeometry(bounds);
    if (borderStyle == kResizableBorder) {
        // Lifts the limits that setFixedSize may have left from an earlier call.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        setFixedSize(width, height);
    }
}

void TfrDialogPageWindow::SetModalResult(std::int32_t result)
{
    modalResult_ = result;
    // A result of 0, or one set while the window is hidden, is stored without closing anything.
    if (isVisible() && result != 0)
        done(result);
}

void TfrDialogPageWindow::done(int result)
{
    // Closing the window without a result answers as Cancel.
    modalResult_ = result == QDialog::Rejected ? kCancelResult : result;
    // Esc and the close button arrive as 0 and so return 2.
    QDialog::done(modalResult_);
}

std::int32_t TfrDialogPageWindow::ShowModal()
{
    TfrProgressForm* progress = nullptr;
    if (engine_ != nullptr && dynamic_cast<ViewerServices*>(engine_->ViewerServices.get()) != nullptr)
        progress = &ProgressWindow(*engine_);
    const bool progressShown = progress != nullptr && progress->isVisible();
    if (progressShown)
        progress->hide();
    exec();
    if (progressShown)
        progress->show();
    return modalResult_;
}
