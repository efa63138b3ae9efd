#pragma once
// The program's answers to INPUT and MESSAGEBOX (Qt's input dialog and message box) and the windows
// of dialog pages.
class TfrGlobals;

// Installs them as the engine's UserDialogs.
void InstallUserDialogs(TfrGlobals& engine);
