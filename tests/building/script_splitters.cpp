// The function-call splitters: calls found in expressions, text lines and compiled scripts.
#include "building/script/function_splitter.h"
#include "building/script/interpreter.h"
#include "building/script/variables.h"

#include <gtest/gtest.h>

namespace {

// The dictionary holds texts that contain calls themselves. Self names itself, and Ping and Pong
// name each other, so a scan ends only if a variable is not expanded again inside its own
// expansion.
class Splitters : public ::testing::Test {
protected:
    Splitters()
    {
        dictionary.SetValueByName("V", Variant("SUM([B])"));
        dictionary.SetValueByName("Self", Variant("COUNT(1) + [Self]"));
        dictionary.SetValueByName("Ping", Variant("Pong + MAX(p)"));
        dictionary.SetValueByName("Pong", Variant("[Ping]"));
    }

    StringList Scan(const std::string& text)
    {
        StringList found;
        TAggregateFunctionsSplitter splitter(found, &dictionary);
        splitter.ScanExpression(text);
        return found;
    }

    TfrVariables dictionary;
};

} // namespace

TEST_F(Splitters, CallsInExpressions)
{
    // A call keeps its spelling and the blank before it, inner calls come before the outer one,
    // and repeats are kept. Quoted text, other function names and what follows an unmatched
    // closing parenthesis give nothing.
    const struct {
        const char* text;
        StringList found;
    } cases[] = {
        {"SUM([Amount])", {"SUM([Amount])"}},
        {"1 + SUM(a)", {" SUM(a)"}},
        {"[Qty] * SUM([Price])", {" SUM([Price])"}},
        {"SUM(AVG(x))", {"AVG(x)", "SUM(AVG(x))"}},
        {"IF(x > 0, SUM(a), 0)", {"SUM(a)"}},
        {"[V]", {"SUM([B])"}},
        {"V", {"SUM([B])"}},
        {"[V] + v", {"SUM([B])", "SUM([B])"}},
        {"  'SUM(x)'  ", {}},
        {"sum(a) + Count(1)", {"sum(a)", " Count(1)"}},
        {"(a + MIN(b))", {" MIN(b)"}},
        {"F(1) + SUMMARY(2)", {}},
        {"x ) SUM(a)", {}},
        {"[Self]", {"COUNT(1)"}},
        {"Ping", {" MAX(p)"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Scan(c.text), c.found) << c.text;
    // An unclosed parenthesis and 300 nested brackets raise an error instead of returning a
    // partial list.
    EXPECT_THROW(Scan("1 + SUM(a"), EParserError);
    EXPECT_THROW(Scan(std::string(300, '[') + "SUM(a)" + std::string(300, ']')), EParserError)
        << "nesting is bounded";
}

TEST_F(Splitters, TextLinesAndScripts)
{
    StringList found;
    TAggregateFunctionsSplitter splitter(found, &dictionary);
    // Only bracketed parts of a line are scanned. The bracket left open at the end of the first
    // line gives nothing and does not run on into the second.
    splitter.CollectFromText({"Total: [SUM([Amount])] of ['[x]'] and [", "[COUNT(1)] [V]"});
    EXPECT_EQ(found, (StringList{"SUM([Amount])", "COUNT(1)", "SUM([B])"}));

    found.clear();
    TfrInterpretator interpreter;
    TfrCodedScript code;
    StringList errors;
    // Calls come in script order, from the condition first and then the assigned expression, where
    // V is expanded. The method call and the goto add nothing.
    interpreter.CompileScript({"begin if COUNT(1) > 5 then x := AVG([a]) + V; Memo1.Hide; goto 1; 1: end"}, code,
                              errors);
    ASSERT_EQ(errors, StringList{});
    splitter.CollectFromScript(code);
    EXPECT_EQ(found, (StringList{"COUNT(1)", "AVG([a])", "SUM([B])"}));

    found.clear();
    splitter.CollectFromScript({});
    TAggregateFunctionsSplitter(found, nullptr).ScanExpression("[V] + SUM(1)");
    EXPECT_EQ(found, (StringList{" SUM(1)"})) << "without a dictionary no variable is expanded";
}
