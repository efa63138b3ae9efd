/*
 * Executes coded scripts with an index that moves line by line or jumps, evaluating each line's
 * postfix with the interpreter's own parser. The parser's callbacks lead back into the virtual
 * FetchIdentifier and CallFunction, and assignments go out through StoreIdentifier, so a derived
 * class supplies all the data. CompileScript fills the lines that RunScript and
 * CollectFunctionCalls read.
 */
#include "building/script/interpreter.h"

#include "building/script/function_splitter.h"
#include "building/script/script_compiler.h"

TfrInterpretator::TfrInterpretator()
{
    // The callbacks capture this and call virtually when they fire, so overrides of a derived
    // class are reached although the base constructor sets them.
    parser_.OnVariable = [this](const std::string& name, Variant& value) { FetchIdentifier(name, value); };
    parser_.OnFunctionCall = [this](const std::string& name, const Variant& p1, const Variant& p2, const Variant& p3,
                                    Variant& val) { CallFunction(name, p1, p2, p3, val); };
}

TfrInterpretator::~TfrInterpretator() = default;

void TfrInterpretator::FetchIdentifier(const std::string& name, Variant& value) {}

void TfrInterpretator::StoreIdentifier(const std::string& name, const Variant& value) {}

void TfrInterpretator::CallFunction(const std::string& name, const Variant& p1, const Variant& p2,
                                    const Variant& p3, Variant& val)
{
}

bool TfrInterpretator::RunCancelled()
{
    return false;
}

void TfrInterpretator::CompileScript(const StringList& source, TfrCodedScript& code, StringList& errors)
{
    // Built in locals and moved out at the end, because the compilation can throw halfway.
    TfrCodedScript compiled;
    StringList found;
    CompileScriptSource(source, parser_, compiled, found);
    code = std::move(compiled);
    errors = std::move(found);
}

void TfrInterpretator::RunScript(const TfrCodedScript& code)
{
    const Variant zero(0);
    int untilPoll = kLinesBetweenPolls;
    std::size_t i = 0;
    while (i < code.size()) {
        // The poll falls due before the 4096th line, which runs only when the host did not cancel.
        if (--untilPoll == 0) {
            untilPoll = kLinesBetweenPolls;
            if (RunCancelled())
                return;
        }
        const TfrCodedLine& line = code[i];
        // A negative target counts as the end of the script.
        const auto target = [&] { return line.Target < 0 ? code.size() : static_cast<std::size_t>(line.Target); };
        switch (line.Code) {
        case lcJumpIfZero: {
            // False, 0 and 0.0 all equal the integer 0; True, 1 and the text 1 do not.
            const Variant value = parser_.EvaluatePostfix(line.Expression);
            i = VariantCompare(value, zero, parser_.Settings) == 0 ? target() : i + 1;
            break;
        }
        case lcJump:
            i = target();
            break;
        case lcEvaluate:
            if (line.Exit)
                return;
            // The value is dropped; only what the calls in the expression do matters.
            parser_.EvaluatePostfix(line.Expression);
            ++i;
            break;
        case lcAssign:
            // The expression is evaluated first, so an error leaves the target unassigned.
            StoreIdentifier(line.Name, parser_.EvaluatePostfix(line.Expression));
            ++i;
            break;
        }
    }
}

void TfrInterpretator::CollectFunctionCalls(const TfrCodedScript& code, const StringList& functionNames,
                                            StringList& found, const TfrVariables* variables)
{
    TfrFunctionSplitter splitter(functionNames, found, variables);
    // Jumps carry no expression. Postfix keeps calls and bracketed names as source text, which is
    // why the splitter can read it.
    for (const TfrCodedLine& line : code)
        if (line.Code != lcJump)
            splitter.ScanExpression(line.Expression.Bytes());
}
