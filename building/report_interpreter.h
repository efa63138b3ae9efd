#pragma once
// The report's interpreter: the scripts of objects, bands and pages read values and call functions
// through the shared parser's callbacks (which a build points at the report being built), and store
// values in script variables, dictionary variables, special names and object properties.
#include "building/script/interpreter.h"

#include <cstdint>
#include <functional>
#include <string>

class TfrGlobals;
class TfrPage;

// The parts of a build that the stages of the engine provide as they come; a part left unset does
// nothing.
struct TfrInterpreterHooks {
    // Stores the value in the active report's dictionary when the dictionary can resolve the name;
    // false when it cannot.
    std::function<bool(const std::string& name, const Variant& value)> StoreDictionaryVariable;
    // MODALRESULT on a dialog page: the modal result of the page's form.
    std::function<void(TfrPage& page, std::int32_t result)> SetModalResult;
    // CURY: the active page's output position (the band engine also keeps it for the active band when
    // that band has asked for a new page or column).
    std::function<void(std::int32_t curY)> SetCurY;
    // PROGRESS: the text of the progress window's second line.
    std::function<void(const std::string& text)> ShowProgressText;
    // Lets pending window messages run (so the progress window repaints and its Cancel acts).
    std::function<void()> ProcessMessages;
};

class TInterpretator : public TfrInterpretator {
public:
    explicit TInterpretator(TfrGlobals& engine);

    // To the shared parser's OnVariable; nothing while it is unset.
    void FetchIdentifier(const std::string& name, Variant& value) override;
    // The first that applies: an existing script variable (any case), the dictionary, MODALRESULT,
    // CURY, PROGRESS, a property of the item the name addresses; otherwise a new script variable.
    void StoreIdentifier(const std::string& name, const Variant& value) override;
    // To the shared parser's OnFunctionCall; nothing while it is unset.
    void CallFunction(const std::string& name, const Variant& p1, const Variant& p2, const Variant& p3,
                      Variant& val) override;

    TfrInterpreterHooks Hooks;

protected:
    // Lets messages run, then ends the run when the active report has been terminated.
    bool RunCancelled() override;

private:
    bool StoreSpecialName(const std::string& name, const Variant& value);
    void ShowProgress(const Variant& value);

    TfrGlobals& engine_;
    bool showingProgress_ = false;
};
