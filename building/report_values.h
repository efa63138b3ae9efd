#pragma once
// The values a report shows while it is built: every name of an expression looked up in the report's
// own event, its dictionary, the special variables, the script variables, the properties of report
// objects and the built-in constants (in that order); bracketed memo expressions evaluated and
// formatted by the display-format word; and the error report of an expression that failed.
#include "platform/string_list.h"
#include "platform/variant.h"
#include "report/report_values.h"

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

class TfrBand;
class TfrGlobals;
class TfrReport;
class TfrView;

// The display-format word: category in bits 24-27, subtype in 16-23, decimals in 8-15 (numbers) and
// the decimal separator's code in 0-7 (numbers).
namespace display_format {
constexpr std::int32_t kText = 0;
constexpr std::int32_t kNumber = 1;
constexpr std::int32_t kDate = 2;
constexpr std::int32_t kTime = 3;
constexpr std::int32_t kBoolean = 4;
// Subtype 4 in every category: FormatText is the pattern.
constexpr std::int32_t kCustomSubtype = 4;
constexpr std::int32_t kMaxDecimals = 255;

constexpr std::int32_t Category(std::int32_t word) { return (word >> 24) & 0xF; }
constexpr std::int32_t Subtype(std::int32_t word) { return (word >> 16) & 0xFF; }
constexpr std::int32_t Decimals(std::int32_t word) { return (word >> 8) & 0xFF; }
constexpr char Separator(std::int32_t word) { return static_cast<char>(word & 0xFF); }
constexpr std::int32_t Word(std::int32_t category, std::int32_t subtype, std::int32_t decimals, char separator)
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(category) << 24) | (static_cast<std::uint32_t>(subtype) << 16) |
                                     (static_cast<std::uint32_t>(decimals) << 8) | static_cast<unsigned char>(separator));
}
} // namespace display_format

// N copies of c; empty for n <= 0.
std::string RepeatChar(char c, int n);
// The value as the long date of the program's settings ("5 ноября 1998 г.").
std::string LongDateText(const Variant& value, const FormatSettings& settings);

// The format suffix of a memo expression (the text after " #"): turns it into the format word and
// pattern it stands for ("N10.2" fixed with 2 decimals and "."; "Ddd.mm.yyyy" a date pattern; "BНет;Да"
// a Boolean pair); any other suffix keeps format and only becomes the pattern. A separator followed
// by no digits or by too many raises ConvertError; decimals above 255 count as 255.
void ParseFormatSuffix(std::string suffix, std::int32_t& format, std::string& formatText);

// TfrReport.ApplyDisplayFormat: the value's text by the format word and pattern. An unassigned,
// Null or blank value gives "" in every category, and so does a subtype outside the tables. Never
// raises: a value the format cannot take gives its plain text.
std::string ApplyDisplayFormat(TfrGlobals& engine, const Variant& value, std::int32_t format,
                               const std::string& formatText);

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

private:
    bool LookupReportVariable(TfrReport& report, const std::string& name, Variant& value);
    Variant CalcWidth(TfrReport& report);

    TfrGlobals& engine_;
    // The text objects whose width CALCWIDTH is measuring, so that one in its own text ends.
    std::vector<const TfrView*> measuring_;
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
