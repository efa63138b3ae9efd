#pragma once
// Message boxes the runtime shows: text and caption in the program's code page, with the error icon.
#include <functional>
#include <string>

using ErrorBoxHandler = std::function<void(const std::string& text, const std::string& caption)>;

// Shows the error box through the current handler (a modal Qt message box unless replaced).
void ShowErrorBox(const std::string& text, const std::string& caption);
// Replaces the handler, for tests and for a program without windows; returns the previous one.
ErrorBoxHandler SetErrorBoxHandler(ErrorBoxHandler handler);
