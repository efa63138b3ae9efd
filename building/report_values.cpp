#include "building/report_values.h"

#include "building/data/data_helpers.h"
#include "building/data/dictionary.h"
#include "building/data/report_dataset.h"
#include "building/report_functions.h"
#include "building/run_time_state.h"
#include "building/script/parser.h"
#include "building/script/variables.h"
#include "platform/canvas.h"
#include "platform/codepage.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/locale.h"
#include "report/memo.h"
#include "report/picture.h"
#include "report/properties.h"
#include "report/report.h"

#include <QPainter>
#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace {

constexpr int kUndefinedVariableTextId = 55439;
constexpr int kExpressionErrorTextId = 55200;
constexpr int kDocumentTextId = 55201;
constexpr int kObjectTextId = 55202;

// One entry for each row of kReportVariables. The switch in LookupReportVariable has no default,
// so a new entry needs both a row in the table and a case there.
enum class ReportVariable {
    Value,
    PageNo,
    Date,
    Time,
    LineNo,
    LineThroughNo,
    ColumnNo,
    RecordNo,
    TotalPages,
    Comment,
    Name,
    Author,
    VersionMajor,
    VersionMinor,
    VersionRelease,
    VersionBuild,
    Created,
    LastChange,
    CalcWidth,
};

struct NamedVariable {
    std::string_view Name;
    ReportVariable Variable;
};

// The names are matched exactly, so they have to stand here in the case in which the lookup
// receives them. The table is searched before the script variables, so a script variable with one
// of these names is not reached through LookupValue.
constexpr NamedVariable kReportVariables[] = {
    {"VALUE", ReportVariable::Value},
    {"PAGE#", ReportVariable::PageNo},
    {"DATE", ReportVariable::Date},
    {"TIME", ReportVariable::Time},
    {"LINE#", ReportVariable::LineNo},
    {"LINETHROUGH#", ReportVariable::LineThroughNo},
    {"COLUMN#", ReportVariable::ColumnNo},
    {"CURRENT#", ReportVariable::RecordNo},
    {"TOTALPAGES", ReportVariable::TotalPages},
    {"REPORTCOMMENT", ReportVariable::Comment},
    {"REPORTNAME", ReportVariable::Name},
    {"REPORTAUTOR", ReportVariable::Author},
    {"VMAJOR", ReportVariable::VersionMajor},
    {"VMINOR", ReportVariable::VersionMinor},
    {"VRELEASE", ReportVariable::VersionRelease},
    {"VBUILD", ReportVariable::VersionBuild},
    {"REPORTDATE", ReportVariable::Created},
    {"REPORTLASTCHANGE", ReportVariable::LastChange},
    {"CALCWIDTH", ReportVariable::CalcWidth},
};

// Takes the element off the list however the measuring ends.
class MeasuringMark {
public:
    // The marks form a stack: nested measurings end in reverse order, so pop_back in the
    // destructor removes the element this mark added.
    MeasuringMark(std::vector<const TfrView*>& measuring, const TfrView* view) : measuring_(measuring)
    {
        measuring_.push_back(view);
    }
    ~MeasuringMark() { measuring_.pop_back(); }
    MeasuringMark(const MeasuringMark&) = delete;
    MeasuringMark& operator=(const MeasuringMark&) = delete;

private:
    std::vector<const TfrView*>& measuring_;
};

// The data dictionaries' view of the engine: the report being built, its datasets and variables.
class EngineDataHost final : public TfrDataHost {
public:
    // Nothing is cached: each answer is read from the engine at the moment of the call, so the
    // same host serves whichever report is active then.
    explicit EngineDataHost(TfrGlobals& engine) : engine_(engine) {}

    const QObject* ReportOwner() override { return engine_.ActiveReport ? engine_.ActiveReport->parent() : nullptr; }
    TDataSet* DefaultDataSet() override { return engine_.RunTimeState ? engine_.RunTimeState->DefaultDataSet() : nullptr; }
    // The pointer leads into the engine's own script variables; the caller does not own it.
    const Variant* ScriptVariable(std::string_view name) override { return engine_.ScriptVariables->FindValue(name); }
    // While a report is connected, names inside the expression come back through OnVariable to
    // LookupValue, so a dictionary expression can use everything a memo expression can.
    Variant Evaluate(const std::string& expression) override { return engine_.SharedParser->Evaluate(expression); }

private:
    TfrGlobals& engine_;
};

} // namespace

