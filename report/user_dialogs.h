#pragma once
// The two questions an expression may put to the user while a report is built (INPUT and
// MESSAGEBOX), and the forms dialog pages are shown in. The viewer installs the program's dialogs at
// start-up; without them (a program or test with no windows) no question and no form is shown.
#include <cstdint>
#include <memory>
#include <string>

class QWidget;

// Buttons, icons and default buttons of a message box, as their flags combine them.
namespace message_box_flag {
constexpr std::int32_t kOk = 0;
constexpr std::int32_t kOkCancel = 1;
constexpr std::int32_t kAbortRetryIgnore = 2;
constexpr std::int32_t kYesNoCancel = 3;
constexpr std::int32_t kYesNo = 4;
constexpr std::int32_t kRetryCancel = 5;
constexpr std::int32_t kButtonsMask = 0xF;
constexpr std::int32_t kIconError = 16;
constexpr std::int32_t kIconQuestion = 32;
constexpr std::int32_t kIconWarning = 48;
constexpr std::int32_t kIconInformation = 64;
constexpr std::int32_t kIconMask = 0xF0;
constexpr std::int32_t kDefaultButton2 = 0x100;
constexpr std::int32_t kDefaultButton3 = 0x200;
constexpr std::int32_t kDefaultButtonMask = 0xF00;
} // namespace message_box_flag

// The button a message box reports as pressed.
enum TfrMessageBoxAnswer : std::int32_t {
    idNone = 0,
    idOk = 1,
    idCancel = 2,
    idAbort = 3,
    idRetry = 4,
    idIgnore = 5,
    idYes = 6,
    idNo = 7,
};

// The window of a dialog page while its report is built. Modal results: 0 none yet, 1 OK, 2 Cancel.
class TfrDialogPageForm {
public:
    virtual ~TfrDialogPageForm() = default;

    // The widget the page's controls are placed on.
    virtual QWidget* Host() = 0;
    // Border style (3 fixed, 2 resizable), caption (program code page), colour as objects store it,
    // bounds, and position (0 as designed, 4 centred on the screen).
    virtual void Configure(std::uint8_t borderStyle, const std::string& caption, std::int32_t color, int left,
                           int top, int width, int height, std::uint8_t position) = 0;
    virtual std::int32_t ModalResult() const = 0;
    virtual void SetModalResult(std::int32_t result) = 0;
    // Shows the form modally, the progress window hidden meanwhile; the result it closed with.
    virtual std::int32_t ShowModal() = 0;
};

class TfrUserDialogs {
public:
    virtual ~TfrUserDialogs() = default;

    // Texts in the program code page. The edited text, or defaultText when the box is cancelled.
    virtual std::string InputBox(const std::string& caption, const std::string& prompt,
                                 const std::string& defaultText) = 0;
    // The pressed button.
    virtual TfrMessageBoxAnswer MessageBox(const std::string& text, const std::string& caption,
                                           std::int32_t flags) = 0;
    // A new form for a dialog page; nullptr where no form can be shown.
    virtual std::unique_ptr<TfrDialogPageForm> CreateDialogPageForm() { return nullptr; }
};
