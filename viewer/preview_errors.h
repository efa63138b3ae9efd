#pragma once
// The program's error box: errors that would otherwise cross the event loop are caught by the handler
// that ran the work and shown here, with the application's title as caption and the error's message.
#include <QString>
#include <exception>
#include <functional>

void ShowErrorBox(const QString& message);
void ShowErrorBox(const std::exception& error);
// Runs the work of an event handler; an error it raises is shown in the box, never passed on.
void Guarded(const std::function<void()>& work);
// The message of an error: messages are UTF-8, or code-page-1251 program text when they are not valid UTF-8.
QString ErrorMessage(const std::exception& error);

// Replaces the box (tests answer it); an empty function brings the message box back. Returns the
// replaced one.
using ErrorBoxFunction = std::function<void(const QString& message)>;
ErrorBoxFunction SetErrorBox(ErrorBoxFunction box);
