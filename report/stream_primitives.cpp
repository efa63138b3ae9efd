#include "report/stream_primitives.h"


namespace {

// Carriage return: it ends a line in the older list form, while ReadLines takes any non-zero
// separator to mean that another line follows.
constexpr std::uint8_t kLineSeparator = 13;

void CheckStorableLength(const std::string& text, const char* what)
{
    if (text.size() > kMaxStreamTextLength)
        throw StreamError(std::string("Cannot write ") + what + " of " + std::to_string(text.size()) +
                          " bytes: a stream holds at most " + std::to_string(kMaxStreamTextLength));
}

// The length field and bytes of one current-form string, without its terminator.
void WriteCounted(Stream& stream, const std::string& text)
{
    // The caller must have checked the length: the cast would store 65,536 as 0, and a reader
    // would take the text's bytes for the fields after it.
    stream.WriteU16(static_cast<std::uint16_t>(text.size()));
    stream.WriteBytes(text);
}

} // namespace

std::uint16_t ReadWord(Stream& stream)
{
    return stream.ReadU16();
}

void WriteWord(Stream& stream, std::uint16_t value)
{
    stream.WriteU16(value);
}

void WriteInteger(Stream& stream, std::int32_t value)
{
    stream.WriteI32(value);
}

void ReadText(Stream& stream, std::string& text)
{
    const std::uint16_t length = stream.ReadU16("the length of a string");
    // Read into a local first, so that text keeps its old value if the stream ends before the
    // terminator.
    std::string result = stream.ReadString(length, "the bytes of a string");
    stream.ReadU8("the end of a string");
    text = std::move(result);
}

void WriteText(Stream& stream, const std::string& text)
{
    CheckStorableLength(text, "a text");
    WriteCounted(stream, text);
    stream.WriteU8(0);
}

void ReadTextZ(Stream& stream, std::string& text)
{
    std::string result;
    for (;;) {
        const std::uint8_t byte = stream.ReadU8("the end of a zero-terminated string");
        if (byte == 0)
            break;
        result += static_cast<char>(byte);
    }
    text = std::move(result);
}

void ReadLines(Stream& stream, StringList& lines)
{
    // Cleared before the first read, so a failure further on leaves the caller an empty list, not
    // the previous one.
    lines.clear();
    StringList result;
    const std::uint16_t count = stream.ReadU16("the line count of a list");
    if (count == 0) {
        stream.ReadU8("the end of an empty list");
        return;
    }
    // The count only tells an empty list from a filled one; the zero separator ends the list.
    std::uint8_t separator = kLineSeparator;
    // A stored count of 5 followed by two lines, the second ending in 0, therefore gives two
    // lines.
    while (separator != 0) {
        const std::uint16_t length = stream.ReadU16("the length of a list line");
        result.push_back(stream.ReadString(length, "the bytes of a list line"));
        separator = stream.ReadU8("a list line separator");
    }
    lines = std::move(result);
}

void WriteLines(Stream& stream, const StringList& lines)
{
    if (lines.size() > 65535)
        throw StreamError("Cannot write a list of " + std::to_string(lines.size()) +
                          " lines: a stream holds at most 65535");
    // All lines are checked before the first byte is written, so a refused list leaves nothing
    // half-written in the stream.
    for (const std::string& line : lines)
        CheckStorableLength(line, "a list line");
    // The lines "A" and "BC" take 11 bytes: count 2, length 1, "A", 13, length 2, "BC", 0. An
    // empty list is the count 0 and the closing 0, as ReadLines expects.
    stream.WriteU16(static_cast<std::uint16_t>(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        WriteCounted(stream, lines[i]);
        if (i + 1 < lines.size())
            stream.WriteU8(kLineSeparator);
    }
    stream.WriteU8(0);
}

void ReadLinesZ(Stream& stream, StringList& lines)
{
    lines.clear();
    StringList result;
    std::string line;
    for (;;) {
        const std::uint8_t byte = stream.ReadU8("the end of a zero-terminated list");
        if (byte == kLineSeparator) {
            result.push_back(std::move(line));
            // A moved-from string has no guaranteed content, so it is emptied before the next line
            // collects in it.
            line.clear();
        } else if (byte == 0) {
            // Text after the last separator still counts as a line, but an empty rest does not:
            // "A", 13, 0 gives one line, while "A", 13, 13, "B", 0 gives three, the middle one
            // empty.
            if (!line.empty())
                result.push_back(std::move(line));
            break;
        } else {
            line += static_cast<char>(byte);
        }
    }
    lines = std::move(result);
}

void ReadVersionedString(Stream& stream, std::string& text, std::uint8_t version)
{
    if (version >= kFirstLengthPrefixedVersion)
        ReadText(stream, text);
    else
        ReadTextZ(stream, text);
}

void ReadVersionedLines(Stream& stream, StringList& lines, std::uint8_t version)
{
    if (version >= kFirstLengthPrefixedVersion)
        ReadLines(stream, lines);
    else
        ReadLinesZ(stream, lines);
}

TFontStyles StyleWordToFontStyles(std::uint16_t word)
{
    // Each bit is mapped by itself: word 5, italic and underline, becomes 2 + 4 = 6. Bits above
    // the lowest four are dropped.
    TFontStyles styles = 0;
    if (word & 1)
        styles |= font_style::kItalic;
    if (word & 2)
        styles |= font_style::kBold;
    if (word & 4)
        styles |= font_style::kUnderline;
    if (word & 8)
        styles |= font_style::kStrikeOut;
    return styles;
}

std::uint16_t FontStylesToStyleWord(TFontStyles styles)
{
    std::uint16_t word = 0;
    if (styles & font_style::kItalic)
        word |= 1;
    if (styles & font_style::kBold)
        word |= 2;
    if (styles & font_style::kUnderline)
        word |= 4;
    if (styles & font_style::kStrikeOut)
        word |= 8;
    return word;
}