void TfrReportValueLookup::EvaluateMemoExpression(TfrReport& report, const std::string& expression, std::string& text)
{
    TfrGlobals& engine = engine_;
    evaluatingName_.clear();
    const TfrView* object = engine.ActiveObject;
    std::int32_t format = object ? object->FormatCode : 0;
    std::string formatText = object ? object->FormatText : std::string();
    std::string name = expression;
    if (const std::size_t mark = name.find(" #"); mark != std::string::npos) {
        ParseFormatSuffix(name.substr(mark + 2), format, formatText);
        name.resize(mark);
    }
    Variant& value = currentValue_;
    value = Variant(0);
    LookupValue(report, name, value);
    if (object && (object->Flags & memo_flag::kHideZeros) && !value.IsString()) {
        try {
            if (VariantCompare(value, Variant(0), engine.SharedParser->Settings) == 0)
                value = Variant(std::string());
        } catch (const TalwickError&) {
            // A value that cannot be compared with 0 is shown as it is.
        }
    }
    if (!RegisteringAggregates(engine))
        text = ApplyDisplayFormat(engine, value, format, formatText);
}

// Loads the content of a bound blob field first, so the report's event runs after it and has the
// last word. A null blob reaches a picture as nullopt; a memo gets the content in its expanded
// lines.
void TfrReportValueLookup::DoBeforePrint(TfrReport& report, StringList& memo, TfrView& view)
{
    if (TDataSet* dataSet = view.FieldDataSet) {
        const TField* field = dataSet->FindField(view.DataFieldName);
        // A field pointer that is null or of another class gives a null blob here, so objects
        // without a blob field go straight to the event.
        if (const auto* blob = dynamic_cast<const TBlobField*>(field); blob && IsBlobField(field)) {
            if (auto* picture = dynamic_cast<TfrPictureView*>(&view))
                picture->LoadFromBlob(blob->IsNull() ? std::nullopt : std::optional(blob->Content()));
            else if (dynamic_cast<TfrMemoView*>(&view))
                CopyBlobField(*blob, view.ExpandedMemo);
        }
    }
    if (report.OnBeforePrint)
        report.OnBeforePrint(memo, &view);
}

void TfrReportValueLookup::LookupValue(TfrReport& report, const std::string& name, Variant& value)
{
    TfrGlobals& engine = engine_;
    value = Variant();
    if (report.OnGetValue) {
        report.OnGetValue(name, value);
        if (!value.IsEmpty())
            return;
    }
    value = Variant(0);
    if (remembering_ && ReadResolvedName(report, name, value))
        return;
    bool known = false;
    if (remembering_)
        UnknownNamesHere(report, name, known);
    if (!known) {
        if (report.DataDictionary->ResolveValue(name, value)) {
            if (remembering_)
                RememberResolvedName(report, name);
            return;
        }
        if (LookupReportVariable(report, name, value))
            return;
        // Asked again: what the dictionary evaluated on the way may have moved the list. While the
        // aggregates are set up, before any data is read, nothing is remembered.
        if (remembering_ && !RegisteringAggregates(engine))
            UnknownNamesHere(report, name, known).push_back(name);
    }
    if (const Variant* variable = engine.ScriptVariables->FindValue(name)) {
        value = *variable;
        return;
    }
    value = Variant();
    LookupSpecialValue(report, name, value);
    if (!value.IsEmpty())
        return;
    if (name != evaluatingName_) {
        // An error on the way leaves the name set; the next memo expression clears it.
        evaluatingName_ = name;
        value = engine.SharedParser->Evaluate(name);
        evaluatingName_.clear();
        return;
    }
    if (!RegisteringAggregates(engine))
        throw EParserError(ResourceText(kUndefinedVariableTextId) + " \"" + name + "\"");
}

void TfrReportValueLookup::StartRemembering()
{
    remembering_ = true;
    unknownNames_.clear();
    unknownDictionary_ = nullptr;
    resolvedNames_.clear();
}

