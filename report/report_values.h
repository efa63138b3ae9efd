#pragma once
// What the report objects ask of the building engine while pages are built: the display text of a
// bracketed expression and the step before an object prints. The building engine installs its
// implementation in the engine at start-up; without one, brackets expand to nothing and the step
// does nothing.
#include "platform/string_list.h"
#include "report/view.h"

#include <string>

class TfrReport;

class TfrReportValues {
public:
    virtual ~TfrReportValues() = default;

    // TfrReport.EvaluateMemoExpression: expression is the text between "[" and "]", optionally ending
    // in a blank, "#" and a display format; text receives its display text (left as passed while the
    // engine only registers aggregates). Formatted by the engine's ActiveObject.
    virtual void EvaluateMemoExpression(TfrReport& report, const std::string& expression, std::string& text) = 0;
    // TfrReport.DoBeforePrint: the object's blob content and the report's OnBeforePrint.
    virtual void DoBeforePrint(TfrReport& report, StringList& memo, TfrView& view) = 0;
};

class TfrGlobals;

// The evaluator that TfrView::ExpandBrackets and TfrMemoView::ExpandText take: the engine's
// ActiveReport evaluates each expression through the installed values.
TfrMemoExpressionEvaluator ActiveReportEvaluator(TfrGlobals& engine);
