/*
 * Finds objects by objectName, ignoring letter case. A global search looks through the top-level
 * widgets first and then the application object's direct children, so a form hides a data module
 * of the same name.
 */
#include "platform/dataset_components.h"

#include "platform/codepage.h"

#include <QApplication>
#include <QWidget>

namespace {

bool HasName(const QObject* object, std::string_view name)
{
    return !name.empty() && !object->objectName().isEmpty() && SameText1251(ToProgramText(object->objectName()), name);
}

} // namespace

QObject* FindOwnedComponent(const QObject* owner, std::string_view name)
{
    if (owner == nullptr)
        return nullptr;
    for (QObject* child : owner->children())
        if (HasName(child, name))
            return child;
    return nullptr;
}

QObject* FindGlobalComponent(std::string_view name)
{
    // Without a QApplication there are no widgets to ask.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        for (QWidget* form : QApplication::topLevelWidgets())
            if (HasName(form, name))
                return form;
    return FindOwnedComponent(QCoreApplication::instance(), name);
}