void TfrReportValueLookup::StopRemembering()
{
    remembering_ = false;
    unknownNames_.clear();
    unknownDictionary_ = nullptr;
    resolvedNames_.clear();
}

bool TfrReportValueLookup::ReadResolvedName(TfrReport& report, const std::string& name, Variant& value)
{
    // A handle stands for the path through the unknown names and the dictionary only while that path
    // would forget nothing: the unknown names were decided against this dictionary as it stands.
    const TfrDataDictionary& dictionary = *report.DataDictionary;
    if (unknownDictionary_ != &dictionary || unknownVariables_ != dictionary.Variables.Generation() ||
        unknownAliases_ != dictionary.AliasNames.Generation())
        return false;
    const auto object = resolvedNames_.find(engine_.ActiveObject);
    if (object == resolvedNames_.end())
        return false;
    for (const ResolvedName& resolved : object->second) {
        if (resolved.Name != name)
            continue;
        if (resolved.Report != engine_.ActiveReport || resolved.Page != engine_.ActivePage ||
            resolved.Band != engine_.ActiveBand || resolved.Dictionary != &dictionary ||
            resolved.Variables != unknownVariables_ || resolved.Aliases != unknownAliases_)
            return false;
        return dictionary.ReadCachedField(resolved.Field, value);
    }
    return false;
}

void TfrReportValueLookup::RememberResolvedName(TfrReport& report, const std::string& name)
{
    const TfrDataDictionary& dictionary = *report.DataDictionary;
    TfrDataDictionary::FieldHandle field;
    // Plain variables keep the whole path; so does a read that moved the unknown names' dictionary.
    if (engine_.ActiveObject == nullptr || unknownDictionary_ != &dictionary ||
        unknownVariables_ != dictionary.Variables.Generation() ||
        unknownAliases_ != dictionary.AliasNames.Generation() || !dictionary.CachedFieldHandle(name, field))
        return;
    ResolvedName resolved{engine_.ActiveReport, engine_.ActivePage, engine_.ActiveBand, name, &dictionary,
                          unknownVariables_, unknownAliases_, field};
    std::vector<ResolvedName>& names = resolvedNames_[engine_.ActiveObject];
    for (ResolvedName& known : names)
        if (known.Name == name) {
            known = std::move(resolved);
            return;
        }
    names.push_back(std::move(resolved));
}

std::vector<std::string>& TfrReportValueLookup::UnknownNamesHere(TfrReport& report, const std::string& name, bool& known)
{
    const TfrDataDictionary& dictionary = *report.DataDictionary;
    if (unknownDictionary_ != &dictionary || unknownVariables_ != dictionary.Variables.Generation() ||
        unknownAliases_ != dictionary.AliasNames.Generation()) {
        unknownNames_.clear();
        unknownDictionary_ = &dictionary;
        unknownVariables_ = dictionary.Variables.Generation();
        unknownAliases_ = dictionary.AliasNames.Generation();
    }
    const void* active = engine_.ActiveReport;
    const void* page = engine_.ActivePage;
    const void* band = engine_.ActiveBand;
    const auto here = [&](const UnknownNames& context) {
        return context.Report == active && context.Page == page && context.Band == band;
    };
    if (lastContext_ >= unknownNames_.size() || !here(unknownNames_[lastContext_])) {
        const auto found = std::find_if(unknownNames_.begin(), unknownNames_.end(), here);
        lastContext_ = static_cast<std::size_t>(found - unknownNames_.begin());
        if (found == unknownNames_.end())
            unknownNames_.push_back(UnknownNames{active, page, band, {}});
    }
    // Names are told apart exactly, as the report variables are.
    std::vector<std::string>& names = unknownNames_[lastContext_].Names;
    known = std::find(names.begin(), names.end(), name) != names.end();
    return names;
}

