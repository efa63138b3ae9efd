#pragma once
// How the runtime reports an error to the user: text and caption in the program's code page. The
// report layer shows nothing itself; the handler the viewer installs in the engine shows the box.
#include <string>

class TfrGlobals;

// Passes the error to the engine's ErrorBoxHandler; with no handler (a program without windows) it
// is written to stderr.
void ReportError(const TfrGlobals& engine, const std::string& text, const std::string& caption);
