// The expression parser: postfix form, values, callbacks, nesting, readers and error messages.
#include "building/script/parser.h"

#include <gtest/gtest.h>

#include <map>

namespace {

std::string Describe(const Variant& v)
{
    return std::string(VariantTypeName(v.Type())) + " " + v.ToString();
}

// A parser whose identifiers come from a small table; every callback is recorded.
class ParserTest : public ::testing::Test {
protected:
    ParserTest()
    {
        // Plain names reach the handler in upper case, bracketed ones as written: a asks for "A"
        // and [a] for "a", which is why the table below holds both.
        parser.OnVariable = [this](const std::string& name, Variant& value) {
            variablesAsked.push_back(name);
            if (name == "NESTED") {
                // Evaluates on the same parser while the outer expression is still half done,
                // giving 2 * 3 + 1 = 7. The outer values must survive this: 1 + NESTED * 2 has to
                // give 15.
                value = parser.Evaluate("2 * 3 + [a]");
                return;
            }
            const auto found = variables.find(name);
            if (found != variables.end())
                value = found->second;
        };
        parser.OnFunctionCall = [this](const std::string& name, const Variant& p1, const Variant& p2,
                                       const Variant& p3, Variant& val) {
            calls.push_back(name + "|" + p1.ToString() + "|" + p2.ToString() + "|" + p3.ToString());
            // The parameter arrives as text, so TWICE evaluates it itself. TWICE(TWICE(a + 1))
            // comes back here through the parser and gives 4 inside and 8 outside.
            if (name == "TWICE")
                val = VariantMultiply(parser.Evaluate(p1.StringValue()), Variant(2));
        };
    }

    std::string ErrorOf(const std::string& expression)
    {
        try {
            parser.Evaluate(expression);
        } catch (const std::exception& error) {
            return error.what();
        }
        // Differs from an empty message, which some failing expressions do give, so a missing
        // exception cannot pass for one of them.
        return "(no error)";
    }

    TfrParser parser;
    std::map<std::string, Variant> variables{
        {"A", Variant(1)},           {"B", Variant(5)},     {"ZERO", Variant(0)},
        {"N", Variant::Null()},      {"S", Variant("abc")}, {"Customer name", Variant("Smith")},
        {"MEMO1.LEFT", Variant(10)}, {"a", Variant(1)},
    };
    std::vector<std::string> variablesAsked;
    std::vector<std::string> calls;
};

} // namespace

TEST_F(ParserTest, PostfixForm)
{
    // Names, numbers, strings and bracketed references are followed by a blank; operators and
    // function calls are not. Calls and array accesses stay whole, with their parameters unparsed.
    // In a + b * 2 the product goes out first, hence "a b 2 *+". Output stops at a semicolon or a
    // surplus closing bracket. A hex escape takes in all hex digits after it, so "\x01" and the
    // "2" behind it need separate literals.
    const struct {
        const char* expression;
        std::string postfix;
    } cases[] = {
        {"a + b * 2", "a b 2 *+"},
        {"(a > 1) and (b <> 'x')", "a 1 >b 'x' \x03\x05"},
        {"[a] * 2 + 1 > 10", "[a] 2 *1 +10 >"},
        {"2 * -3", "2 3 \x09*"},
        {"+a", "a \x0a"},
        {"a MOD b", "a b \x0d"},
        {"a >= 1 <= 2", std::string("a 1 \x01") + "2 \x02"},
        {"INT(2.5) + ROUND(x)", "2.5 \x06x \x0e+"},
        {"STR(NOT a)", "a \x0c\x0b"},
        {"f(1, (2)) + 1", "f(1, (2))1 +"},
        {"Arr[i + 1]", "Arr[i + 1] "},
        {"[Customer name] + 'it''s'", "[Customer name] 'it''s' +"},
        {"Memo1.Left", "Memo1.Left "},
        {"(1 + 2", "1 2 +("},
        {"1 + 2)", "1 2 +"},
        {"1 + 2; 5", "1 2 +"},
        {"%d'x'", "%d'x' "},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parser.ToPostfix(c.expression).Bytes(), c.postfix) << c.expression;
}

