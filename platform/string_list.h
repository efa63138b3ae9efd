#pragma once
// A list of code-page text lines, as report objects, scripts and streams hold them.
#include <string>
#include <string_view>
#include <vector>

using StringList = std::vector<std::string>;

// The list as one text: lines joined by carriage return and line feed, each line ended by them.
std::string StringListText(const StringList& lines);
// Splits a text into lines at CR LF, a lone CR or a lone LF; a final line break adds no empty line.
StringList SplitStringListText(std::string_view text);
