#include "building/function_libraries.h"

#include "building/data/data_helpers.h"
#include "building/data/dictionary.h"
#include "building/edit_mask.h"
#include "building/run_time_state.h"
#include "building/script/parser.h"
#include "platform/codepage.h"
#include "report/locale.h"
#include "report/report.h"
#include "report/user_dialogs.h"

#include <algorithm>
#include <string_view>

namespace {

// The standard library's names, by index.
enum StdFunction {
    fnAvg,
    fnCount,
    fnDayOf,
    fnFormatDateTime,
    fnFormatFloat,
    fnFormatText,
    fnInput,
    fnLength,
    fnLowerCase,
    fnMax,
    fnMaxNum,
    fnMessageBox,
    fnMin,
    fnMinNum,
    fnMonthOf,
    fnNameCase,
    fnPos,
    fnSum,
    fnTrim,
    fnUpperCase,
    fnYearOf,
};

// The order must match StdFunction, because CallByIndex switches on the position in this list:
// "DAYOF" stands at 2, as fnDayOf does. A new function needs an entry in both and a case in the
// switch.
constexpr const char* kStdNames[] = {"AVG",     "COUNT",  "DAYOF",      "FORMATDATETIME", "FORMATFLOAT", "FORMATTEXT",
                                     "INPUT",   "LENGTH", "LOWERCASE",  "MAX",            "MAXNUM",      "MESSAGEBOX",
                                     "MIN",     "MINNUM", "MONTHOF",    "NAMECASE",       "POS",         "SUM",
                                     "TRIM",    "UPPERCASE", "YEAROF"};

// Codes of SUM, MIN, MAX, AVG and COUNT as they stand in an accumulator key after the band name.
constexpr char kSumKind = 11;
// The code goes into the key as one byte, so MIN and MAX of the same expression keep separate
// totals. None of the codes may equal kKeyFieldEnd.
constexpr char kMinKind = 12;
constexpr char kMaxKind = 13;
constexpr char kAvgKind = 14;
constexpr char kCountKind = 15;
// Ends every field of an accumulator key.
constexpr char kKeyFieldEnd = 1;

// The category and description texts (by string-table number) of what an expression can use.
struct Description {
    const char* Name;
    int Category;
    int Text;
};

constexpr int kAggregates = 55349;
constexpr int kDates = 55350;
constexpr int kTexts = 55351;
constexpr int kOther = 55352;
constexpr int kMath = 55353;
constexpr int kLogic = 55354;
constexpr int kReportInfo = 55622;
constexpr int kProcedures = 55355;

// Covers more than this library answers: IF, COPY, STRTODATE or PAGE#, for example, are described
// here but absent from kStdNames.
constexpr Description kStdDescriptions[] = {
    {"AVG", kAggregates, 55360},       {"COUNT", kAggregates, 55361},       {"DAYOF", kDates, 55362},
    {"FORMATDATETIME", kTexts, 55363}, {"FORMATFLOAT", kTexts, 55364},      {"FORMATTEXT", kTexts, 55416},
    {"INPUT", kOther, 55365},          {"LENGTH", kTexts, 55366},           {"LOWERCASE", kTexts, 55367},
    {"MAX", kAggregates, 55368},       {"MIN", kAggregates, 55369},         {"MONTHOF", kDates, 55370},
    {"NAMECASE", kTexts, 55371},       {"STRTODATE", kDates, 55372},        {"STRTOTIME", kDates, 55373},
    {"SUM", kAggregates, 55374},       {"TRIM", kTexts, 55375},             {"UPPERCASE", kTexts, 55376},
    {"YEAROF", kDates, 55377},         {"MAXNUM", kMath, 55412},            {"MINNUM", kMath, 55413},
    {"POS", kTexts, 55414},            {"MESSAGEBOX", kOther, 55415},       {"IF", kOther, 55378},
    {"COPY", kTexts, 55379},           {"MOD", kMath, 55380},               {"STR", kTexts, 55381},
    {"NOT", kLogic, 55382},            {"AND", kLogic, 55383},              {"OR", kLogic, 55384},
    {"ROUND", kMath, 55385},           {"FRAC", kMath, 55386},              {"INT", kMath, 55387},
    {"TRUE", kLogic, 55388},           {"FALSE", kLogic, 55389},            {"PAGE#", kOther, 55390},
    {"DATE", kDates, 55391},           {"TIME", kDates, 55392},             {"LINE#", kOther, 55393},
    {"LINETHROUGH#", kOther, 55394},   {"COLUMN#", kOther, 55395},          {"TOTALPAGES", kOther, 55396},
    {"REPORTCOMMENT", kReportInfo, 55623}, {"REPORTNAME", kReportInfo, 55624}, {"REPORTAUTOR", kReportInfo, 55625},
    {"VMAJOR", kReportInfo, 55626},    {"VMINOR", kReportInfo, 55627},      {"VRELEASE", kReportInfo, 55628},
    {"VBUILD", kReportInfo, 55629},    {"REPORTDATE", kReportInfo, 55630},  {"REPORTLASTCHANGE", kReportInfo, 55631},
    {"MROK", kProcedures, 55397},      {"MRCANCEL", kProcedures, 55398},    {"CURY", kProcedures, 55399},
    {"FREESPACE", kProcedures, 55400}, {"FINALPASS", kProcedures, 55401},   {"PAGEHEIGHT", kProcedures, 55402},
    {"PAGEWIDTH", kProcedures, 55403}, {"PROGRESS", kProcedures, 55404},    {"MODALRESULT", kProcedures, 55405},
    {"STOPREPORT", kProcedures, 55406}, {"NEWPAGE", kProcedures, 55407},    {"NEWCOLUMN", kProcedures, 55408},
    {"SHOWBAND", kProcedures, 55409},  {"INC", kProcedures, 55410},         {"DEC", kProcedures, 55411},
};

constexpr int kDatabaseCategoryId = 55620;
constexpr int kFieldIsNullDescriptionId = 55621;

bool IsBlank(char c)
{
    // Where char is signed, a byte such as 0xC0 would be negative without the cast and would count
    // as a blank.
    return static_cast<unsigned char>(c) <= ' ';
}

// Without spaces and control characters at both ends; letters of code page 1251 (bytes from 0x80
// up) are no blanks.
std::string TrimText(std::string_view text)
{
    const auto first = std::find_if_not(text.begin(), text.end(), IsBlank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), IsBlank).base();
    // For a text of blanks alone, first is the end and last the beginning; the test keeps that
    // inverted range from the constructor.
    return first < last ? std::string(first, last) : std::string();
}