bool TfrReportValueLookup::LookupReportVariable(TfrReport& report, const std::string& name, Variant& value)
{
    const auto found = std::find_if(std::begin(kReportVariables), std::end(kReportVariables),
                                    [&](const NamedVariable& entry) { return entry.Name == name; });
    if (found == std::end(kReportVariables))
        return false;
    TfrGlobals& engine = engine_;
    TfrRunTimeState* state = engine.RunTimeState;
    const auto counter = [state](std::int32_t (TfrRunTimeState::*read)()) {
        return Variant(state ? (state->*read)() : 0);
    };
    switch (found->Variable) {
    case ReportVariable::Value:
        value = currentValue_;
        break;
    case ReportVariable::PageNo:
        value = Variant(engine.PreparedPageNo + 1);
        break;
    case ReportVariable::Date:
        value = Variant::FromDateTime(BuildStartDate);
        break;
    case ReportVariable::Time:
        value = Variant::FromDateTime(BuildStartTime);
        break;
    case ReportVariable::LineNo:
        value = counter(&TfrRunTimeState::LineNo);
        break;
    case ReportVariable::LineThroughNo:
        value = counter(&TfrRunTimeState::LineThroughNo);
        break;
    case ReportVariable::ColumnNo:
        value = counter(&TfrRunTimeState::ColumnNo);
        break;
    case ReportVariable::RecordNo:
        value = counter(&TfrRunTimeState::RecordNo);
        break;
    case ReportVariable::TotalPages:
        value = Variant(engine.TotalPageCount);
        break;
    case ReportVariable::Comment:
        value = Variant(report.ReportComment);
        break;
    case ReportVariable::Name:
        value = Variant(report.ReportName);
        break;
    case ReportVariable::Author:
        value = Variant(report.ReportAuthor);
        break;
    case ReportVariable::VersionMajor:
        value = Variant(report.VersionMajor);
        break;
    case ReportVariable::VersionMinor:
        value = Variant(report.VersionMinor);
        break;
    case ReportVariable::VersionRelease:
        value = Variant(report.VersionRelease);
        break;
    case ReportVariable::VersionBuild:
        value = Variant(report.VersionBuild);
        break;
    case ReportVariable::Created:
        value = Variant::FromDateTime(report.ReportCreated);
        break;
    case ReportVariable::LastChange:
        value = Variant::FromDateTime(report.ReportLastChange);
        break;
    case ReportVariable::CalcWidth:
        value = CalcWidth(report);
        break;
    }
    return true;
}

// Expands the active memo's text and measures the result; an object that is no memo gives its set
// width, and no object gives 0. The expansion calls EvaluateMemoExpression for the expressions in
// the text, which can lead back here, hence the list of memos being measured.
Variant TfrReportValueLookup::CalcWidth(TfrReport& report)
{
    TfrView* object = engine_.ActiveObject;
    if (object == nullptr)
        return Variant(0);
    auto* memo = dynamic_cast<TfrMemoView*>(object);
    if (memo == nullptr)
        return Variant(object->Width);
    // A text that asks for its own width while it is being measured gets its width as it stands.
    if (std::find(measuring_.begin(), measuring_.end(), memo) != measuring_.end())
        return Variant(memo->Width);
    MeasuringMark mark(measuring_, memo);
    memo->ExpandText([&](const std::string& expression) {
        std::string text;
        EvaluateMemoExpression(report, expression, text);
        return text;
    });
    // While the memo is being drawn it is measured on the canvas it is drawn on, which stays in
    // place afterwards.
    if (memo->DrawCanvas)
        return Variant(memo->MeasureWidth(memo->ExpandedMemo));
    // Outside a drawing the text is measured on the engine's measuring bitmap.
    QPainter painter(engine_.MeasureBitmap.get());
    PainterCanvas canvas(painter);
    memo->DrawCanvas = &canvas;
    // Declared after the painter and the canvas, so it is destroyed before them: the memo lets go
    // of the canvas before the canvas ends, also when measuring raises.
    struct Reset {
        TfrMemoView* memo;
        ~Reset() { memo->DrawCanvas = nullptr; }
    } reset{memo};
    return Variant(memo->MeasureWidth(memo->ExpandedMemo));
}

