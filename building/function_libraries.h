#pragma once
// The two function libraries the building engine registers at start-up: the standard library
// (text, date and number helpers, the user's dialogs and the aggregates) and the database library
// (FIELDISNULL).
#include "building/script/function_library.h"
#include "report/engine.h"

#include <memory>
#include <string>

class TfrStdFunctionLibrary final : public TfrFunctionLibrary {
public:
    static constexpr const char* kClassName = "TfrStdFunctionLibrary";

    // Fills Names and describes the functions, variables and procedures of expressions to the
    // engine's catalogue.
    explicit TfrStdFunctionLibrary(TfrGlobals& engine);

    std::string ClassName() const override { return kClassName; }
    // val starts as the string "0"; an index outside the names leaves it so.
    void CallByIndex(int index, const Variant& p1, const Variant& p2, const Variant& p3, Variant& val) override;

private:
    Variant Evaluate(const Variant& text);
    // SUM, AVG, MIN, MAX (expression, band, flag) and COUNT (band, flag) of the kind's code.
    void Aggregate(char kind, const Variant& p1, const Variant& p2, const Variant& p3, Variant& val);

    TfrGlobals& engine_;
};

class TDatabaseFunctionLibrary final : public TfrFunctionLibrary {
public:
    static constexpr const char* kClassName = "TDatabaseFunctionLibrary";

    explicit TDatabaseFunctionLibrary(TfrGlobals& engine);

    std::string ClassName() const override { return kClassName; }
    // FIELDISNULL(reference): the reference is an expression whose value names DataSet.Field.
    void CallByIndex(int index, const Variant& p1, const Variant& p2, const Variant& p3, Variant& val) override;

private:
    TfrGlobals& engine_;
};

// AddFunctionLibrary and RemoveFunctionLibrary of the engine's registry, by library class.
template <class Library>
void AddFunctionLibrary(TfrGlobals& engine)
{
    engine.LibraryRegistry.Add(Library::kClassName, [&engine] { return std::make_unique<Library>(engine); });
}

template <class Library>
void RemoveFunctionLibrary(TfrGlobals& engine)
{
    engine.LibraryRegistry.Remove(Library::kClassName, engine.FunctionCatalog.get());
}

// FieldIsNull: true when the reference names no dataset, else whether the field's value is Null;
// a field the dataset lacks raises its field-not-found error.
bool FieldIsNull(TfrGlobals& engine, const std::string& reference);