// Strips spaces only, unlike TrimText; tabs and other control characters stay.
std::string TrimSpaces(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string NameCase(const std::string& text)
{
    // Only the first character of the whole text is raised, not that of each word: "NEW YORK"
    // becomes "New york".
    std::string result = LowerCase1251(text);
    if (!result.empty())
        result.front() = UpperCase1251(result.front());
    return result;
}

// The data band kind whose aggregates a footer of that kind shows when the call names no band.
TfrBandKind ImpliedDataBand(TfrBandKind footer)
{
    // Group footers count over master data just as master footers do. Kinds that give bkNone have
    // no implied band, so a call there registers a total only when it names one.
    switch (footer) {
    case bkReportSummary:
    case bkPageFooter:
    case bkMasterFooter:
    case bkGroupFooter:
        return bkMasterData;
    case bkDetailFooter:
        return bkDetailData;
    case bkSubdetailFooter:
        return bkSubdetailData;
    case bkCrossFooter:
        return bkCrossData;
    default:
        return bkNone;
    }
}

std::string AccumulatorKey(const std::string& bandPart, char kind, const std::string& expression,
                           const std::string& flag)
{
    // For SUM of Qty in band Footer1 without a flag, the key is Footer1, 1, 11, 1, Qty, 1, 1,
    // where the numbers are single bytes. The empty flag still gets its end byte, so the fields
    // keep their positions. The expression is compared as text: two spellings of one formula are
    // two totals.
    std::string key = bandPart;
    key += kKeyFieldEnd;
    key += kind;
    key += kKeyFieldEnd;
    key += expression;
    key += kKeyFieldEnd;
    key += flag;
    key += kKeyFieldEnd;
    return key;
}

// DAYOF, MONTHOF, YEAROF: the date formatted with one pattern and read back.
Variant DatePart(const Variant& date, const char* pattern, const FormatSettings& settings)
{
    // The pattern must produce digits alone, or StrToInt raises. For the seventh of March, "d"
    // gives 7 and "m" gives 3.
    return Variant(StrToInt(FormatDateTime(pattern, date.ToDateTime(settings), settings)));
}

} // namespace

