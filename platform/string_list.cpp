/*
 * Joins lines into one CR LF text and splits such a text again, giving the same list back unless a
 * line itself holds a CR or LF.
 */
#include "platform/string_list.h"

std::string StringListText(const StringList& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

StringList SplitStringListText(std::string_view text)
{
    StringList lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            // Starts the next line after the break, so two breaks in a row yield an empty line.
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}
