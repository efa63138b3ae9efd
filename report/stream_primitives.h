#pragma once
// The building blocks of all the runtime's binary streams: 16- and 32-bit values, strings, line
// lists and the font style word, each in today's layout and in the layout used up to version 22.
#include "platform/stream.h"
#include "platform/string_list.h"

#include <cstdint>
#include <string>

// Streams of this version and later use the length-prefixed string and list forms.
constexpr std::uint8_t kFirstLengthPrefixedVersion = 23;
// Every stream the runtime writes carries this version byte.
constexpr std::uint8_t kCurrentStreamVersion = 25;

// A string or line longer than this cannot be stored: its length field has 16 bits.
constexpr std::size_t kMaxStreamTextLength = 65535;

std::uint16_t ReadWord(Stream& stream);
void WriteWord(Stream& stream, std::uint16_t value);
void WriteInteger(Stream& stream, std::int32_t value);

// Current form: 16-bit length, the bytes, one terminator byte (read and skipped whatever its value).
void ReadText(Stream& stream, std::string& text);
// Raises StreamError for a text longer than kMaxStreamTextLength instead of storing it cut.
void WriteText(Stream& stream, const std::string& text);
// Older form: the bytes up to a zero byte. Raises StreamError when the stream ends first.
void ReadTextZ(Stream& stream, std::string& text);

void ReadLines(Stream& stream, StringList& lines);
// Raises StreamError for a list of more than 65,535 lines or a line longer than kMaxStreamTextLength.
void WriteLines(Stream& stream, const StringList& lines);
void ReadLinesZ(Stream& stream, StringList& lines);

// The current forms for streams of version 23 and later, the older forms before; the version is the
// engine's LoadedFormatVersion, set by whoever starts reading the stream.
void ReadVersionedString(Stream& stream, std::string& text, std::uint8_t version);
void ReadVersionedLines(Stream& stream, StringList& lines, std::uint8_t version);

// Font style set, members in the platform's order: bold, italic, underline, strike-out.
using TFontStyles = unsigned;
namespace font_style {
constexpr TFontStyles kBold = 1;
constexpr TFontStyles kItalic = 2;
constexpr TFontStyles kUnderline = 4;
constexpr TFontStyles kStrikeOut = 8;
} // namespace font_style

// The stream's style word has italic in bit value 1 and bold in 2: the first two bits are exchanged.
TFontStyles StyleWordToFontStyles(std::uint16_t word);
std::uint16_t FontStylesToStyleWord(TFontStyles styles);
