#include "building/script/parser.h"

#include "building/script/parser_scan.h"

#include <string>
#include <string_view>

// The readers of expression text: identifiers, quoted literals, bracketed names and call parameters.

using parser_scan::kNone;

namespace {

bool IsIdentifierDelimiter(char c)
{
    switch (c) {
    case '\r':
    case ' ':
    case '(':
    case ')':
    case '*':
    case '+':
    case '-':
    case '/':
    case '<':
    case '=':
    case '>':
    case '[':
        return true;
    default:
        return false;
    }
}

// Index of the "]" that closes the "[" at `start`; kNone when there is no "[" there or it is never closed.
std::size_t MatchingBracket(std::string_view text, std::size_t start)
{
    if (start >= text.size() || text[start] != '[')
        return kNone;
    // Most groups are plain names: no nested bracket and no quote before the "]".
    for (std::size_t i = start + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ']')
            return i;
        if (c == '[' || c == '\'' || c == '"')
            break;
    }
    int depth = 0;
    char quote = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']' && --depth == 0) {
            return i;
        }
    }
    return kNone;
}

} // namespace

namespace parser_scan {

std::string_view ReadIdentifierAt(std::string_view text, std::size_t& pos)
{
    while (pos < text.size() && IsBlankOrControl(text[pos]))
        ++pos;
    const std::size_t start = pos;
    bool quoted = false;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && IsIdentifierDelimiter(c))
            break;
        ++pos;
    }
    return text.substr(start, pos - start);
}

std::string_view ReadQuotedStringAt(std::string_view text, std::size_t& pos)
{
    for (std::size_t i = pos + 1; i < text.size(); ++i) {
        if (text[i] != '\'')
            continue;
        if (i + 1 < text.size() && text[i + 1] == '\'') {
            ++i;
            continue;
        }
        const std::string_view literal = text.substr(pos, i + 1 - pos);
        pos = i + 1;
        return literal;
    }
    throw EParserError("Unterminated string in expression");
}

std::size_t ClosingBracketOrThrow(std::string_view text, std::size_t start)
{
    const std::size_t close = MatchingBracket(text, start);
    if (close == kNone)
        throw EParserError("Unclosed '[' in expression");
    return close;
}

void ReadParametersAt(std::string_view text, std::size_t& pos, std::string (&parameters)[3])
{
    for (std::string& parameter : parameters)
        parameter.clear();
    int depth = 0;
    int index = 0;
    bool quoted = false;
    std::size_t partStart = pos + 1;
    for (std::size_t i = pos; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            quoted = c != '\'';
        } else if (c == '\'') {
            quoted = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0) {
                parameters[index].assign(text.substr(partStart, i - partStart));
                pos = i + 1;
                return;
            }
        } else if (c == ',' && depth == 1) {
            if (index == 2)
                throw EParserError("Too many parameters in function call");
            parameters[index++].assign(text.substr(partStart, i - partStart));
            partStart = i + 1;
        }
    }
    // Stored reports show this error with no text.
    throw EParserError("");
}

std::string Unquote(std::string_view literal)
{
    std::string text;
    text.reserve(literal.size());
    for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
        text += literal[i];
        if (literal[i] == '\'')
            ++i;
    }
    return text;
}

} // namespace parser_scan

using namespace parser_scan;

std::string ExtractBracketed(std::string_view text, int& start, int& finish)
{
    finish = start;
    if (start < 1 || static_cast<std::size_t>(start) > text.size())
        return {};
    const std::size_t open = static_cast<std::size_t>(start) - 1;
    const std::size_t close = MatchingBracket(text, open);
    if (close == kNone)
        return {};
    finish = static_cast<int>(close) + 1;
    return std::string(text.substr(open + 1, close - open - 1));
}

std::string TfrParser::ReadIdentifier(std::string_view text, int& pos)
{
    std::size_t at = pos < 1 ? 0 : static_cast<std::size_t>(pos) - 1;
    const std::string identifier(ReadIdentifierAt(text, at));
    pos = static_cast<int>(at) + 1;
    return identifier;
}

std::string TfrParser::ReadQuotedString(std::string_view text, int& pos)
{
    std::size_t at = pos < 1 ? 0 : static_cast<std::size_t>(pos) - 1;
    if (at >= text.size() || text[at] != '\'')
        throw EParserError("Unterminated string in expression");
    const std::string literal(ReadQuotedStringAt(text, at));
    pos = static_cast<int>(at) + 1;
    return literal;
}

void TfrParser::ReadParameters(std::string_view text, int& pos, std::string& p1, std::string& p2, std::string& p3)
{
    std::size_t at = pos < 1 ? 0 : static_cast<std::size_t>(pos) - 1;
    std::string parameters[3];
    ReadParametersAt(text, at, parameters);
    p1 = std::move(parameters[0]);
    p2 = std::move(parameters[1]);
    p3 = std::move(parameters[2]);
    pos = static_cast<int>(at) + 1;
}
