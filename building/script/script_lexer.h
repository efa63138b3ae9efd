#pragma once
// The lexical side of the script compiler: the source lines as one text (each line ended by a carriage
// return, tabs and comments turned into blanks, so positions stay those of the source), a cursor over
// it with the scanning steps the grammar needs, and the way from a position back to a source line and
// column for error messages.
//
// The grammar reads blank-delimited words where it looks for keywords (so "if(a>1)then" is no IF) and
// characters where it reads names, numbers, strings and operators; both views come from here.
#include "platform/string_list.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TfrScriptLexer {
public:
    // The longest source compiled: all its lines with one line end each.
    static constexpr std::size_t kMaxSourceLength = 32000;
    static constexpr std::size_t kNone = std::string_view::npos;

    explicit TfrScriptLexer(const StringList& source);

    bool NoSource() const { return lineLengths_.empty(); }
    bool TooLong() const { return text_.size() > kMaxSourceLength; }

    std::size_t Pos() const { return pos_; }
    void SetPos(std::size_t pos) { pos_ = pos; }
    void Advance(std::size_t count = 1) { pos_ += count; }
    bool AtEnd() const { return pos_ >= text_.size(); }
    char At(std::size_t pos) const { return pos < text_.size() ? text_[pos] : '\0'; }
    char Current() const { return At(pos_); }
    void SkipBlanks();

    // Skips blanks, then gives the run of characters up to the next blank, upper-cased (code page
    // 1251), without consuming it; "" at the end of the text.
    std::string Word();
    // After the blanks: keyword (given in upper case) in any case, not followed by a character that
    // continues a name. Consumes nothing.
    bool AtKeyword(std::string_view keyword);
    // Length of the name at the cursor: a letter A-Z or a-z, then letters, digits, "." and "_".
    std::size_t NameLength() const;
    std::size_t DigitsLength() const;
    // One past the quote that closes the literal at the cursor (two quotes stand for one); kNone when
    // the text ends first.
    std::size_t StringEnd() const;
    // The "]" that closes the "[" at the cursor, brackets inside quoted parts not counted; kNone when
    // there is none.
    std::size_t ClosingBracket() const;

    // The text between two positions without its leading and trailing blanks.
    std::string Slice(std::size_t from, std::size_t to) const;
    // "Line L/C" of the first non-blank character at or after pos: 1-based, each source line counting
    // its length and its line end; past the last line, the line after it and column 0.
    std::string Location(std::size_t pos) const;

private:
    void BlankOutComments();

    std::string text_;
    std::vector<std::size_t> lineLengths_;
    std::size_t pos_ = 0;
};

// Characters up to the blank (blanks, line ends, tabs, zero bytes) separate words.
inline bool IsScriptBlank(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}
