/*
 * Assembles record bytes in little-endian order and captures what a writer puts out, so a test can
 * feed a reader by hand or compare a saved record byte for byte. Calls chain on one builder, and
 * their order is the byte order, with no padding between fields. The text and number forms come
 * down to U8 and Raw.
 */
#pragma once
// Builds hand-made record fixtures field by field, in the stream forms records use.
#include "platform/stream.h"
#include "platform/string_list.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// Appending calls return a reference, so a chain begun on a temporary must be copied or used
// within the same expression.
class RecordBytes {
public:
    RecordBytes& U8(int value)
    {
        bytes_.push_back(static_cast<std::uint8_t>(value));
        return *this;
    }
    RecordBytes& U16(int value) { return U8(value & 0xFF).U8((value >> 8) & 0xFF); }
    // Takes 64 bits so that both 0xFFFFFFFF and -1 can be passed; either gives four 0xFF bytes.
    RecordBytes& I32(std::int64_t value)
    {
        for (int i = 0; i < 4; ++i)
            U8(static_cast<int>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF));
        return *this;
    }
    // Current form: 16-bit length, bytes, zero.
    RecordBytes& Text(const std::string& text)
    {
        U16(static_cast<int>(text.size()));
        Raw(text);
        return U8(0);
    }
    // Older form: bytes, zero.
    RecordBytes& TextZ(const std::string& text)
    {
        Raw(text);
        return U8(0);
    }
    // {"a", "b"} becomes 02 00, 01 00 61, 0D, 01 00 62, 00; an empty list is three zero bytes.
    RecordBytes& Lines(const StringList& lines)
    {
        U16(static_cast<int>(lines.size()));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            U16(static_cast<int>(lines[i].size()));
            Raw(lines[i]);
            if (i + 1 < lines.size())
                U8(13);
        }
        return U8(0);
    }
    // {"a", "b"} becomes 61 0D 62 00. With no count stored, an empty list and a single empty line
    // are the same one zero byte.
    RecordBytes& LinesZ(const StringList& lines)
    {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            Raw(lines[i]);
            if (i + 1 < lines.size())
                U8(13);
        }
        return U8(0);
    }
    // Text in the form of a stream version: current from 23 on.
    RecordBytes& VersionedText(int version, const std::string& text) { return version >= 23 ? Text(text) : TextZ(text); }
    RecordBytes& VersionedLines(int version, const StringList& lines)
    {
        return version >= 23 ? Lines(lines) : LinesZ(lines);
    }
    RecordBytes& Raw(const std::string& bytes)
    {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    RecordBytes& Append(const RecordBytes& other)
    {
        bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
        return *this;
    }

    std::size_t Size() const { return bytes_.size(); }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

inline std::vector<std::uint8_t> Written(const std::function<void(Stream&)>& write)
{
    MemoryStream stream;
    write(stream);
    return stream.Data();
}
