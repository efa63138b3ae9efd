#pragma once
// The two questions an expression may put to the user while a report is built (INPUT and
// MESSAGEBOX). The viewer installs the program's dialogs at start-up; without them (a program or test
// with no windows) no question is shown.
#include <cstdint>
#include <string>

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

class TfrUserDialogs {
public:
    virtual ~TfrUserDialogs() = default;

    // Texts in the program code page. The edited text, or defaultText when the box is cancelled.
    virtual std::string InputBox(const std::string& caption, const std::string& prompt,
                                 const std::string& defaultText) = 0;
    // The pressed button.
    virtual TfrMessageBoxAnswer MessageBox(const std::string& text, const std::string& caption,
                                           std::int32_t flags) = 0;
};
