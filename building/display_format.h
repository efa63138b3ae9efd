#pragma once
// How a report shows a value: the display-format word of a text object (or of a memo expression's
// " #" suffix) and the text of a value by that word and its pattern.
#include "platform/format.h"
#include "platform/variant.h"

#include <cstdint>
#include <string>

class TfrGlobals;

// The display-format word: category in bits 24-27, subtype in 16-23, decimals in 8-15 (numbers) and
// the decimal separator's code in 0-7 (numbers).
namespace display_format {
constexpr std::int32_t kText = 0;
constexpr std::int32_t kNumber = 1;
constexpr std::int32_t kDate = 2;
constexpr std::int32_t kTime = 3;
constexpr std::int32_t kBoolean = 4;
// Subtype 4 in every category: FormatText is the pattern.
constexpr std::int32_t kCustomSubtype = 4;
constexpr std::int32_t kMaxDecimals = 255;

constexpr std::int32_t Category(std::int32_t word) { return (word >> 24) & 0xF; }
constexpr std::int32_t Subtype(std::int32_t word) { return (word >> 16) & 0xFF; }
constexpr std::int32_t Decimals(std::int32_t word) { return (word >> 8) & 0xFF; }
constexpr char Separator(std::int32_t word) { return static_cast<char>(word & 0xFF); }
constexpr std::int32_t Word(std::int32_t category, std::int32_t subtype, std::int32_t decimals, char separator)
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(category) << 24) | (static_cast<std::uint32_t>(subtype) << 16) |
                                     (static_cast<std::uint32_t>(decimals) << 8) | static_cast<unsigned char>(separator));
}
} // namespace display_format

// N copies of c; empty for n <= 0.
std::string RepeatChar(char c, int n);
// The value as the long date of the program's settings ("5 ноября 1998 г.").
std::string LongDateText(const Variant& value, const FormatSettings& settings);

// The format suffix of a memo expression (the text after " #"): turns it into the format word and
// pattern it stands for ("N10.2" fixed with 2 decimals and "."; "Ddd.mm.yyyy" a date pattern; "BНет;Да"
// a Boolean pair); any other suffix keeps format and only becomes the pattern. A separator followed
// by no digits or by too many raises ConvertError; decimals above 255 count as 255.
void ParseFormatSuffix(std::string suffix, std::int32_t& format, std::string& formatText);

// TfrReport.ApplyDisplayFormat: the value's text by the format word and pattern. An unassigned,
// Null or blank value gives "" in every category, and so does a subtype outside the tables. Never
// raises: a value the format cannot take gives its plain text.
std::string ApplyDisplayFormat(TfrGlobals& engine, const Variant& value, std::int32_t format,
                               const std::string& formatText);
