#include "building/report_functions.h"

#include "building/report_interpreter.h"
#include "building/run_time_state.h"
#include "building/script/parser.h"
#include "building/script/variables.h"
#include "platform/codepage.h"
#include "report/engine.h"
#include "report/object.h"
#include "report/properties.h"
#include "report/report.h"

namespace {

Variant Evaluate(TfrGlobals& engine, const Variant& text)
{
    return engine.SharedParser->Evaluate(text.ToString());
}

// INC and DEC: the variable's value through the parser's name callback, stored back through the
// interpreter like an assignment.
void AddToVariable(TfrGlobals& engine, const Variant& nameText, std::int32_t step)
{
    const std::string name = nameText.ToString();
    Variant value = Variant::Null();
    // Without a callback the value stays Null and the step is added to that.
    if (engine.SharedParser->OnVariable)
        engine.SharedParser->OnVariable(name, value);
    engine.SharedInterpreter->StoreIdentifier(name, VariantAdd(value, Variant(step), engine.SharedParser->Settings));
}

// The script variable of an array element: the index as text when it evaluates to a text, else
// as a whole number.
std::string ArrayElementName(TfrGlobals& engine, const std::string& array, const Variant& indexText)
{
    // For array Totals, the index text 1+1 evaluates to 2 and names Arr_Totals_2; an index
    // evaluating to the text North names Arr_Totals_North. The number 2 and the text "2" therefore
    // address the same element.
    const Variant index = Evaluate(engine, indexText);
    const std::string indexName =
        index.IsString() ? index.StringValue() : std::to_string(index.ToInteger(engine.SharedParser->Settings));
    return "Arr_" + array + "_" + indexName;
}

// SETARRAY and GETARRAY on a dotted name address an indexed list property of an object (Memo1.Lines).
bool CallIndexProperty(const TfrGlobals& engine, const std::string& path, const char* method, const Variant& index,
                       const Variant& value, Variant& result)
{
    TfrObject* target = nullptr;
    std::string property;
    ResolvePropertyPath(engine, path, target, property);
    if (target)
        target->CallMethod(method, Variant(UpperCase1251(property)), index, value, result);
    return target != nullptr;
}

void SetArray(TfrGlobals& engine, const Variant& p1, const Variant& p2, const Variant& p3)
{
    const std::string array = p1.ToString();
    if (array.find('.') != std::string::npos) {
        Variant dropped = Variant::Null();
        CallIndexProperty(engine, array, "SETINDEXPROPERTY", Evaluate(engine, p2), Evaluate(engine, p3), dropped);
        return;
    }
    const std::string element = ArrayElementName(engine, array, p2);
    engine.ScriptVariables->SetValueByName(element, Evaluate(engine, p3));
}

void GetArray(TfrGlobals& engine, const Variant& p1, const Variant& p2, Variant& val)
{
    const std::string array = p1.ToString();
    if (array.find('.') != std::string::npos) {
        Variant result = Variant::Null();
        if (CallIndexProperty(engine, array, "GETINDEXPROPERTY", Evaluate(engine, p2), Variant::Null(), result))
            val = result;
        return;
    }
    val = engine.ScriptVariables->GetValueByName(ArrayElementName(engine, array, p2));
}

} // namespace

void DoUserFunction(TfrGlobals& engine, TfrReport& report, const std::string& name, const Variant& p1,
                    const Variant& p2, const Variant& p3, Variant& val)
{
    val = Variant("0");
    // A library function ends the call here, so it takes precedence over a built-in of the same
    // name and the report's event does not see it.
    if (engine.LibraryRegistry.TryFunction(name, p1, p2, p3, val))
        return;
    DoScriptProcedure(engine, report, name, p1, p2, p3, val);
    // Called even when a built-in has already handled the name, with val holding the result so
    // far.
    if (report.OnUserFunction)
        report.OnUserFunction(name, p1, p2, p3, val);
}

void DoScriptProcedure(TfrGlobals& engine, TfrReport& report, const std::string& name, const Variant& p1,
                       const Variant& p2, const Variant& p3, Variant& val)
{
    TfrRunTimeState* state = engine.RunTimeState;
    if (name == "STOPREPORT") {
        if (engine.ActiveReport)
            engine.ActiveReport->Terminated = true;
    } else if (name == "NEWPAGE") {
        if (state)
            state->RequestNewPage();
    } else if (name == "NEWCOLUMN") {
        if (state)
            state->RequestNewColumn();
    } else if (name == "SHOWBAND") {
        if (state)
            state->OutputBandByName(p1.ToString());
    } else if (name == "INC") {
        AddToVariable(engine, p1, 1);
    } else if (name == "DEC") {
        AddToVariable(engine, p1, -1);
    } else if (name == "SETARRAY") {
        SetArray(engine, p1, p2, p3);
    } else if (name == "GETARRAY") {
        GetArray(engine, p1, p2, val);
    } else {
        TfrObject* target = nullptr;
        std::string method;
        ResolvePropertyPath(engine, name, target, method);
        if (target) {
            val = Variant::Null();
            target->CallMethod(method, p1, p2, p3, val);
        }
    }
}
