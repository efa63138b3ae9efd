// The script compiler: source lines to coded lines, the error lines and the limits.
#include "building/script/interpreter.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Compiles short sources and compares the coded lines and the error list with expected ones built
// by hand. JumpIfZero, Jump, Assign and Evaluate make the expected lines, and pass their
// expressions through this one parser, so a test can give them as readable infix text while the
// comparison is made on postfix code. Lines splits a source, Compile runs it through a fresh
// interpreter, and Describe prints the coded lines when a comparison fails.
const TfrParser postfix;

// The target is the zero-based index of a coded line, not a source line. A target equal to the
// number of coded lines leaves the script.
TfrCodedLine JumpIfZero(std::int32_t target, const char* condition)
{
    TfrCodedLine line;
    line.Code = lcJumpIfZero;
    line.Target = target;
    line.Expression = postfix.ToPostfix(condition);
    return line;
}

TfrCodedLine Jump(std::int32_t target)
{
    TfrCodedLine line;
    line.Code = lcJump;
    line.Target = target;
    return line;
}

TfrCodedLine Assign(const char* name, const char* expression)
{
    TfrCodedLine line;
    line.Code = lcAssign;
    line.Name = name;
    line.Expression = postfix.ToPostfix(expression);
    return line;
}

// The exit flag marks a call that ends the script. In the cases below it is set for "exit" and
// "EXIT(0)" but not for "exit(1)", which stays an ordinary call.
TfrCodedLine Evaluate(const char* expression, bool exit = false)
{
    TfrCodedLine line;
    line.Code = lcEvaluate;
    line.Expression = postfix.ToPostfix(expression);
    line.Exit = exit;
    return line;
}

// One line per coded line, operator codes shown as \N, for readable failures.
std::string Describe(const TfrCodedScript& code)
{
    std::ostringstream out;
    for (const TfrCodedLine& line : code) {
        out << "[" << int(line.Code) << " ->" << line.Target << " " << line.Name << " '";
        for (const char c : line.Expression.Bytes()) {
            // The cast matters where char is signed: a byte from 0x80 up would be negative there,
            // compare below the space and be printed as an operator code.
            if (static_cast<unsigned char>(c) < ' ')
                out << "\\" << int(c);
            else
                out << c;
        }
        out << "'" << (line.Exit ? " exit" : "") << "] ";
    }
    return out.str();
}

// The source as lines: "\n" separates them.
StringList Lines(const std::string& text)
{
    StringList lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        // On the last line end is npos, and the huge count that results is cut by substr to the
        // rest of the text. An empty text therefore gives one empty line, not an empty list.
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return lines;
        start = end + 1;
    }
}

struct Compiled {
    TfrCodedScript code;
    StringList errors;
};

Compiled Compile(const StringList& source)
{
    TfrInterpretator interpreter;
    Compiled result;
    // Both outputs start with old content, so a compile that appended to them instead of clearing
    // them would fail every comparison, including those that expect nothing.
    result.errors = {"stale"};
    result.code = {Jump(0)};
    interpreter.CompileScript(source, result.code, result.errors);
    return result;
}

} // namespace

