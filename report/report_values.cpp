/*
 * Hands out an evaluator that looks up the installed values and ActiveReport at each call, not
 * when it is created.
 */
#include "report/report_values.h"

#include "report/engine.h"

TfrMemoExpressionEvaluator ActiveReportEvaluator()
{
    return [](const std::string& expression) {
        std::string text;
        TfrGlobals& engine = Engine();
        if (engine.ReportValues && engine.ActiveReport)
            engine.ReportValues->EvaluateMemoExpression(*engine.ActiveReport, expression, text);
        return text;
    };
}
