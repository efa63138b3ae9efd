#pragma once
// The script compiler: source lines to coded lines. It compiles the one statement at the start of the
// source (a script of several statements is one BEGIN ... END block) and never raises for a syntax
// error: the first one goes to the error list as "Line L/C: message" and ends the compilation, the
// lines made until then staying in the code.
#include "building/script/coded_script.h"
#include "platform/string_list.h"

class TfrParser;

// Expressions are converted with parser's ToPostfix, which raises for a call without its ")".
void CompileScriptSource(const StringList& source, const TfrParser& parser, TfrCodedScript& code,
                         StringList& errors);
