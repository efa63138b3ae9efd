#include "viewer/user_dialogs.h"

#include "platform/codepage.h"
#include "report/engine.h"
#include "report/user_dialogs.h"
#include "viewer/dialog_page_form.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace {

// Pairs a Qt button with the answer the caller gets for it.
struct ButtonAnswer {
    QMessageBox::StandardButton Button;
    TfrMessageBoxAnswer Answer;
};

// The buttons of a message box in their order, by the flags' button set.
std::vector<ButtonAnswer> ButtonsOf(std::int32_t flags)
{
    using namespace message_box_flag;
    switch (flags & kButtonsMask) {
    case kOkCancel:
        return {{QMessageBox::Ok, idOk}, {QMessageBox::Cancel, idCancel}};
    case kAbortRetryIgnore:
        return {{QMessageBox::Abort, idAbort}, {QMessageBox::Retry, idRetry}, {QMessageBox::Ignore, idIgnore}};
    case kYesNoCancel:
        return {{QMessageBox::Yes, idYes}, {QMessageBox::No, idNo}, {QMessageBox::Cancel, idCancel}};
    case kYesNo:
        return {{QMessageBox::Yes, idYes}, {QMessageBox::No, idNo}};
    case kRetryCancel:
        return {{QMessageBox::Retry, idRetry}, {QMessageBox::Cancel, idCancel}};
    // An unknown button set also ends here, so a box has at least an OK button.
    default:
        return {{QMessageBox::Ok, idOk}};
    }
}

QMessageBox::Icon IconOf(std::int32_t flags)
{
    using namespace message_box_flag;
    switch (flags & kIconMask) {
    case kIconError:
        return QMessageBox::Critical;
    case kIconQuestion:
        return QMessageBox::Question;
    case kIconWarning:
        return QMessageBox::Warning;
    case kIconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

class QtUserDialogs final : public TfrUserDialogs {
public:
    // The engine that holds these dialogs.
    explicit QtUserDialogs(TfrGlobals& engine) : engine_(engine) {}

    std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultText) override
    {
        // activeWindow() may be null; the dialog then simply has no parent.
        QInputDialog dialog(QApplication::activeWindow());
        dialog.setWindowTitle(FromProgramText(caption));
        dialog.setLabelText(FromProgramText(prompt));
        dialog.setTextValue(FromProgramText(defaultText));
        // Cancel returns the default text, so the caller cannot tell it from accepting the default
        // unchanged.
        if (dialog.exec() != QDialog::Accepted)
            return defaultText;
        return ToProgramText(dialog.textValue());
    }

    TfrMessageBoxAnswer MessageBox(const std::string& text, const std::string& caption, std::int32_t flags) override
    {
        // Created with no buttons, so that only those of the list below appear.
        QMessageBox box(IconOf(flags), FromProgramText(caption), FromProgramText(text), QMessageBox::NoButton,
                        QApplication::activeWindow());
        const std::vector<ButtonAnswer> buttons = ButtonsOf(flags);
        for (const ButtonAnswer& button : buttons)
            box.addButton(button.Button);
        // The shift turns the masked bits into an index into the list: 0x100 gives 1, which is No
        // in a Yes/No box. It counts in list order, whatever order the style shows the buttons in.
        // An index past the end leaves the default to Qt.
        const std::size_t defaultIndex = static_cast<std::size_t>((flags & message_box_flag::kDefaultButtonMask) >> 8);
        if (defaultIndex < buttons.size())
            box.setDefaultButton(buttons[defaultIndex].Button);
        box.exec();
        // If no button was clicked this is NoButton, which matches no entry in the list.
        const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
        for (const ButtonAnswer& button : buttons)
            if (button.Button == pressed)
                return button.Answer;
        // Closed without a button: the box's cancel answer, as Esc gives it.
        return buttons.size() > 1 ? idCancel : idOk;
    }

    std::unique_ptr<TfrDialogPageForm> CreateDialogPageForm() override
    {
        return std::make_unique<TfrDialogPageWindow>(&engine_);
    }

private:
    TfrGlobals& engine_;
};

} // namespace

void InstallUserDialogs(TfrGlobals& engine)
{
    engine.UserDialogs = std::make_unique<QtUserDialogs>(engine);
}
