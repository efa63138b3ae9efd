#include "building/script/script_lexer.h"

#include "building/script/parser.h"
#include "platform/char_class.h"
#include "platform/codepage.h"

#include <algorithm>

namespace {

// The dot belongs to names, so Memo1.Hide is scanned as one name.
bool ContinuesName(char c)
{
    return IsLatinLetter(c) || IsDigit(c) || c == '.' || c == '_';
}

} // namespace

TfrScriptLexer::TfrScriptLexer(const StringList& source)
{
    lineLengths_.reserve(source.size());
    for (const std::string& line : source) {
        lineLengths_.push_back(line.size());
        text_ += line;
        text_ += '\r';
    }
    for (char& c : text_)
        if (c == '\t')
            c = ' ';
    BlankOutComments();
}

// Comments become blanks rather than being cut out, so that they still separate the words around
// them and every position stays the position in the source. Comment marks inside string literals
// are part of the string.
void TfrScriptLexer::BlankOutComments()
{
    // Line ends stay even inside a { } comment, which keeps one for each source line.
    auto blank = [this](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k)
            if (text_[k] != '\r')
                text_[k] = ' ';
    };
    bool inLiteral = false;
    std::size_t i = 0;
    while (i < text_.size()) {
        const char c = text_[i];
        if (c == '\'') {
            // A doubled quote inside a literal flips this twice and so leaves it unchanged.
            inLiteral = !inLiteral;
            ++i;
        } else if (inLiteral) {
            ++i;
        } else if (c == '{') {
            // An unclosed "{" blanks everything up to the end of the text.
            const std::size_t close = text_.find('}', i);
            const std::size_t end = close == std::string::npos ? text_.size() : close + 1;
            blank(i, end);
            i = end;
        } else if (c == '/' && At(i + 1) == '/') {
            const std::size_t lineEnd = std::min(text_.find('\r', i), text_.size());
            blank(i, lineEnd);
            i = lineEnd;
        } else {
            ++i;
        }
    }
}

void TfrScriptLexer::SkipBlanks()
{
    while (pos_ < text_.size() && IsScriptBlank(text_[pos_]))
        ++pos_;
}

std::string TfrScriptLexer::Word()
{
    SkipBlanks();
    std::size_t end = pos_;
    while (end < text_.size() && !IsScriptBlank(text_[end]))
        ++end;
    return UpperCase1251(std::string_view(text_).substr(pos_, end - pos_));
}

bool TfrScriptLexer::AtKeyword(std::string_view keyword)
{
    SkipBlanks();
    // ORDER is not the keyword OR, because its D continues a name.
    if (text_.size() - pos_ < keyword.size() || ContinuesName(At(pos_ + keyword.size())))
        return false;
    return UpperCase1251(std::string_view(text_).substr(pos_, keyword.size())) == keyword;
}

std::size_t TfrScriptLexer::NameLength() const
{
    if (!IsLatinLetter(Current()))
        return 0;
    std::size_t end = pos_ + 1;
    while (ContinuesName(At(end)))
        ++end;
    return end - pos_;
}

std::size_t TfrScriptLexer::DigitsLength() const
{
    std::size_t end = pos_;
    while (IsDigit(At(end)))
        ++end;
    return end - pos_;
}

std::size_t TfrScriptLexer::StringEnd() const
{
    std::size_t i = pos_ + 1;
    while (i < text_.size()) {
        if (text_[i] == '\'') {
            // In 'a''b' the two middle quotes are stepped over as a pair, and the result is 6 for
            // a literal at position 0.
            if (At(i + 1) != '\'')
                return i + 1;
            ++i;
        }
        ++i;
    }
    return kNone;
}

std::size_t TfrScriptLexer::ClosingBracket() const
{
    // ExtractBracketed is given 1-based positions; a finish still equal to start is taken as no
    // closing bracket.
    int start = static_cast<int>(pos_) + 1;
    int finish = start;
    ExtractBracketed(text_, start, finish);
    return finish == start ? kNone : static_cast<std::size_t>(finish) - 1;
}

std::string TfrScriptLexer::Slice(std::size_t from, std::size_t to) const
{
    to = std::min(to, text_.size());
    while (from < to && IsScriptBlank(text_[from]))
        ++from;
    while (to > from && IsScriptBlank(text_[to - 1]))
        --to;
    return text_.substr(from, to - from);
}

std::string TfrScriptLexer::Location(std::size_t pos) const
{
    while (pos < text_.size() && IsScriptBlank(text_[pos]))
        ++pos;
    std::size_t line = 1;
    for (const std::size_t length : lineLengths_) {
        if (pos <= length)
            return "Line " + std::to_string(line) + "/" + std::to_string(pos + 1);
        pos -= length + 1;
        ++line;
    }
    return "Line " + std::to_string(line) + "/0";
}
