/*
 * Recolours and enables groups of form controls, and finds the innermost control under a point by
 * a recursive search through child widgets.
 */
#include "report/control_helpers.h"

#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace {

// The system colours the helper uses, as the desktop shows them by default.
const QColor kWindowText(0, 0, 0);
const QColor kGrayText(0x6D, 0x6D, 0x6D);
const QColor kWindow(0xFF, 0xFF, 0xFF);
const QColor kButtonFace(0xF0, 0xF0, 0xF0);

std::vector<QWidget*> ChildControls(QWidget* parent)
{
    // Qt keeps children in stacking order, the topmost last. Child windows such as dialogs are
    // left out, as their positions are not relative to parent.
    std::vector<QWidget*> children;
    for (QObject* child : parent->children())
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow())
            children.push_back(widget);
    return children;
}

} // namespace

void SetControlsEnabled(const std::vector<QWidget*>& controls, bool enabled)
{
    for (QWidget* control : controls) {
        QPalette palette = control->palette();
        if (qobject_cast<QLabel*>(control)) {
            palette.setColor(QPalette::WindowText, enabled ? kWindowText : kGrayText);
        } else {
            palette.setColor(QPalette::Base, enabled ? kWindow : kButtonFace);
            palette.setColor(QPalette::Window, enabled ? kWindow : kButtonFace);
        }
        control->setPalette(palette);
        control->setEnabled(enabled);
    }
}

QWidget* DeepestControlAt(QWidget* parent, QPoint point)
{
    // Searching backwards lets the topmost of two overlapping controls win.
    const std::vector<QWidget*> children = ChildControls(parent);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        QWidget* child = *it;
        if (child->isHidden() || !child->geometry().contains(point))
            continue;
        // Only a control without child controls is a hit; a container is never returned itself.
        if (ChildControls(child).empty())
            return child;
        // The point moves into the child's coordinates: (50, 40) over a child at (30, 10) becomes
        // (20, 30).
        if (QWidget* inner = DeepestControlAt(child, point - child->pos()))
            return inner;
        // A container with children that are all missed: the search goes on with earlier siblings.
    }
    return nullptr;
}
