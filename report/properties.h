#pragma once
// Reaching report items by name from scripts and expressions: dotted names resolved to an item and a
// property name, and the helpers the property operations share.
#include "platform/talwick_error.h"

#include "platform/string_list.h"
#include "platform/variant.h"

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>

class TfrGlobals;
class TfrObject;

// An index outside a list: "List index out of bounds (%d)".
class ListIndexError : public TalwickError {
public:
    explicit ListIndexError(std::int64_t index);
};

// Turns Name into the item it addresses and the property name: "Memo1.Left" the object Memo1 and
// "Left"; "PAGE2.Visible" the second design page; a plain name the active object. When the prefix
// names no object but the active object has a property of that name ("Font.Name"), the whole name
// is the active object's property. target is nullptr when nothing matches. The target's property
// list is built. The active object and report are the engine's.
void ResolvePropertyPath(const TfrGlobals& engine, const std::string& name, TfrObject*& target,
                         std::string& propName);

// An integer property's upper-case name and its value, for reading properties from a table.
struct NamedInteger {
    const char* Key;
    std::int32_t Value;
};
// The value of the entry named key, or Null when no entry has that name.
Variant QueryNamedInteger(std::initializer_list<NamedInteger> entries, const std::string& key);

// The text split at ";" into names; a final ";" adds no empty name.
StringList SplitEnumNames(const std::string& text);

// The value of the raw argument text of a script method call ("1 + 2"), computed by the engine's shared
// parser so that the names of the report being built are known to it.
Variant EvaluateScriptArgument(const TfrGlobals& engine, const Variant& argument);
