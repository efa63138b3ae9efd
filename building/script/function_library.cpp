/*
 * Resolves function calls by name through a list of registered libraries and keeps a catalogue
 * describing them. TryFunction of the registry asks the libraries in turn, and the one that finds
 * the name in Names computes the result by its index there. Registry and catalogue identify
 * libraries by class name, and the catalogue only borrows its pointers, so a library's records
 * must go before the library does.
 */
#include "building/script/function_library.h"

#include "platform/codepage.h"

#include <algorithm>
#include <stdexcept>

void TfrInstalledFunctions::Add(TfrFunctionLibrary* library, const std::string& name, const std::string& category,
                                const std::string& description)
{
    if (category.empty())
        return;
    // The first record of a name stays, even when another library offers the name later.
    if (std::any_of(records_.begin(), records_.end(), [&](const Record& record) { return record.Name == name; }))
        return;
    records_.push_back(Record{library, name, category, description});
}

void TfrInstalledFunctions::RemoveLibrary(const TfrFunctionLibrary& library)
{
    const std::string className = library.ClassName();
    std::erase_if(records_, [&](const Record& record) {
        return record.Library != nullptr && record.Library->ClassName() == className;
    });
}

bool TfrFunctionLibrary::TryFunction(const std::string& name, const Variant& p1, const Variant& p2, const Variant& p3,
                                     Variant& val)
{
    // The position of the first match is what CallByIndex receives, so the order of Names must
    // agree with the cases there.
    const auto found = std::find_if(Names.begin(), Names.end(), [&](const std::string& entry) { return SameText1251(entry, name); });
    if (found == Names.end())
        return false;
    CallByIndex(static_cast<int>(found - Names.begin()), p1, p2, p3, val);
    return true;
}

void TfrFunctionLibrary::DescribeFunction(const std::string& name, const std::string& category,
                                          const std::string& description)
{
    if (catalog_)
        catalog_->Add(this, name, category, description);
}

TfrLibraryRegistry::~TfrLibraryRegistry() = default;

void TfrLibraryRegistry::Add(std::string_view className, const Factory& create)
{
    const bool registered = std::any_of(libraries_.begin(), libraries_.end(),
                                        [&](const auto& library) { return library->ClassName() == className; });
    if (registered)
        return;
    // Tested after the duplicate check, so adding a registered class again passes quietly even
    // with 64 libraries present.
    if (libraries_.size() >= kCapacity)
        throw std::length_error("No more than 64 function libraries can be registered");
    libraries_.push_back(create());
}

void TfrLibraryRegistry::Remove(std::string_view className, TfrInstalledFunctions* catalog)
{
    const auto found = std::find_if(libraries_.begin(), libraries_.end(),
                                    [&](const auto& library) { return library->ClassName() == className; });
    if (found == libraries_.end())
        return;
    // The records go first: RemoveLibrary calls ClassName through the pointers they hold, and
    // erasing destroys the library behind them.
    if (catalog)
        catalog->RemoveLibrary(**found);
    libraries_.erase(found);
}

void TfrLibraryRegistry::Clear(TfrInstalledFunctions* catalog)
{
    // The name is a temporary string that lives until Remove returns, so the view of it outlasts
    // the erased library.
    while (!libraries_.empty())
        Remove(libraries_.front()->ClassName(), catalog);
}

bool TfrLibraryRegistry::TryFunction(const std::string& name, const Variant& p1, const Variant& p2, const Variant& p3,
                                     Variant& val)
{
    for (std::size_t i = 0; i < libraries_.size(); ++i)
        if (libraries_[i]->TryFunction(name, p1, p2, p3, val))
            return true;
    return false;
}
