#include "building/script/parser.h"

#include "building/script/parser_scan.h"
#include "platform/codepage.h"

#include <algorithm>
#include <string>
#include <string_view>

// The infix-to-postfix step: operands are copied as text, operators reordered by their binding.

using namespace parser_scan;

namespace {

bool IsPrefixOperator(char c)
{
    switch (c) {
    case pcInt:
    case pcFrac:
    case pcNegate:
    case pcUnaryPlus:
    case pcStr:
    case pcNot:
    case pcRound:
        return true;
    default:
        return false;
    }
}

// Where a ";" outside double quotes ends an identifier's text, or kNone.
std::size_t StatementEnd(std::string_view identifier)
{
    bool quoted = false;
    for (std::size_t i = 0; i < identifier.size(); ++i) {
        if (identifier[i] == '"')
            quoted = !quoted;
        else if (identifier[i] == ';' && !quoted)
            return i;
    }
    return kNone;
}

char OperatorWord(std::string_view text)
{
    static constexpr struct {
        const char* word;
        char code;
    } kWords[] = {{"INT", pcInt}, {"FRAC", pcFrac}, {"ROUND", pcRound}, {"OR", pcOr},
                  {"AND", pcAnd}, {"NOT", pcNot},   {"STR", pcStr},     {"MOD", pcMod}};
    if (text.size() > 5)
        return 0;
    const std::string upper = UpperCase1251(text);
    for (const auto& word : kWords)
        if (upper == word.word)
            return word.code;
    return 0;
}

} // namespace

int OperatorPriority(char c)
{
    switch (c) {
    case pcInt:
    case pcFrac:
    case pcRound:
    case pcStr:
        return 0;
    case '*':
    case '/':
    case pcAnd:
    case pcOr:
    case pcNot:
    case pcMod:
        return 1;
    case '+':
    case '-':
    case pcNegate:
    case pcUnaryPlus:
        return 2;
    case '<':
    case '=':
    case '>':
    case pcNotEqual:
    case pcGreaterEqual:
    case pcLessEqual:
        return 3;
    case ')':
        return 4;
    default:
        return 5;
    }
}

TfrPostfix TfrParser::ToPostfix(std::string_view text) const
{
    std::string out;
    std::string operators; // the operator stack, its top at the back
    auto pushOperator = [&](char op) {
        if (!IsPrefixOperator(op))
            while (!operators.empty() && OperatorPriority(op) >= OperatorPriority(operators.back())) {
                out += operators.back();
                operators.pop_back();
            }
        operators += op;
    };
    auto appendBracketed = [&](std::string& operand, std::size_t& i) {
        const std::size_t close = ClosingBracketOrThrow(text, i);
        operand.append(text.substr(i, close - i + 1));
        i = close + 1;
    };
    bool afterOperand = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (IsBlankOrControl(c)) {
            ++i;
            continue;
        }
        if (c == ';')
            break;
        if (c == '(') {
            operators += '(';
            afterOperand = false;
            ++i;
            continue;
        }
        if (c == ')') {
            const std::size_t open = operators.rfind('(');
            if (open != std::string::npos) {
                for (std::size_t k = operators.size(); k-- > open + 1;)
                    out += operators[k];
                operators.erase(open);
            }
            ++i;
            continue;
        }
        if (c == '*' || c == '+' || c == '-' || c == '/' || c == '<' || c == '=' || c == '>') {
            const char next = i + 1 < text.size() ? text[i + 1] : 0;
            char op = c;
            if (c == '<' && next == '>')
                op = pcNotEqual;
            else if (c == '>' && next == '=')
                op = pcGreaterEqual;
            else if (c == '<' && next == '=')
                op = pcLessEqual;
            else if (!afterOperand && c == '-')
                op = pcNegate;
            else if (!afterOperand && c == '+')
                op = pcUnaryPlus;
            i += op == pcNotEqual || op == pcGreaterEqual || op == pcLessEqual ? 2 : 1;
            pushOperator(op);
            afterOperand = false;
            continue;
        }

        afterOperand = true;
        const std::size_t operandStart = i;
        std::string operand;
        if (c == '%') {
            operand.append(text.substr(i, 2));
            i = std::min(i + 2, text.size());
        }
        if (i < text.size() && text[i] == '\'') {
            operand.append(ReadQuotedStringAt(text, i));
        } else if (i < text.size() && text[i] == '[') {
            appendBracketed(operand, i);
        } else {
            std::string_view identifier = ReadIdentifierAt(text, i);
            // A ";" ends the expression even right after an operand ("1 + 2; 5").
            const std::size_t end = StatementEnd(identifier);
            if (end != kNone) {
                i -= identifier.size() - end;
                identifier = identifier.substr(0, end);
            }
            operand.append(identifier);
            if (i < text.size() && text[i] == '[')
                appendBracketed(operand, i);
        }

        if (!operand.empty() && StartsNumber(operand[0])) {
            out += operand;
            out += ' ';
        } else if (const char op = OperatorWord(operand)) {
            pushOperator(op);
            afterOperand = false;
        } else if (i < text.size() && text[i] == '(') {
            std::string parameters[3];
            ReadParametersAt(text, i, parameters);
            out.append(text.substr(operandStart, i - operandStart));
        } else {
            out += operand;
            out += ' ';
        }
    }
    out.append(operators.rbegin(), operators.rend());
    return TfrPostfix(std::move(out));
}
