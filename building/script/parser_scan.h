#pragma once
// Scanning steps that both the infix-to-postfix step and the evaluator take over expression text and
// postfix bytes. Only the parser's own files include this header; positions here are 0-based.
#include "platform/char_class.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace parser_scan {

constexpr std::size_t kNone = std::string_view::npos;

// A number starts with a digit or with either decimal separator (",5", ".5").
inline bool StartsNumber(char c)
{
    return IsDigit(c) || c == ',' || c == '.';
}

// TfrParser::ReadIdentifier with a 0-based position: the view into text, pos at the delimiter.
std::string_view ReadIdentifierAt(std::string_view text, std::size_t& pos);
// Pos at an opening single quote: the literal as written, quotes included; pos one past its end.
// Raises EParserError when the text ends first.
std::string_view ReadQuotedStringAt(std::string_view text, std::size_t& pos);
// The "]" that closes the "[" at start; raises EParserError when it is never closed.
std::size_t ClosingBracketOrThrow(std::string_view text, std::size_t start);
// TfrParser::ReadParameters with a 0-based position.
void ReadParametersAt(std::string_view text, std::size_t& pos, std::string (&parameters)[3]);
// The literal's text: outer quotes removed, each doubled quote one quote.
std::string Unquote(std::string_view literal);

} // namespace parser_scan