void TfrReportValueLookup::LookupSpecialValue(TfrReport& report, const std::string& name, Variant& value)
{
    TfrGlobals& engine = engine_;
    TfrRunTimeState* state = engine.RunTimeState;
    if (name == "CURY") {
        value = Variant(state ? state->CurY() : 0);
    } else if (name == "FREESPACE") {
        value = Variant(state ? state->PageBottomY() - state->CurY() : 0);
    } else if (name == "FINALPASS") {
        value = Variant(engine.TopReport != nullptr && engine.TopReport->FinalPass);
    } else if (name == "PAGEHEIGHT") {
        value = Variant(state ? state->PageBottomY() : 0);
    } else if (name == "PAGEWIDTH") {
        value = Variant(engine.ActivePage ? engine.ActivePage->ContentRight() : 0);
    } else {
        TfrObject* target = nullptr;
        std::string property;
        ResolvePropertyPath(engine, name, target, property);
        if (target && target->FindProperty(property)) {
            value = target->QueryProperty(property);
            return;
        }
        if (const Variant* constant = engine.BuiltInConstants->FindValue(name))
            value = *constant;
    }
}

TfrReportValueLookup& ReportValueLookup(TfrGlobals& engine)
{
    // The cast gives null both when nothing is installed and when another implementation of
    // TfrReportValues is, so both end in the same error.
    auto* lookup = dynamic_cast<TfrReportValueLookup*>(engine.ReportValues.get());
    if (lookup == nullptr)
        throw std::logic_error("The building engine has not been started");
    return *lookup;
}

void ConnectReportValues(TfrGlobals& engine, TfrReport& report)
{
    TfrReportValueLookup& lookup = ReportValueLookup(engine);
    TfrReport* target = &report;
    engine.SharedParser->OnVariable = [&lookup, target](const std::string& name, Variant& value) {
        lookup.LookupValue(*target, name, value);
    };
    engine.SharedParser->OnFunctionCall = [&engine, target](const std::string& name, const Variant& p1,
                                                            const Variant& p2, const Variant& p3, Variant& val) {
        DoUserFunction(engine, *target, name, p1, p2, p3, val);
    };
    report.DataDictionary->Host = engine.DataHost.get();
    lookup.StartRemembering();
}

void DisconnectReportValues(TfrGlobals& engine, TfrReport& report)
{
    ReportValueLookup(engine).StopRemembering();
    engine.SharedParser->OnVariable = nullptr;
    engine.SharedParser->OnFunctionCall = nullptr;
    report.DataDictionary->Host = nullptr;
}

// Replaces both objects, so it must not run while a report is connected: the callbacks and the
// dictionary's Host would still point at the old ones.
void InstallReportValues(TfrGlobals& engine)
{
    engine.ReportValues = std::make_unique<TfrReportValueLookup>(engine);
    engine.DataHost = std::make_unique<EngineDataHost>(engine);
}

void DoBeginColumn(TfrReport& report, TfrBand* band)
{
    if (report.OnBeginColumn)
        report.OnBeginColumn(band);
}

// Without a handler the width stays as the caller passed it.
void DoPrintColumn(TfrReport& report, int columnNo, int& width)
{
    if (report.OnPrintColumn)
        report.OnPrintColumn(columnNo, width);
}

// Lines are separated by a carriage return: the heading, the active object's lines, an empty line,
// the report, the object, an empty line and the message. objectPart brings its own line end, so
// without an object its line simply disappears and one empty line still precedes the message.
void ReportExpressionError(TfrGlobals& engine, const std::exception& error)
{
    engine.LoadErrorFlag = true;
    std::string text = ResourceText(kExpressionErrorTextId);
    std::string objectPart;
    if (const TfrView* object = engine.ActiveObject) {
        for (const std::string& line : object->Memo)
            text += '\r' + line;
        objectPart = ResourceText(kObjectTextId) + " " + object->Name + '\r';
    }
    const std::string reportName = engine.ActiveReport ? ToProgramText(engine.ActiveReport->objectName()) : std::string();
    text += "\r\r" + ResourceText(kDocumentTextId) + " " + reportName + '\r' + objectPart + '\r' + error.what();
    engine.ErrorText = std::move(text);
    // The name shown is the active report's, but the top report is the one stopped, which need not
    // be the same.
    if (engine.TopReport)
        engine.TopReport->Terminated = true;
}