TEST_F(ParserTest, ValuesOfExpressions)
{
    // OR binds tighter than =, so a = 1 or b = 2 reads as (a = (1 or b)) = 2. The inner comparison
    // gives 0 or 1, which never equals 2, so the result is 0. Dates count in days and times in
    // parts of a day: 05.11.1998 is read day first as 36104, 12:00 is 0.5, and adding 1 to a date
    // gives the next day.
    const struct {
        const char* expression;
        Variant expected;
    } cases[] = {
        {"", Variant(0)},
        {"   ", Variant(0)},
        {"7 / 2", Variant(3.5)},
        {"7 / 0", Variant(0)},
        {"7 / N", Variant::Null()},
        {"7 MOD 2", Variant(1)},
        {"-7 mod 2", Variant(-1)},
        {"7 MOD 0", Variant(0)},              // defined: like "/"
        {"5000000000 MOD 7", Variant(2)},     // beyond 32 bits
        {"2.5 MOD 10", Variant(2)},           // operands round halves to even
        {"2 * -3", Variant(-6.0)},
        {"a AND NOT zero", Variant(1)},
        {"a - -b", Variant(6)},
        {"1,5 + 1.5", Variant(3.0)},
        {"'a' + 'b'", Variant("ab")},
        {"'1' + 2", Variant(3.0)},
        {"'abc' = 'ABC'", Variant(0)},
        {"'it''s'", Variant("it's")},
        {"'a''''b'", Variant("a''b")},
        {"(1 > 0) AND (2 > 1)", Variant(1)},
        {"TRUE", Variant(true)},
        {"false", Variant(false)},
        {"IF(0.5, 'x', 'y')", Variant("y")},
        {"IF(a > 0, 'x', 'a' * 2)", Variant("x")}, // the branch not taken is never evaluated
        {"IF(TRUE, 1, 2)", Variant(1.0)},
        {"ROUND(2.5)", Variant(2)},
        {"ROUND(3.5)", Variant(4)},
        {"ROUND(1e12)", Variant(1e12)},            // beyond 32 bits stays floating-point
        {"INT(2.99999999999)", Variant(3.0)},
        {"INT(-2.5)", Variant(-2.0)},
        {"FRAC(-2.25)", Variant(-0.25)},
        {"COPY('abcdef', 2, 3)", Variant("bcd")},
        {"COPY('abc', 0, 2)", Variant("ab")},
        {"COPY('abc', 3, 9)", Variant("c")},
        {"COPY('abc', 5, 1)", Variant("")},
        {"copy(s, 2, 1)", Variant("b")},
        {"a = 1 or b = 2", Variant(0)},
        {"(a = 1) or (b = 2)", Variant(1)},
        {"1 + 2; 5", Variant(3.0)},
        {"1 + 2)", Variant(3.0)},
        {"7 - 2.5", Variant(4.5)},
        {"1.5 < 2", Variant(1)},
        {"2 = 2.0", Variant(1)},
        {"2 > 3", Variant(0)},
        {"3 >= 3", Variant(1)},
        {"2 <= 1", Variant(0)},
        {"2 <> 1", Variant(1)},
        {"NOT 0", Variant(1)},
        {"NOT a = 0", Variant(1)},
        {"STR(1,5) + 'x'", Variant("1,5x")},
        {"STR(N)", Variant("")},
        {"N + 1", Variant::Null()},
        {"N = N", Variant(1)},
        {"N < 0", Variant(1)},
        {"5 - 5 + UNKNOWN", Variant::Null()},      // an unset result is Null, not what the slot held
        {"STRTODATE('05.11.1998')", Variant::FromDateTime(36104)},
        {"STRTOTIME('12:00')", Variant::FromDateTime(0.5)},
        {"STRTODATE('05.11.1998') + 1", Variant::FromDateTime(36105)},
        {"[Customer name]", Variant("Smith")},
        {"Memo1.Left * 2", Variant(20.0)},
        {"1 + NESTED * 2", Variant(15.0)},
        {"10 + (20 + NESTED)", Variant(37.0)},
        {"TWICE(TWICE(a + 1))", Variant(8.0)},
    };
    for (const auto& c : cases) {
        const Variant value = parser.Evaluate(c.expression);
        EXPECT_TRUE(value.Identical(c.expected)) << c.expression << " gave " << Describe(value) << ", expected "
                                                 << Describe(c.expected);
    }
}

