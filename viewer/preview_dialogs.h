#pragma once
// The platform dialogs and questions of the preview window's commands: the file pickers, the
// question before a file is replaced, the page-setup dialog and the help pop-up. The window reaches
// each through a function it holds, which tests answer in place of the user.
#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QWidget;

// One entry of the save dialog's list of file types: its text and its mask ("*.frp").
struct TfrFileType {
    QString Description;
    QString Mask;
};

// The paper and margins the page-setup dialog starts from and gives back.
struct TfrPageSetupChoice {
    std::string PrinterName; // program code page
    std::int32_t PaperSize = 9; // Windows paper code; 256 a custom size
    std::int32_t PaperWidth = 0;  // 0.1 mm, portrait
    std::int32_t PaperHeight = 0; // 0.1 mm, portrait
    std::uint8_t Orientation = 0; // 0 portrait, 1 landscape
    std::array<std::int32_t, 4> Margins{}; // left, top, right, bottom in 0.01 mm
};

// The open dialog with the filter given (Qt's form, "Text (*.ext)"); empty when cancelled.
QString AskOpenFileName(QWidget* owner, const QString& filter);
// The save dialog with these file types; typeIndex (1-based) is the type preselected and, when a
// name is chosen, the type chosen. Empty when cancelled. It asks itself before replacing the file
// chosen.
QString AskSaveFileName(QWidget* owner, const std::vector<TfrFileType>& types, int& typeIndex);
// Whether the existing file may be replaced.
bool AskReplaceFile(QWidget* owner, const QString& fileName);
// Qt's page-setup dialog for the printer of that name; false when cancelled (choice unchanged).
bool AskPageSetup(QWidget* owner, TfrPageSetupChoice& choice);
// Pops up the help text of a help context at a point of the screen; nothing for a context without
// a text.
void ShowHelpPopup(int context, const QPoint& globalPosition);
// The help text of a context: the hint of the command the context belongs to; empty for others.
QString HelpContextText(int context);

// The name with its extension replaced by extension (".frp"), or extension appended when it has
// none; the directory's name is left alone.
QString ChangeFileExt(const QString& fileName, const QString& extension);
