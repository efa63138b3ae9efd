#pragma once
// The values a report shows while it is built: every name of an expression looked up in the report's
// own event, its dictionary, the special variables, the script variables, the properties of report
// objects and the built-in constants (in that order); bracketed memo expressions evaluated and
// formatted by the display-format word (display_format.h); and the error report of an expression that
// failed.
#include "building/data/dictionary.h"
#include "building/display_format.h"
#include "platform/string_list.h"
#include "platform/variant.h"
#include "report/report_values.h"

#include <cstdint>
#include <exception>
#include <string>
#include <unordered_map>
#include <vector>

class TfrBand;
class TfrGlobals;
class TfrReport;
class TfrView;

// The building engine's answers to the report objects, installed as the engine's ReportValues.
class TfrReportValueLookup final : public TfrReportValues {
public:
    explicit TfrReportValueLookup(TfrGlobals& engine) : engine_(engine) {}

    void EvaluateMemoExpression(TfrReport& report, const std::string& expression, std::string& text) override;
    void DoBeforePrint(TfrReport& report, StringList& memo, TfrView& view) override;

    // TfrReport.LookupValue, the shared parser's OnVariable while the report is built. Names are
    // compared exactly. A name nothing knows is handed to the parser once as an expression; coming
    // back from it unchanged, it raises EParserError "Переменная не определена: "NAME"" (outside
    // the aggregate set-up step).
    void LookupValue(TfrReport& report, const std::string& name, Variant& value);
    // TfrReport.LookupSpecialValue: page positions, object properties and built-in constants; value
    // stays as it is for a name it does not know.
    void LookupSpecialValue(TfrReport& report, const std::string& name, Variant& value);

    // Between these, a name (exactly as written) that neither the dictionary nor the report
    // variables know is remembered as such for the context that decided it (the active report, page
    // and band, and the dictionary as it stood), so that later reads of it go straight to the script
    // variables. Outside a build nothing is remembered. ConnectReportValues and
    // DisconnectReportValues call them.
    void StartRemembering();
    void StopRemembering();

    // The date and time the build started (days since 1899-12-30), the variables DATE and TIME.
    double BuildStartDate = 0;
    double BuildStartTime = 0;

private:
    // The names the dictionary and the report variables did not know in one context.
    struct UnknownNames {
        const void* Report;
        const void* Page;
        const void* Band;
        std::vector<std::string> Names;
    };

    // A name that the dictionary answered from a cached field, for one object in one context: while
    // the dictionary, its lists and its cache stay as they were, the next read of the name there goes
    // straight to the field.
    struct ResolvedName {
        const void* Report;
        const void* Page;
        const void* Band;
        std::string Name;
        const TfrDataDictionary* Dictionary;
        std::uint64_t Variables;
        std::uint64_t Aliases;
        TfrDataDictionary::FieldHandle Field;
    };

    // True with value read when name has a valid handle for the active object here.
    bool ReadResolvedName(TfrReport& report, const std::string& name, Variant& value);
    void RememberResolvedName(TfrReport& report, const std::string& name);
    bool LookupReportVariable(TfrReport& report, const std::string& name, Variant& value);
    Variant CalcWidth(TfrReport& report);
    // The unknown names of the present context, after forgetting them all when the dictionary has
    // changed since they were remembered; known tells whether name is one of them.
    std::vector<std::string>& UnknownNamesHere(TfrReport& report, const std::string& name, bool& known);

    TfrGlobals& engine_;
    // The value of the memo expression evaluated last (also the variable VALUE), and the name being
    // evaluated as a whole, so that a name nothing knows is an error, not a loop.
    Variant currentValue_;
    std::string evaluatingName_;
    // The text objects whose width CALCWIDTH is measuring, so that one in its own text ends.
    std::vector<const TfrView*> measuring_;
    bool remembering_ = false;
    // Few contexts and few names in each: they are searched in order, the last context first.
    std::vector<UnknownNames> unknownNames_;
    std::size_t lastContext_ = 0;
    // The dictionary the unknown names were decided against, and its lists' generations then.
    const void* unknownDictionary_ = nullptr;
    std::uint64_t unknownVariables_ = 0;
    std::uint64_t unknownAliases_ = 0;
    // The names each object read through a cached field; emptied when remembering starts and stops.
    std::unordered_map<const void*, std::vector<ResolvedName>> resolvedNames_;
};

// Installs the lookup as the engine's ReportValues and the data host the dictionaries use.
void InstallReportValues(TfrGlobals& engine);
// The lookup the building engine's start-up installed; raises std::logic_error without one.
TfrReportValueLookup& ReportValueLookup(TfrGlobals& engine);

// Points the shared parser's callbacks at the report (names to its LookupValue, calls to its
// DoUserFunction) and its dictionary at the engine's data host: what a build does before it
// evaluates anything.
void ConnectReportValues(TfrGlobals& engine, TfrReport& report);
// Undoes it when the build ends, so that nothing is left pointing at the report.
void DisconnectReportValues(TfrGlobals& engine, TfrReport& report);

// TfrReport.DoBeginColumn and TfrReport.DoPrintColumn: the report's cross-band events.
void DoBeginColumn(TfrReport& report, TfrBand* band);
void DoPrintColumn(TfrReport& report, int columnNo, int& width);

// ReportExpressionError: composes ErrorText for an expression that failed (the active object's
// lines and name, the report's name, the message) and terminates the top report.
void ReportExpressionError(TfrGlobals& engine, const std::exception& error);
