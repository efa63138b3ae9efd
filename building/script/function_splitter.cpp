/*
 * Finds function calls in expression text without evaluating anything. ScanExpression walks a
 * trimmed copy from left to right and calls itself for bracket groups, call parameters and,
 * through ExpandVariable, the values of variables; all these levels share the found list, the
 * names being expanded and the depth count. The aggregate splitter feeds it the bracket groups of
 * text lines, and hands compiled scripts to an interpreter that scans them with a splitter of its
 * own into the same list.
 */
#include "building/script/function_splitter.h"

#include "building/script/interpreter.h"
#include "building/script/parser.h"
#include "building/script/variables.h"
#include "platform/codepage.h"

#include <algorithm>

namespace {

// The parser refuses evaluations nested deeper than this; a scan stops at the same depth.
constexpr int kMaxNesting = 256;

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

// After a name that is neither a call nor a variable, these are stepped over.
bool IsSkippedAfterName(char c)
{
    return c != '\0' && std::string_view("\r *+-/<=>").find(c) != std::string_view::npos;
}

} // namespace

TfrFunctionSplitter::TfrFunctionSplitter(const StringList& functionNames, StringList& found,
                                         const TfrVariables* variables)
    : functionNames_(functionNames), found_(found), variables_(variables)
{
}

void TfrFunctionSplitter::ScanExpression(std::string_view expression)
{
    // Counts the level down again on every way out, including the throw just below.
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(++d) {}
        ~Depth() { --depth; }
    } depth(depth_);
    if (depth_ > kMaxNesting)
        throw EParserError("Expressions nested too deeply");

    const std::string text(Trimmed(expression));
    if (!text.empty() && text[0] == '\'')
        return;
    const int length = static_cast<int>(text.size());
    const auto variableValue = [this](const std::string& name) -> const Variant* {
        return variables_ && !name.empty() ? variables_->FindValue(name) : nullptr;
    };
    // Positions are 1-based, as ReadIdentifier and ExtractBracketed expect, hence text[p - 1].
    int p = 1;
    while (p <= length) {
        if (text[p - 1] == '[') {
            int finish = p;
            const std::string inner = ExtractBracketed(text, p, finish);
            // An unclosed "[" leaves finish at p, so only the bracket is stepped over and what
            // follows is scanned as ordinary text.
            if (finish != p) {
                if (const Variant* value = variableValue(inner))
                    ExpandVariable(inner, value->ToString());
                else
                    ScanExpression(inner);
            }
            p = finish + 1;
            continue;
        }
        int q = p;
        const std::string name = TfrParser::ReadIdentifier(text, q);
        const char next = q <= length ? text[q - 1] : '\0';
        if (next == '(') {
            std::string p1, p2, p3;
            TfrParser::ReadParameters(text, q, p1, p2, p3);
            ScanExpression(p1);
            ScanExpression(p2);
            ScanExpression(p3);
            const bool wanted = std::any_of(functionNames_.begin(), functionNames_.end(),
                                            [&](const std::string& function) { return SameText1251(function, name); });
            // ReadParameters has moved q past the ")". For "SUM([A])" p is 1 and q is 9, which
            // gives all 8 characters.
            if (wanted)
                found_.push_back(text.substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(q - p)));
            p = q;
        } else if (const Variant* value = variableValue(name)) {
            ExpandVariable(name, value->ToString());
            p = q;
        } else if (IsSkippedAfterName(next)) {
            // At an operator the name is empty and q still equals p; the extra 1 is what keeps the
            // loop moving.
            p = q + 1;
        } else if (name.empty()) {
            return; // a character that neither starts a name nor is stepped over, such as ")"
        } else {
            // The name ends the text or stands before "[" or ")", which the next pass handles.
            p = q;
        }
    }
}

void TfrFunctionSplitter::ExpandVariable(const std::string& name, const std::string& value)
{
    const bool expanding = std::any_of(expanding_.begin(), expanding_.end(),
                                       [&](const std::string& other) { return SameText1251(other, name); });
    if (expanding)
        return;
    // With A as "[B]+1" and B as "[A]", the scan goes through A and B and stops at the second A.
    // The name must leave the list even on an error, or later scans would skip that variable.
    expanding_.push_back(name);
    try {
        ScanExpression(value);
    } catch (...) {
        expanding_.pop_back();
        throw;
    }
    expanding_.pop_back();
}

const StringList& AggregateFunctionNames()
{
    // Static because splitters keep a reference to the list.
    static const StringList names{"AVG", "COUNT", "MAX", "MIN", "SUM"};
    return names;
}

TAggregateFunctionsSplitter::TAggregateFunctionsSplitter(StringList& found, const TfrVariables* variables)
    : TfrFunctionSplitter(AggregateFunctionNames(), found, variables)
{
}

void TAggregateFunctionsSplitter::CollectFromText(const StringList& lines)
{
    for (const std::string& line : lines) {
        std::size_t from = 0;
        for (;;) {
            const std::size_t open = line.find('[', from);
            if (open == std::string::npos)
                break;
            int start = static_cast<int>(open) + 1;
            int finish = start;
            ExtractBracketed(line, start, finish);
            // An unclosed "[" ends this line; a group cannot continue on the next one.
            if (finish == start)
                break;
            // The brackets are kept so that a name with blanks is looked up whole. In "Net:
            // [SUM(x)]" open is 5, start 6 and finish 13, so 8 characters are scanned and the
            // search resumes at index 13.
            ScanExpression(std::string_view(line).substr(open, static_cast<std::size_t>(finish - start) + 1));
            from = static_cast<std::size_t>(finish);
        }
    }
}

void TAggregateFunctionsSplitter::CollectFromScript(const TfrCodedScript& code)
{
    if (code.empty())
        return;
    TfrInterpretator interpreter;
    // Nothing is run here; the interpreter only passes over the lines.
    interpreter.CollectFunctionCalls(code, AggregateFunctionNames(), Found(), Variables());
}
