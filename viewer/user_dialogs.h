#pragma once
// The program's answers to INPUT and MESSAGEBOX: Qt's input dialog and message box.
class TfrGlobals;

// Installs them as the engine's UserDialogs.
void InstallUserDialogs(TfrGlobals& engine);
