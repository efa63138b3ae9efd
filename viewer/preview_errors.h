#pragma once
// The program's error box: errors that would otherwise cross the event loop are caught by the handler
// that ran the work and shown here, with the application's title as caption and the error's message.
// The runtime's errors come here too, through the engine's ErrorBoxHandler that the viewer installs.
#include <QString>
#include <exception>
#include <functional>
#include <string>

class TfrGlobals;

// Shows the box; an empty caption gives the application's title. While a test or a program without
// windows has replaced the engine's ErrorBoxHandler, the error goes there instead (in the program
// code page).
void ShowErrorBox(const QString& message, const QString& caption = {});
void ShowErrorBox(const std::exception& error);
// Runs the work of an event handler; an error it raises is shown in the box, never passed on.
void Guarded(const std::function<void()>& work);
// The message of an error: messages are UTF-8, or code-page-1251 program text when they are not valid UTF-8.
QString ErrorMessage(const std::exception& error);

// Makes the viewer's box the engine's ErrorBoxHandler (InstallViewerServices does this).
void InstallErrorBox(TfrGlobals& engine);