TEST(ScriptCompiler, StatementsToCodedLines)
{
    const struct {
        const char* source;
        TfrCodedScript code;
    } cases[] = {
        {"  \n{ only a comment }\n// and another", {Evaluate("")}},
        {"begin end", {}},
        {"begin x := 1; end", {Assign("x", "1")}},
        {"x := 1; y := 2", {Assign("x", "1")}},
        {"begin MyProc; end", {Evaluate("MyProc(0)")}},
        {"begin MyProc end", {Evaluate("MyProc(0)")}},
        {"begin exit end", {Evaluate("exit(0)", true)}},
        {"begin Memo1.Hide; EXIT(0); exit(1) end",
         {Evaluate("Memo1.Hide(0)"), Evaluate("EXIT(0)", true), Evaluate("exit(1)")}},
        {"if a > 1 then b := 2 else b := 3", {JumpIfZero(3, "a > 1"), Assign("b", "2"), Jump(4), Assign("b", "3")}},
        {"if a then MyProc else b := 3", {JumpIfZero(3, "a"), Evaluate("MyProc(0)"), Jump(4), Assign("b", "3")}},
        {"while i < 10 do i := i + 1", {JumpIfZero(3, "i < 10"), Assign("i", "i + 1"), Jump(0)}},
        {"for I := 1 to n do s := s + I",
         {Assign("I", "1"), JumpIfZero(5, "I<=n"), Assign("s", "s + I"), Assign("I", "I+1"), Jump(1)}},
        {"repeat i := i + 1; j := i until i > 5", {Assign("i", "i + 1"), Assign("j", "i"), JumpIfZero(0, "i > 5")}},
        {"begin 10: i := i + 1; if i < 5 then goto 10 end", {Assign("i", "i + 1"), JumpIfZero(3, "i < 5"), Jump(0)}},
        {"begin goto 7; x := 1; 7: 8: y := 2; goto 8 end", {Jump(2), Assign("x", "1"), Assign("y", "2"), Jump(2)}},
        {"begin\n  x := 1 + { one } 2; // two\n  y := 'a{b}c//d' { three\n  lines } end",
         {Assign("x", "1 + 2"), Assign("y", "'a{b}c//d'")}},
        {"Begin IF a > 1 Then b := 2 END", {JumpIfZero(2, "a > 1"), Assign("b", "2")}},
        {"if(a>1)then b := 2", {Evaluate("if(a>1)")}},
        {"begin x:=1;y:=(x+1)*2 end", {Assign("x", "1"), Assign("y", "(x+1)*2")}},
        {"Memo1.Visible := False", {Assign("Memo1.Visible", "False")}},
        {"a[i + 1] := 5", {Evaluate("SETARRAY(a, i + 1, 5)")}},
        {"begin Memo1.Memo.Add('x'); f(1, [Customer name]) end",
         {Evaluate("Memo1.Memo.Add('x')"), Evaluate("f(1, [Customer name])")}},
        {"x := not a and (b or c) mod -2 <> 1.5", {Assign("x", "not a and (b or c) mod -2 <> 1.5")}},
        {"begin order := origin; andy := 1 end", {Assign("order", "origin"), Assign("andy", "1")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const Compiled compiled = Compile(Lines(c.source));
        EXPECT_EQ(compiled.errors, StringList{});
        EXPECT_EQ(compiled.code, c.code) << Describe(compiled.code);
    }
    // No lines at all differ from lines holding only blanks or comments: the latter compile to a
    // single empty evaluation, as the first case above shows.
    const Compiled none = Compile({});
    EXPECT_TRUE(none.code.empty()) << "a source without lines gives no lines";
    EXPECT_TRUE(none.errors.empty());
}

TEST(ScriptCompiler, FirstErrorWithItsSourcePosition)
{
    // Positions are written as line/column, both counted from 1 in the source as written, comments
    // included. In "goto x" the label stands at column 6. An error met after the last line is
    // placed at column 0 of the line that would follow, so "x :=" gives 2/0.
    const struct {
        const char* source;
        const char* error;
        // Lines coded before the error stay in the output, so a caller has to look at the errors
        // before running the code. For the undefined label 20 the jump itself is kept too, with
        // target 2, one past the last line.
        TfrCodedScript code; // the lines made before the error
    } cases[] = {
        {"begin MyProc end;", "Line 1/14: Need \":=\" here", {}},
        {"if a b := 1", "Line 1/6: Need \"then\" here", {}},
        {"while a b", "Line 1/9: Need \"do\" here", {}},
        {"for i := 1 do x", "Line 1/12: Need \"to\" here", {Assign("i", "1")}},
        {"for 1 to 2 do x", "Line 1/5: Need a variable here", {}},
        {"repeat x := 1 y", "Line 1/15: Need \";\" or \"until\" here", {Assign("x", "1")}},
        {"begin x := 1 y := 2 end", "Line 1/14: Need \";\" or \"end\" here", {Assign("x", "1")}},
        {"goto x", "Line 1/6: \"goto\" label must be a number", {}},
        {"x := f(1 2)", "Line 1/10: Need \",\" or \")\" here", {}},
        {"{ note }\nbegin x := (1 + 2\n end", "Line 3/2: Need \")\" here", {}},
        {"x := [a", "Line 1/6: Need \"]\" here", {}},
        {"x := 1.e", "Line 1/8: Need a digit after \".\" here", {}},
        {"x := 'it''s", "Line 1/6: Unterminated string", {}},
        {"x := )", "Line 1/6: Need an expression here", {}},
        {"begin ; end", "Line 1/7: Need an expression here", {}},
        {"x :=", "Line 2/0: Need an expression here", {}},
        {"begin\n  x := 1;", "Line 3/0: Need \";\" or \"end\" here", {Assign("x", "1"), Evaluate("")}},
        {"begin { a\nlong comment } \xA8\xE6 := 1 end", "Line 2/16: Names must begin with a letter from A to Z", {}},
        {"begin x := 1; goto 20 end", "Line 1/20: Label \"20\" is not defined", {Assign("x", "1"), Jump(2)}},
        {"if a then b := (", "Line 2/0: Need an expression here", {JumpIfZero(1, "a")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const Compiled compiled = Compile(Lines(c.source));
        // Compares the whole list, so compiling has to stop at the first error and report nothing
        // after it.
        EXPECT_EQ(compiled.errors, StringList{c.error});
        EXPECT_EQ(compiled.code, c.code) << Describe(compiled.code);
    }
}

TEST(ScriptCompiler, LimitsAreRefusedWithAnError)
{
    const std::string longLine = "x := 1" + std::string(31993, ' ');
    EXPECT_EQ(Compile({longLine}).code, TfrCodedScript{Assign("x", "1")}) << "32000 characters with the line end";
    const Compiled tooLong = Compile({longLine + " ", "y"});
    EXPECT_EQ(tooLong.errors, StringList{"Line 2/1: The script is longer than 32000 characters"});
    EXPECT_TRUE(tooLong.code.empty());

    // The 101 labels all stand before the same statement, which is allowed, and none of them needs
    // a goto. Label 102 is refused at its own first character, hence labels.size() + 1.
    std::string labels = "begin ";
    for (int i = 1; i <= 101; ++i)
        labels += std::to_string(i) + ": ";
    EXPECT_EQ(Compile({labels + "x := 1 end"}).errors, StringList{});
    const Compiled tooManyLabels = Compile({labels + "102: x := 1 end"});
    EXPECT_EQ(tooManyLabels.errors, StringList{"Line 1/" + std::to_string(labels.size() + 1) +
                                               ": The script has more than 101 labels"});

    // The first parenthesis is at column 6, so 6 + 199 is the column of the 200th, where the
    // compiler gives up. The limit keeps recursion bounded however deep the source nests.
    const std::string deep = "x := " + std::string(300, '(') + "1" + std::string(300, ')');
    EXPECT_EQ(Compile({deep}).errors, StringList{"Line 1/" + std::to_string(6 + 199) +
                                                 ": The script is nested too deeply"});
    std::string blocks;
    for (int i = 0; i < 300; ++i)
        blocks += "begin ";
    // Blocks nested without an end must also finish with one error. Its text is left open here,
    // since the source is both deeply nested and incomplete.
    EXPECT_EQ(Compile({blocks}).errors.size(), 1u);
}
