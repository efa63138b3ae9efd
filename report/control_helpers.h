#pragma once
// Two small helpers over the controls of the runtime's forms.
#include <vector>

class QPoint;
class QWidget;

// Enables or disables each control; a label takes the window-text or grey-text colour, any other
// control the window or button-face background, so a disabled field looks disabled.
void SetControlsEnabled(const std::vector<QWidget*>& controls, bool enabled);

// The innermost visible child control of parent under point (in parent's client coordinates), or nullptr.
QWidget* DeepestControlAt(QWidget* parent, QPoint point);
