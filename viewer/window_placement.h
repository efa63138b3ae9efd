#pragma once
// The saved position, size and maximized state of the stand-alone preview window. The per-user
// registry key of the original platform is a per-user settings file here: RegistryRoot names it, a
// window's section is "Form/" + its class name, and every value is kept as text (integers in decimal,
// Booleans as "1" and "0").
#include <QString>

class QWidget;

// The module's start and end; starts and ends pair up, and only the outermost pair sets and clears
// RegistryRoot. main() starts it before anything else.
void StartWindowPlacement();
void EndWindowPlacement();
// "Software\Talwick" while started, empty otherwise.
const QString& RegistryRoot();

// Writes XPosition, YPosition, Width, Height and Maximized of the window into its section. Both do
// nothing while the module is not started.
void WriteFormPlacement(const QWidget& form);
// Makes the window normal unless the stored Maximized (default True) says maximized, then sets its
// bounds to the stored ones, each value defaulting to the window's current one.
void ReadFormPlacement(QWidget& form);

// Keeps the module started for a scope (main() and tests).
class WindowPlacementScope {
public:
    WindowPlacementScope() { StartWindowPlacement(); }
    ~WindowPlacementScope() { EndWindowPlacement(); }
    WindowPlacementScope(const WindowPlacementScope&) = delete;
    WindowPlacementScope& operator=(const WindowPlacementScope&) = delete;
};
