#pragma once
// A bounded reader over one metafile record (or any byte range): every read stays inside the range;
// a read past its end yields zero and marks the reader failed, so a record handler reads all its
// fields and then acts only when Ok() still holds. Values are little-endian.
#include <cstdint>
#include <cstring>
#include <span>

class RecordReader {
public:
    explicit RecordReader(std::span<const std::uint8_t> bytes, std::size_t position = 0)
        : bytes_(bytes), position_(position)
    {
        if (position > bytes.size())
            Fail();
    }

    bool Ok() const { return ok_; }
    std::size_t Position() const { return position_; }
    std::size_t Size() const { return bytes_.size(); }
    std::size_t Remaining() const { return ok_ ? bytes_.size() - position_ : 0; }
    std::span<const std::uint8_t> All() const { return bytes_; }

    void Seek(std::uint64_t position)
    {
        if (position > bytes_.size())
            Fail();
        else
            position_ = static_cast<std::size_t>(position);
    }
    void Skip(std::uint64_t count) { Seek(static_cast<std::uint64_t>(position_) + count); }

    std::uint8_t U8() { return Read<std::uint8_t>(); }
    std::uint16_t U16() { return Read<std::uint16_t>(); }
    std::int16_t I16() { return static_cast<std::int16_t>(Read<std::uint16_t>()); }
    std::uint32_t U32() { return Read<std::uint32_t>(); }
    std::int32_t I32() { return static_cast<std::int32_t>(Read<std::uint32_t>()); }

    // count bytes from the position, which moves past them; empty (and failed) when they are not there.
    std::span<const std::uint8_t> Bytes(std::uint64_t count)
    {
        const std::span<const std::uint8_t> result = BytesAt(position_, count);
        if (ok_)
            position_ += result.size();
        return result;
    }
    // count bytes at an absolute offset; the position stays.
    std::span<const std::uint8_t> BytesAt(std::uint64_t offset, std::uint64_t count)
    {
        if (!ok_ || offset > bytes_.size() || count > bytes_.size() - offset) {
            Fail();
            return {};
        }
        return bytes_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
    }
    // A fixed-layout structure copied from an absolute offset (alignment does not matter).
    template <class T>
    T StructAt(std::uint64_t offset)
    {
        T value{};
        const std::span<const std::uint8_t> bytes = BytesAt(offset, sizeof(T));
        if (ok_)
            std::memcpy(&value, bytes.data(), sizeof(T));
        return value;
    }

    void Fail() { ok_ = false; }

private:
    template <class T>
    T Read()
    {
        T value{};
        const std::span<const std::uint8_t> bytes = Bytes(sizeof(T));
        if (ok_) {
            for (std::size_t i = 0; i < sizeof(T); ++i)
                value = static_cast<T>(value | (static_cast<T>(bytes[i]) << (8 * i)));
        }
        return value;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
    bool ok_ = true;
};