TEST_F(ParserTest, CallbacksReceiveNamesAndUnevaluatedParameters)
{
    // The variables are asked for in reading order. STR is built in and does not reach
    // OnFunctionCall; the list of calls compared below would otherwise hold it too.
    parser.Evaluate("STR(Memo1.Left) + [Customer name] + STR(x)");
    EXPECT_EQ(variablesAsked, (std::vector<std::string>{"MEMO1.LEFT", "Customer name", "X"}));

    // The blank after a comma stays in the parameter, as in " 2". Arr[i + 1] becomes a call of
    // GETARRAY with the array's name and the index, still as text.
    parser.Evaluate("SUM([Amount]) + f(1, 2) + g() + Arr[i + 1]");
    EXPECT_EQ(calls, (std::vector<std::string>{"SUM|[Amount]||", "F|1| 2|", "G|||", "GETARRAY|Arr| i + 1|"}));

    // A blank before "(" makes F a plain name and the bracket an operand of its own.
    variablesAsked.clear();
    EXPECT_EQ(parser.ToPostfix("F (1)").Bytes(), "F 1 ");
    parser.Evaluate("F (1)");
    EXPECT_EQ(variablesAsked, (std::vector<std::string>{"F"}));
}

TEST_F(ParserTest, UnsetCallbacksGiveNull)
{
    // Has none of the fixture's handlers. Calling an empty std::function would throw, so the
    // parser has to check for one before it calls.
    TfrParser bare;
    EXPECT_TRUE(bare.Evaluate("x").IsNull());
    EXPECT_TRUE(bare.Evaluate("f(1)").IsNull());
    EXPECT_TRUE(bare.Evaluate("[name]").IsNull());
    // A callback that leaves Value unassigned counts as unset.
    bare.OnVariable = [](const std::string&, Variant& value) { value = Variant(); };
    EXPECT_TRUE(bare.Evaluate("x + 1").IsNull());
}