TfrStdFunctionLibrary::TfrStdFunctionLibrary(TfrGlobals& engine)
    : TfrFunctionLibrary(engine.FunctionCatalog.get()), engine_(engine)
{
    // The catalogue texts are fetched once, here, so they are in the language ResourceText gives
    // at construction.
    Names.assign(std::begin(kStdNames), std::end(kStdNames));
    for (const Description& description : kStdDescriptions)
        DescribeFunction(description.Name, ResourceText(description.Category), ResourceText(description.Text));
}

Variant TfrStdFunctionLibrary::Evaluate(const Variant& text)
{
    return engine_.SharedParser->Evaluate(text.ToString());
}

void TfrStdFunctionLibrary::CallByIndex(int index, const Variant& p1, const Variant& p2, const Variant& p3, Variant& val)
{
    // The answer wherever nothing below assigns one, such as an aggregate with no active band or a
    // call in setup mode.
    val = Variant("0");
    const FormatSettings& settings = engine_.SharedParser->Settings;
    const auto text = [&](const Variant& parameter) { return Evaluate(parameter).ToString(settings); };
    switch (index) {
    case fnAvg:
        // The aggregates receive their parameters unevaluated, as the texts themselves form the
        // key.
        Aggregate(kAvgKind, p1, p2, p3, val);
        break;
    case fnCount:
        Aggregate(kCountKind, p1, p2, p3, val);
        break;
    case fnMax:
        Aggregate(kMaxKind, p1, p2, p3, val);
        break;
    case fnMin:
        Aggregate(kMinKind, p1, p2, p3, val);
        break;
    case fnSum:
        Aggregate(kSumKind, p1, p2, p3, val);
        break;
    case fnDayOf:
        val = DatePart(Evaluate(p1), "d", settings);
        break;
    case fnMonthOf:
        val = DatePart(Evaluate(p1), "m", settings);
        break;
    case fnYearOf:
        val = DatePart(Evaluate(p1), "yyyy", settings);
        break;
    case fnFormatDateTime: {
        const std::string pattern = text(p1);
        val = Variant(FormatDateTime(pattern, Evaluate(p2).ToDateTime(settings), settings));
        break;
    }
    case fnFormatFloat: {
        const std::string pattern = text(p1);
        val = Variant(FormatFloat(pattern, Evaluate(p2).ToDouble(settings), settings));
        break;
    }
    case fnFormatText: {
        // Appended to the mask's value as a variant: a number as the mask fails to convert.
        const std::string mask = VariantAdd(Evaluate(p1), Variant(";0; "), settings).ToString(settings);
        // FormatMaskText takes the last two fields, so the appended ones override any the mask
        // brought along: literals are unsaved and the blank is a space. "00-00" with "1234" gives
        // "12-34".
        val = Variant(FormatMaskText(mask, text(p2), settings));
        break;
    }
    case fnInput: {
        const std::string prompt = text(p1);
        const std::string defaultText = text(p2);
        // Without dialogs the default text is taken as the answer, so a build with no viewer does
        // not stop here.
        val = Variant(engine_.UserDialogs ? engine_.UserDialogs->InputBox("", prompt, defaultText) : defaultText);
        break;
    }
    case fnLength:
        // Counts bytes, which are characters in a single-byte code page such as 1251.
        val = Variant(static_cast<std::int32_t>(text(p1).size()));
        break;
    case fnLowerCase:
        val = Variant(LowerCase1251(text(p1)));
        break;
    case fnUpperCase:
        val = Variant(UpperCase1251(text(p1)));
        break;
    case fnNameCase:
        val = Variant(NameCase(text(p1)));
        break;
    case fnTrim:
        val = Variant(TrimText(text(p1)));
        break;
    case fnPos: {
        const std::string part = text(p1);
        const std::string whole = text(p2);
        // Searching for an empty part would succeed at offset 0 and report position 1; it is
        // handled apart so that the answer is 0. Positions count from 1: "b" in "abc" gives 2.
        const std::size_t at = part.empty() ? std::string::npos : whole.find(part);
        val = Variant(at == std::string::npos ? 0 : static_cast<std::int32_t>(at + 1));
        break;
    }
    case fnMaxNum: {
        const Variant a = Evaluate(p1);
        const Variant b = Evaluate(p2);
        // The chosen operand is returned as it is, keeping its own type. When both compare equal
        // the second one is returned, in MINNUM too.
        val = VariantCompare(a, b, settings) > 0 ? a : b;
        break;
    }
    case fnMinNum: {
        const Variant a = Evaluate(p1);
        const Variant b = Evaluate(p2);
        val = VariantCompare(a, b, settings) < 0 ? a : b;
        break;
    }
    case fnMessageBox: {
        const std::string message = text(p1);
        const std::string caption = text(p2);
        // Evaluated even when no dialog can be shown, so an error in the flags expression surfaces
        // either way.
        const std::int32_t flags = Evaluate(p3).ToInteger(settings);
        val = Variant(static_cast<std::int32_t>(engine_.UserDialogs ? engine_.UserDialogs->MessageBox(message, caption, flags)
                                                                    : idNone));
        break;
    }
    default:
        break;
    }
}

