#pragma once
// Steps that more than one of the format routines' files take (number texts, date texts, reading
// texts back). Only those files include this header.
#include "platform/char_class.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace format_text {

// The number with leading zeros up to width digits.
inline std::string Padded(int number, int width)
{
    std::string text = std::to_string(number);
    if (static_cast<int>(text.size()) < width)
        text.insert(0, width - text.size(), '0');
    return text;
}

// Whether text holds word at `at`, Latin letters compared without case.
inline bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view word)
{
    if (at > text.size() || text.size() - at < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (AsciiUpper(text[at + i]) != AsciiUpper(word[i]))
            return false;
    return true;
}

} // namespace format_text