TEST_F(ParserTest, ErrorMessagesAsTheyStand)
{
    // Unclosed round brackets raise an exception with an empty message. Numbers appear with a
    // decimal comma even when typed with a point, since that is the separator unless the settings
    // change it: 1.5.3 is reported as '1,5,3'.
    const struct {
        const char* expression;
        const char* message;
    } cases[] = {
        {"(1 + 2", ""},
        {"f(1, 2", ""},
        {"COPY('a)', 1", ""},
        {"[a", "Unclosed '[' in expression"},
        {"Arr[1", "Unclosed '[' in expression"},
        {"'abc", "Unterminated string in expression"},
        {"f(1, 2, 3, 4)", "Too many parameters in function call"},
        {"1 +", "Missing operand in expression"},
        {"COPY('abc', 1.5, 1)", "'1,5' is not a valid integer value"},
        {"'abc' * 2", "'abc' is not a valid floating point value"},
        {"1.5.3", "'1,5,3' is not a valid floating point value"},
        {"IF('x', 1, 2)", "'x' is not a valid floating point value"},
        {"STRTODATE('x')", "'x' is not a valid date"},
        {"STRTOTIME('x')", "'x' is not a valid time"},
        {"N * 1 + INT(N)", "Could not convert variant of type (Null) into type (Double)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.expression), c.message) << c.expression;
}

TEST_F(ParserTest, DeepExpressionsGrowTheStack)
{
    // 100 values pending at once: far more than a fixed stack of 32 slots.
    std::string expression;
    // Each "1 + (" leaves its 1 waiting until the bracket closes, so all of them are on the stack
    // when the innermost 1 is read. The sum is 100 + 1 = 101.
    for (int i = 0; i < 100; ++i)
        expression += "1 + (";
    expression += "1";
    expression += std::string(100, ')');
    EXPECT_TRUE(parser.Evaluate(expression).Identical(Variant(101.0)));

    // IF evaluates its branch as an expression of its own, so this nests evaluations instead of
    // filling the value stack, and a limit on the depth ends it with an error. The depth must be
    // wound back when the exception passes, or the evaluation after it would fail too.
    std::string nested;
    for (int i = 0; i < 300; ++i)
        nested += "IF(1, ";
    nested += "1" + std::string(300, ')');
    EXPECT_EQ(ErrorOf(nested), "Expressions nested too deeply");
    // The parser is usable afterwards.
    EXPECT_TRUE(parser.Evaluate("1 + 1").Identical(Variant(2.0)));
}

TEST_F(ParserTest, DecimalSeparatorComesFromTheSettings)
{
    // The setting changes what is written, not what is read: 1,5 and 1.5 are both still numbers,
    // while STR and error messages now show a point.
    parser.Settings.DecimalSeparator = '.';
    EXPECT_TRUE(parser.Evaluate("1,5 + 1.5").Identical(Variant(3.0)));
    EXPECT_TRUE(parser.Evaluate("STR(1,25)").Identical(Variant("1.25")));
    EXPECT_EQ(ErrorOf("1,5,3"), "'1.5.3' is not a valid floating point value");
}

TEST_F(ParserTest, HandMadePostfixNeverHangs)
{
    // Texts no ToPostfix writes: each ends in a value or an error, never a loop.
    const char* postfixes[] = {")", "\x08", "1 \x08\x05", "[a](1)", "'x'(1)", "\"a", "+", "\x09"};
    for (const char* postfix : postfixes) {
        // Either outcome passes; the check is that the loop reaches its end.
        try {
            parser.EvaluatePostfix(TfrPostfix(postfix));
        } catch (const std::exception&) {
        }
    }
    EXPECT_TRUE(parser.EvaluatePostfix(TfrPostfix("1 2 ")).Identical(Variant(1.0))); // the bottom slot
}

TEST(ExtractBracketed, FindsTheMatchingBracket)
{
    // Positions count from 1, and finish is that of the matching bracket: in "x[a]y" the group
    // opens at 2 and closes at 4. Inner pairs are counted and brackets within quotes ignored.
    // Without a group the result is empty and finish equals start.
    const struct {
        const char* text;
        int start;
        const char* expected;
        int finish;
    } cases[] = {
        {"[a]", 1, "a", 3},
        {"x[a]y", 2, "a", 4},
        {"[a[b]c]", 1, "a[b]c", 7},
        {"['x]'y]", 1, "'x]'y", 7},
        {"[\"a]\"]", 1, "\"a]\"", 6},
        {"[a'b\"]c']", 1, "a'b\"]c'", 9}, // a double quote inside single quotes is text
        {"abc", 1, "", 1},
        {"", 1, "", 1},
        {"[a]", 5, "", 5},
        {"[a]", 0, "", 0},
        {"[a", 1, "", 1}, // never closed: no group
    };
    for (const auto& c : cases) {
        // The copy lets the test see that start is left unchanged, and -1 shows that finish is
        // written even when no group is found.
        int start = c.start;
        int finish = -1;
        EXPECT_EQ(ExtractBracketed(c.text, start, finish), c.expected) << c.text;
        EXPECT_EQ(finish, c.finish) << c.text;
        EXPECT_EQ(start, c.start) << c.text;
    }
}

TEST(ParserReaders, IdentifiersLiteralsAndParameters)
{
    const struct {
        const char* text;
        const char* identifier;
        int end;
    } identifiers[] = {
        {"  abc+d", "abc", 6},
        {"\"a b\"c d", "\"a b\"c", 7}, // delimiters inside double quotes
        {"\"open", "\"open", 6},        // an unclosed quote reads to the end
        {"a,b;c\td[", "a,b;c\td", 8},  // only CR, blank, ( ) * + - / < = > [ end a name
    };
    for (const auto& c : identifiers) {
        int at = 1;
        EXPECT_EQ(TfrParser::ReadIdentifier(c.text, at), c.identifier) << c.text;
        EXPECT_EQ(at, c.end) << c.text;
    }

    int pos = 1;
    EXPECT_EQ(TfrParser::ReadQuotedString("'it''s' x", pos), "'it''s'");
    EXPECT_EQ(pos, 8);

    std::string p1, p2, p3;
    // Position 4 is the opening bracket. Commas inside inner brackets or quotes do not separate
    // parameters, nor does the ) in 'd,)' end the list, so reading stops at 22, behind the last
    // bracket.
    pos = 4;
    TfrParser::ReadParameters("SUM(a, (b, c), 'd,)')x", pos, p1, p2, p3);
    EXPECT_EQ(p1, "a");
    EXPECT_EQ(p2, " (b, c)");
    EXPECT_EQ(p3, " 'd,)'");
    EXPECT_EQ(pos, 22);
    pos = 1;
    // The three texts still hold the parameters of the call before, so reading an empty list must
    // clear them.
    TfrParser::ReadParameters("()", pos, p1, p2, p3);
    EXPECT_EQ(p1 + p2 + p3, "");
    EXPECT_EQ(pos, 3);

    // A lower number binds tighter: INT comes first, and OR comes before the comparisons, which is
    // why (a = 1) or (b = 2) needs its brackets.
    EXPECT_EQ(OperatorPriority(pcInt), 0);
    EXPECT_EQ(OperatorPriority(pcOr), 1);
    EXPECT_EQ(OperatorPriority(pcNegate), 2);
    EXPECT_EQ(OperatorPriority(pcNotEqual), 3);
    EXPECT_EQ(OperatorPriority(')'), 4);
    EXPECT_EQ(OperatorPriority('('), 5);
}