void TfrStdFunctionLibrary::Aggregate(char kind, const Variant& p1, const Variant& p2, const Variant& p3, Variant& val)
{
    const bool count = kind == kCountKind;
    std::string band = (count ? p1 : p2).ToString();
    const std::string expression = p1.ToString();
    const std::string flag = (count ? p2 : p3).ToString();
    TfrRunTimeState* state = engine_.RunTimeState;
    TfrAggregateBand* active = state ? state->ActiveBand() : nullptr;
    if (active == nullptr)
        return;
    if (state->Aggregates.Registering) {
        TfrAggregateBand* setup = state->Aggregates.Band;
        if (setup == nullptr)
            return;
        if (band.empty()) {
            const TfrBandKind implied = ImpliedDataBand(active->Kind());
            if (implied == bkNone || setup->Kind() != implied)
                return;
            band = setup->Name();
        }
        if (!SameText1251(TrimSpaces(band), setup->Name()))
            return;
        std::string bandPart = active->Name();
        // A cell of a cross-tab keeps its totals under the cross template's form of the key.
        if (active->Kind() != bkCrossFooter && active->HoldsCrossCells())
            bandPart = std::string("0") + kKeyFieldEnd + bandPart;
        // MIN and MAX start with no value (the first record sets them), as the band's reset after a
        // footer does; over no records they show nothing.
        const Variant start = kind == kMinKind || kind == kMaxKind ? Variant::Null() : Variant(0);
        setup->SetTotal(AccumulatorKey(bandPart, kind, expression, flag), start);
        active->SetTotalsBand(setup);
        return;
    }
    TfrAggregateBand* store = active->TotalsBand();
    if (store == nullptr)
        return;
    std::string bandPart = active->Name();
    if (active->Kind() == bkCrossData) {
        // A cross data band reads the running value of its column.
        bandPart = std::to_string(state->ColumnNo()) + kKeyFieldEnd + store->Name();
        store = store->TotalsBand();
        if (store == nullptr)
            return;
    }
    val = store->GetTotal(AccumulatorKey(bandPart, kind, expression, flag));
}

TDatabaseFunctionLibrary::TDatabaseFunctionLibrary(TfrGlobals& engine)
    : TfrFunctionLibrary(engine.FunctionCatalog.get()), engine_(engine)
{
    Names = {"FIELDISNULL"};
    DescribeFunction("FIELDISNULL", ResourceText(kDatabaseCategoryId), ResourceText(kFieldIsNullDescriptionId));
}

void TDatabaseFunctionLibrary::CallByIndex(int index, const Variant& p1, const Variant& p2, const Variant& p3,
                                           Variant& val)
{
    val = Variant(0);
    if (index == 0) {
        // The parameter is evaluated first, and its result, not its text, is taken as the field
        // reference.
        const std::string reference = engine_.SharedParser->Evaluate(p1.ToString()).ToString(engine_.SharedParser->Settings);
        val = Variant(FieldIsNull(engine_, reference));
    }
}

// A reference whose dataset cannot be found counts as null instead of raising an error.
bool FieldIsNull(TfrGlobals& engine, const std::string& reference)
{
    TDataSet* dataSet = nullptr;
    std::string fieldName;
    const QObject* owner = engine.ActiveReport ? engine.ActiveReport->parent() : nullptr;
    ResolveDataField(owner, reference, dataSet, fieldName);
    if (dataSet == nullptr)
        return true;
    if (fieldName.empty()) {
        // The dataset lacks the field: its own error names it.
        std::string dataSetPart;
        // Preset to the whole reference because SplitFieldName leaves its outputs alone when there
        // is no dot. "Orders.Qty" ends as "Qty", while "Qty" stays as it is.
        fieldName = reference;
        SplitFieldName(reference, dataSetPart, fieldName);
    }
    // A closed dataset is opened and stays open afterwards; the test reads the row it is then on.
    if (!dataSet->Active())
        dataSet->Open();
    return dataSet->FieldByName(fieldName).IsNull();
}
