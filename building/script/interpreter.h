#pragma once
// The script interpreter: compiles scripts into coded lines and runs them. Everything a script reads,
// writes or calls goes through three virtual operations, so the interpreter itself knows no names;
// the report's interpreter above it connects them to the report being built.
#include "building/script/coded_script.h"
#include "building/script/parser.h"
#include "platform/string_list.h"

class TfrVariables;

class TfrInterpretator {
public:
    // Runs poll their host this often (in lines), so that a script that loops for ever can be cancelled.
    static constexpr int kLinesBetweenPolls = 4096;

    // The own parser hands identifiers and calls to FetchIdentifier and CallFunction.
    TfrInterpretator();
    virtual ~TfrInterpretator();
    TfrInterpretator(const TfrInterpretator&) = delete;
    TfrInterpretator& operator=(const TfrInterpretator&) = delete;

    // An identifier of an expression (upper-cased by the parser; bracketed names as written). Value
    // arrives as Null. The base leaves it so.
    virtual void FetchIdentifier(const std::string& name, Variant& value);
    // An assignment; name as written in the source. The base ignores it.
    virtual void StoreIdentifier(const std::string& name, const Variant& value);
    // A call the parser does not compute itself: upper-cased name, unevaluated parameter texts. The
    // base leaves val Null.
    virtual void CallFunction(const std::string& name, const Variant& p1, const Variant& p2, const Variant& p3,
                              Variant& val);
    // Compiles source into code; syntax errors go to errors (see script_compiler.h). Raises only for
    // an expression the parser cannot convert; code and errors are then as they were.
    virtual void CompileScript(const StringList& source, TfrCodedScript& code, StringList& errors);
    // Runs the lines until the run passes the last one or meets EXIT(0), or the host cancels it.
    // Errors of an evaluation end the run and reach the caller. Runs may nest.
    virtual void RunScript(const TfrCodedScript& code);

    // Appends to found every call of a name in functionNames inside the expressions of code, looking
    // through variables whose values are expressions (variables may be null).
    void CollectFunctionCalls(const TfrCodedScript& code, const StringList& functionNames, StringList& found,
                              const TfrVariables* variables);

    TfrParser& Parser() { return parser_; }

protected:
    // Asked every kLinesBetweenPolls lines of a run; true ends the run. A host lets its event queue run
    // here. The base never cancels.
    virtual bool RunCancelled();

private:
    TfrParser parser_;
};
