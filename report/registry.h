#pragma once
// The object factory: an object from its type code or, for code 10, from its registered class name;
// and the registry of add-in object classes, each with its palette bitmap and hint for a designer.
#include "platform/dataset_components.h" // EClassNotFound
#include "report/view.h"

#include <QImage>
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A class that can be registered: its name as streams store it and how to make an instance.
struct TfrObjectClass {
    const char* ClassName;
    // Makes an object under the given engine (nullptr: none).
    std::unique_ptr<TfrView> (*Create)(TfrGlobals* engine);
};

struct TfrAddInEntry {
    const TfrObjectClass* ObjectClass = nullptr;
    std::optional<QImage> Bitmap; // the palette bitmap, kept for a report designer
    std::string Hint;             // likewise
    std::uint8_t Reserved = 0;
};

// A class name that no registered class has raises EClassNotFound.
class TfrAddInRegistry {
public:
    static constexpr std::size_t kCapacity = 64;

    // Adds a class once: a second registration of the same class is ignored, and so is a class
    // beyond the table's capacity. Returns whether the class was added.
    bool Register(const TfrObjectClass* objectClass, std::optional<QImage> bitmap, std::string hint);
    // The first entry whose class name equals className exactly (case matters), or nullptr.
    const TfrAddInEntry* Find(const std::string& className) const;
    std::size_t Count() const { return entries_.size(); }
    const TfrAddInEntry& Entry(std::size_t index) const { return entries_.at(index); }

private:
    std::vector<TfrAddInEntry> entries_;
};

class TfrGlobals;

// The engine's registry, empty until the first registration.
TfrAddInRegistry& AddInRegistry(TfrGlobals& engine);
// The current engine's.
TfrAddInRegistry& AddInRegistry();

void RegisterAddInObject(TfrGlobals& engine, const TfrObjectClass* objectClass, std::optional<QImage> bitmap,
                         const std::string& hint);
// Into the current engine's registry.
void RegisterAddInObject(const TfrObjectClass* objectClass, std::optional<QImage> bitmap,
                         const std::string& hint);

// Codes 0 to 4 give their class; code 10 the class named className in the engine's registry, raising
// EClassNotFound (with the name appended to the engine's ErrorText and LoadErrorFlag set) when none
// is; any other code gives nullptr.
std::unique_ptr<TfrView> CreateObjectByType(TfrGlobals& engine, std::uint8_t typeCode, const std::string& className);
// The same with the given registry and the current engine.
std::unique_ptr<TfrView> CreateObjectByType(std::uint8_t typeCode, const std::string& className,
                                            const TfrAddInRegistry& registry = AddInRegistry());
