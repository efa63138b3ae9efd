#pragma once
// Message boxes the runtime shows: text and caption in the program's code page, with the error icon.
#include <string>

// Shows the error box through the engine's ErrorBoxHandler when one is set, else as a modal Qt
// message box.
void ShowErrorBox(const std::string& text, const std::string& caption);
