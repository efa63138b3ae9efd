#pragma once
// Named components, in place of the class library's: a component's components are its QObject
// children, and the program's top-level components are its forms (top-level widgets) and its data
// modules (objects whose parent is the application object). Names are objectNames, compared in the
// program code page without regard to letter case; unnamed objects are never found.
#include "platform/talwick_error.h"

#include <QObject>
#include <string_view>

// The class library's error for a class or component that cannot be found.
class EClassNotFound : public TalwickError {
public:
    using TalwickError::TalwickError;
};

// The class library's error for a component that is not of the class asked for ("Invalid class typecast").
class EInvalidCast : public TalwickError {
public:
    using TalwickError::TalwickError;
};

// The first component of owner with that name; nullptr when there is none or no owner.
QObject* FindOwnedComponent(const QObject* owner, std::string_view name);
// The first top-level component with that name; nullptr when there is none.
QObject* FindGlobalComponent(std::string_view name);
