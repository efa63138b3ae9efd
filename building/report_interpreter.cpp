#include "building/report_interpreter.h"

#include "building/run_time_state.h"
#include "building/script/variables.h"
#include "platform/codepage.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/object.h"
#include "report/properties.h"
#include "report/report.h"

TInterpretator::TInterpretator(TfrGlobals& engine) : engine_(engine) {}

void TInterpretator::FetchIdentifier(const std::string& name, Variant& value)
{
    if (engine_.SharedParser && engine_.SharedParser->OnVariable)
        engine_.SharedParser->OnVariable(name, value);
}

void TInterpretator::CallFunction(const std::string& name, const Variant& p1, const Variant& p2, const Variant& p3,
                                  Variant& val)
{
    if (engine_.SharedParser && engine_.SharedParser->OnFunctionCall)
        engine_.SharedParser->OnFunctionCall(name, p1, p2, p3, val);
}

// Script variables come first, so once a name has been assigned as a variable it shadows the
// dictionary, the special names and the properties from then on (they live until the program ends).
void TInterpretator::StoreIdentifier(const std::string& name, const Variant& value)
{
    TfrVariables& scriptVariables = *engine_.ScriptVariables;
    const int index = scriptVariables.IndexOf(name);
    if (index >= 0) {
        scriptVariables.SetValueByIndex(index, value);
        return;
    }
    if (Hooks.StoreDictionaryVariable && Hooks.StoreDictionaryVariable(name, value))
        return;
    if (StoreSpecialName(name, value))
        return;
    TfrObject* target = nullptr;
    std::string property;
    ResolvePropertyPath(engine_, name, target, property);
    if (target && target->FindProperty(property)) {
        target->AssignProperty(property, value);
        return;
    }
    // Also a property the addressed item does not have: Memo1.NoSuchProperty becomes a variable.
    scriptVariables.SetValueByName(name, value);
}

bool TInterpretator::StoreSpecialName(const std::string& name, const Variant& value)
{
    if (SameText1251(name, "MODALRESULT")) {
        TfrPage* page = engine_.ActivePage;
        if (page && page->PageKind == ptDialog && Hooks.SetModalResult)
            Hooks.SetModalResult(*page, value.ToInteger(Parser().Settings));
        return true;
    }
    if (SameText1251(name, "CURY")) {
        const std::int32_t curY = value.ToInteger(Parser().Settings);
        if (Hooks.SetCurY)
            Hooks.SetCurY(curY);
        return true;
    }
    if (SameText1251(name, "PROGRESS")) {
        ShowProgress(value);
        return true;
    }
    return false;
}

// Messages run once so the text shows while the build goes on. A PROGRESS assigned by something
// those messages run shows its text without letting messages run again inside the first.
void TInterpretator::ShowProgress(const Variant& value)
{
    const std::string text = value.ToString(Parser().Settings);
    if (Hooks.ShowProgressText)
        Hooks.ShowProgressText(text);
    if (showingProgress_ || !Hooks.ProcessMessages)
        return;
    struct Showing {
        bool& flag;
        explicit Showing(bool& f) : flag(f) { flag = true; }
        ~Showing() { flag = false; }
    } showing(showingProgress_);
    Hooks.ProcessMessages();
}

bool TInterpretator::RunCancelled()
{
    if (Hooks.ProcessMessages)
        Hooks.ProcessMessages();
    return ActiveReportStopped(engine_);
}
