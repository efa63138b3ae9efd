#pragma once
// How the runtime reports an error to the user: text and caption in the program's code page. The
// report layer shows nothing itself; the handler the viewer installs in the engine shows the box.
#include <string>

// Passes the error to the engine's ErrorBoxHandler; with no engine or no handler (a program without
// windows) it is written to stderr.
void ReportError(const std::string& text, const std::string& caption);
