#pragma once
// The function calls of a report's expressions and scripts that the parser does not compute itself:
// offered to the function libraries, then to the report's script procedures (stopping the report,
// page and column breaks, showing a band, INC and DEC, script arrays, methods of report objects),
// then to the report's OnUserFunction event.
#include "platform/variant.h"

#include <string>

class TfrGlobals;
class TfrReport;

// TfrReport.DoUserFunction, the shared parser's OnFunctionCall while the report is built. p1 to p3
// are the parameter texts as written; val starts as the string "0". A name a library knows goes no
// further; otherwise OnUserFunction sees the call after the script procedures.
void DoUserFunction(TfrGlobals& engine, TfrReport& report, const std::string& name, const Variant& p1,
                    const Variant& p2, const Variant& p3, Variant& val);
// TfrReport.DoScriptProcedure. The element I of a script array A is the script variable "Arr_A_I".
void DoScriptProcedure(TfrGlobals& engine, TfrReport& report, const std::string& name, const Variant& p1,
                       const Variant& p2, const Variant& p3, Variant& val);
