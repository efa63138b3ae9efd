#pragma once
// TfrObject: the base of every report item that scripts and expressions reach by name (report objects
// and design pages). Each item builds its list of named property records when first asked, and
// overrides the four hooks that assign, query, call a method and build that list.
#include "platform/string_list.h"
#include "platform/variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TfrGlobals;
struct StoredFont;

// What kind of value a property holds; read only by a report designer's property inspector.
using TfrPropertyKinds = std::uint16_t;
namespace property_kind {
constexpr TfrPropertyKinds kString = 1;
constexpr TfrPropertyKinds kInteger = 2;
constexpr TfrPropertyKinds kFloat = 4;
constexpr TfrPropertyKinds kBoolean = 8;
constexpr TfrPropertyKinds kColor = 16;
constexpr TfrPropertyKinds kEnumeration = 32;
constexpr TfrPropertyKinds kHasEditor = 64;
constexpr TfrPropertyKinds kSize = 128;
constexpr TfrPropertyKinds kSingleObject = 256;
} // namespace property_kind

// Property names are short strings of at most this many characters; longer ones are cut.
constexpr std::size_t kMaxPropertyNameLength = 32;

using TfrPropertyEditor = std::function<void()>;

struct TfrPropertyInfo {
    std::string Name;
    TfrPropertyKinds Kinds = 0;
    std::unique_ptr<StringList> EnumNames; // enumerations only
    std::vector<Variant> EnumValues;       // the values in the order of EnumNames; empty for Null
    TfrPropertyEditor Editor;
};

class TfrObject {
public:
    TfrObject() = default;
    virtual ~TfrObject() = default;
    TfrObject(const TfrObject&) = delete;
    TfrObject& operator=(const TfrObject&) = delete;

    // Names are compared without regard to case; a name the item does not know is ignored (assign),
    // gives Null (query) or leaves result Null (call).
    virtual void AssignProperty(const std::string& name, const Variant& value);
    virtual Variant QueryProperty(const std::string& name);
    virtual void CallMethod(const std::string& name, const Variant& p1, const Variant& p2,
                            const Variant& p3, Variant& result);
    virtual void BuildPropertyList();

    void ClearProperties();
    void RegisterProperty(const std::string& name, TfrPropertyKinds kinds,
                          TfrPropertyEditor editor = nullptr);
    // enumNames is split at ";"; when the first value is itself an array it is taken as the values,
    // and values whose first element is Null give Null.
    void RegisterEnumProperty(const std::string& name, const std::string& enumNames,
                              const std::vector<Variant>& values);
    // The first record of that name, letter case ignored; nullptr when there is none.
    const TfrPropertyInfo* FindProperty(const std::string& name) const;
    const std::vector<TfrPropertyInfo>& Properties() const { return properties_; }

protected:
    std::vector<TfrPropertyInfo>& PropertyRecords() { return properties_; }
    // The four font properties of items with a font; name must already be upper case.
    static void AssignFontProperty(StoredFont& font, const std::string& name, const Variant& value);
    static Variant QueryFontProperty(const StoredFont& font, const std::string& name);
    // The script methods of a string-list property named propName (upper case).
    static void CallListMethod(const TfrGlobals& engine, StringList& list, const std::string& methodName,
                               const std::string& propName, const Variant& p1, const Variant& p2,
                               const Variant& p3, Variant& result);

private:
    std::vector<TfrPropertyInfo> properties_;
};

// Builds an item's property list when it is still empty; nothing for nullptr.
void EnsureProperties(TfrObject* item);
