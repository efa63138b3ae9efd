#pragma once
// The window a dialog page of a report is shown in while the report is built: the page's controls
// on it, its caption, colour, bounds and border as the page sets them, shown modally with the
// progress window out of the way.
#include "report/user_dialogs.h"

#include <QDialog>

class TfrGlobals;

class TfrDialogPageWindow final : public QDialog, public TfrDialogPageForm {
public:
    // The progress window it steps out of is the one of the engine's viewer services; with no
    // engine, or none with the viewer's services, there is none to hide.
    explicit TfrDialogPageWindow(TfrGlobals* engine = nullptr);

    QWidget* Host() override { return this; }
    void Configure(std::uint8_t borderStyle, const std::string& caption, std::int32_t color, int left, int top,
                   int width, int height, std::uint8_t position) override;
    std::int32_t ModalResult() const override { return modalResult_; }
    // While the window is shown, a result closes it.
    void SetModalResult(std::int32_t result) override;
    std::int32_t ShowModal() override;

    void done(int result) override;

private:
    TfrGlobals* engine_ = nullptr;
    std::int32_t modalResult_ = 0;
};
