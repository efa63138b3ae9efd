#pragma once
// Function libraries: objects that evaluate the functions of expressions which the parser leaves to
// its function callback, each knowing a list of names; the registry of the libraries installed in a
// run, in the order they were added; and the catalogue of function descriptions they record for an
// expression builder.
#include "platform/string_list.h"
#include "platform/variant.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TfrFunctionLibrary;

// Descriptions of installed functions, in the order they were added.
class TfrInstalledFunctions {
public:
    struct Record {
        TfrFunctionLibrary* Library = nullptr; // not owned
        std::string Name;
        std::string Category;
        std::string Description; // "NAME(<parameters>)/explanation"
    };

    // Nothing when category is empty or a record of that name (exact comparison) exists already.
    void Add(TfrFunctionLibrary* library, const std::string& name, const std::string& category,
             const std::string& description);
    // Drops every record of a library of the same class as library; records without one stay.
    void RemoveLibrary(const TfrFunctionLibrary& library);
    const std::vector<Record>& Records() const { return records_; }

private:
    std::vector<Record> records_;
};

class TfrFunctionLibrary {
public:
    // catalog receives the library's descriptions; it may be nullptr.
    explicit TfrFunctionLibrary(TfrInstalledFunctions* catalog) : catalog_(catalog) {}
    virtual ~TfrFunctionLibrary() = default;
    TfrFunctionLibrary(const TfrFunctionLibrary&) = delete;
    TfrFunctionLibrary& operator=(const TfrFunctionLibrary&) = delete;

    // Libraries are told apart by class name: one instance of a class is registered at most.
    virtual std::string ClassName() const = 0;
    // When name (letter case ignored) is in Names: CallByIndex and true; otherwise val stays as it is.
    bool TryFunction(const std::string& name, const Variant& p1, const Variant& p2, const Variant& p3, Variant& val);
    // p1 to p3 are the parameter texts of the call as written, empty for missing ones.
    virtual void CallByIndex(int index, const Variant& p1, const Variant& p2, const Variant& p3, Variant& val) = 0;
    // Hands the description to the catalogue.
    void DescribeFunction(const std::string& name, const std::string& category, const std::string& description);

    // One function name per line, its index the line number.
    StringList Names;

private:
    TfrInstalledFunctions* catalog_;
};

// The libraries of a run, in registration order.
class TfrLibraryRegistry {
public:
    static constexpr std::size_t kCapacity = 64;
    using Factory = std::function<std::unique_ptr<TfrFunctionLibrary>()>;

    TfrLibraryRegistry() = default;
    ~TfrLibraryRegistry();
    TfrLibraryRegistry(const TfrLibraryRegistry&) = delete;
    TfrLibraryRegistry& operator=(const TfrLibraryRegistry&) = delete;

    // Creates and appends a library of that class unless one is registered already; a library beyond
    // the capacity raises std::length_error.
    void Add(std::string_view className, const Factory& create);
    // Drops the library of that class and its descriptions in catalog (may be nullptr); nothing when
    // none is registered.
    void Remove(std::string_view className, TfrInstalledFunctions* catalog);
    // Drops them all, first registered first.
    void Clear(TfrInstalledFunctions* catalog);

    std::size_t Count() const { return libraries_.size(); }
    TfrFunctionLibrary& Library(std::size_t index) const { return *libraries_.at(index); }
    // The first library that knows name answers; false when none does.
    bool TryFunction(const std::string& name, const Variant& p1, const Variant& p2, const Variant& p3, Variant& val);

private:
    std::vector<std::unique_ptr<TfrFunctionLibrary>> libraries_;
};
