#pragma once
// Finding a window's controls by the object names they carry, for tests that look at controls the
// window keeps private.
#include <QObject>
#include <QString>
#include <QWidget>
#include <stdexcept>
#include <string>

namespace preview_fixture {

// The part with this object name among the children of parent (a dialog, or a preview window's
// toolbar, page area or zoom menu); a part that is not there fails the test.
template <typename Part = QWidget>
Part* Named(const QObject* parent, const char* name)
{
    auto* part = parent->findChild<Part*>(QLatin1String(name));
    if (part == nullptr)
        throw std::logic_error(std::string("no part named ") + name);
    return part;
}

} // namespace preview_fixture
