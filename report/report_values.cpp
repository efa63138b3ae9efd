#include "report/report_values.h"

#include "report/engine.h"

namespace {

std::string EvaluatedText(TfrGlobals& engine, const std::string& expression)
{
    std::string text;
    if (engine.ReportValues && engine.ActiveReport)
        engine.ReportValues->EvaluateMemoExpression(*engine.ActiveReport, expression, text);
    return text;
}

} // namespace

TfrMemoExpressionEvaluator ActiveReportEvaluator(TfrGlobals& engine)
{
    return [&engine](const std::string& expression) { return EvaluatedText(engine, expression); };
}
