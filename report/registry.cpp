#include "report/registry.h"

#include "report/band_view.h"
#include "report/engine.h"
#include "report/line.h"
#include "report/memo.h"
#include "report/picture.h"
#include "report/subreport.h"

namespace {

// The object a type code names; nullptr, with unregistered set for code 10, when no class is found.
std::unique_ptr<TfrView> NewObject(TfrGlobals* engine, std::uint8_t typeCode, const std::string& className,
                                   const TfrAddInRegistry& registry, bool& unregistered)
{
    switch (typeCode) {
    case tcMemoView:
        return std::make_unique<TfrMemoView>(engine);
    case tcPictureView:
        return std::make_unique<TfrPictureView>(engine);
    case tcBandView:
        return std::make_unique<TfrBandView>(engine);
    case tcSubReportView:
        return std::make_unique<TfrSubReportView>(engine);
    case tcLineView:
        return std::make_unique<TfrLineView>(engine);
    case tcNamedClass:
        break;
    default:
        return nullptr;
    }
    if (const TfrAddInEntry* entry = registry.Find(className)) {
        std::unique_ptr<TfrView> view = entry->ObjectClass->Create(engine);
        view->ObjectType = tcNamedClass;
        return view;
    }
    unregistered = true;
    return nullptr;
}

// The names of the missing classes gather in the engine's ErrorText, which the template's reader
// reports once everything else is read.
[[noreturn]] void ClassNotFound(TfrGlobals& engine, const std::string& className)
{
    engine.LoadErrorFlag = true;
    engine.ErrorText += className;
    engine.ErrorText += '\r';
    throw EClassNotFound(engine.ErrorText);
}

} // namespace

bool TfrAddInRegistry::Register(const TfrObjectClass* objectClass, std::optional<QImage> bitmap,
                                std::string hint)
{
    // Classes are compared by address, not by name. Two descriptors with the same ClassName can
    // both be added, and Find then returns the earlier one.
    for (const TfrAddInEntry& entry : entries_) {
        if (entry.ObjectClass == objectClass)
            return false;
    }
    if (entries_.size() >= kCapacity)
        return false;
    TfrAddInEntry entry;
    entry.ObjectClass = objectClass;
    entry.Bitmap = std::move(bitmap);
    entry.Hint = std::move(hint);
    entries_.push_back(std::move(entry));
    return true;
}

// The pointer leads into the vector, so a later Register may move the entries and leave it
// dangling; use it at once.
const TfrAddInEntry* TfrAddInRegistry::Find(const std::string& className) const
{
    for (const TfrAddInEntry& entry : entries_) {
        if (className == entry.ObjectClass->ClassName)
            return &entry;
    }
    return nullptr;
}

TfrAddInRegistry& AddInRegistry(TfrGlobals& engine)
{
    return *engine.AddInRegistry;
}

TfrAddInRegistry& AddInRegistry()
{
    return AddInRegistry(Engine());
}

void RegisterAddInObject(TfrGlobals& engine, const TfrObjectClass* objectClass, std::optional<QImage> bitmap,
                         const std::string& hint)
{
    AddInRegistry(engine).Register(objectClass, std::move(bitmap), hint);
}

// The result is dropped: a duplicate or a full table passes without notice.
void RegisterAddInObject(const TfrObjectClass* objectClass, std::optional<QImage> bitmap,
                         const std::string& hint)
{
    AddInRegistry().Register(objectClass, std::move(bitmap), hint);
}

std::unique_ptr<TfrView> CreateObjectByType(TfrGlobals& engine, std::uint8_t typeCode, const std::string& className)
{
    bool unregistered = false;
    std::unique_ptr<TfrView> view = NewObject(&engine, typeCode, className, AddInRegistry(engine), unregistered);
    if (unregistered)
        ClassNotFound(engine, className);
    return view;
}

std::unique_ptr<TfrView> CreateObjectByType(std::uint8_t typeCode, const std::string& className,
                                            const TfrAddInRegistry& registry)
{
    bool unregistered = false;
    std::unique_ptr<TfrView> view = NewObject(RunningEngine(), typeCode, className, registry, unregistered);
    if (unregistered)
        ClassNotFound(Engine(), className);
    return view;
}
