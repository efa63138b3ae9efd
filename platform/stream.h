#pragma once
// Seekable byte streams over memory and files. Every multi-byte value is little-endian. A read that the
// stream cannot satisfy raises StreamError naming the offset and what was expected; nothing is ever
// read past the end.
#include "platform/talwick_error.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class StreamError : public TalwickError {
public:
    using TalwickError::TalwickError;
};

class Stream {
public:
    virtual ~Stream() = default;

    // Reads up to count bytes; returns how many arrived (fewer only at the end of the stream).
    virtual std::size_t ReadSome(void* buffer, std::size_t count) = 0;
    virtual void Write(const void* buffer, std::size_t count) = 0;
    virtual std::int64_t Position() const = 0;
    virtual void Seek(std::int64_t position) = 0;
    virtual std::int64_t Size() const = 0;

    std::int64_t Remaining() const;

    // Reads exactly count bytes or raises StreamError; `what` names the expected item in the message.
    void ReadExact(void* buffer, std::size_t count, const char* what);
    std::vector<std::uint8_t> ReadBytes(std::size_t count, const char* what);
    std::string ReadString(std::size_t count, const char* what);

    std::uint8_t ReadU8(const char* what = "a byte");
    std::int8_t ReadI8(const char* what = "a byte");
    std::uint16_t ReadU16(const char* what = "a 16-bit value");
    std::int16_t ReadI16(const char* what = "a 16-bit value");
    std::uint32_t ReadU32(const char* what = "a 32-bit value");
    std::int32_t ReadI32(const char* what = "a 32-bit value");
    std::int64_t ReadI64(const char* what = "a 64-bit value");
    double ReadDouble(const char* what = "a double");

    // Fixed-size values go straight into the stream's write window when it has room (see below) and
    // through Write otherwise.
    void WriteU8(std::uint8_t value)
    {
        if (putCursor_ != putEnd_)
            *putCursor_++ = value;
        else
            Write(&value, 1);
    }
    void WriteU16(std::uint16_t value) { PutLittleEndian<2>(value); }
    void WriteI16(std::int16_t value) { WriteU16(static_cast<std::uint16_t>(value)); }
    void WriteU32(std::uint32_t value) { PutLittleEndian<4>(value); }
    void WriteI32(std::int32_t value) { WriteU32(static_cast<std::uint32_t>(value)); }
    void WriteI64(std::int64_t value) { PutLittleEndian<8>(static_cast<std::uint64_t>(value)); }
    void WriteDouble(double value)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        PutLittleEndian<8>(bits);
    }
    void WriteBytes(const std::string& bytes) { Write(bytes.data(), bytes.size()); }

    // Copies count bytes from source at its position; raises StreamError when the source ends early.
    virtual void CopyFrom(Stream& source, std::int64_t count, const char* what = "data");

    // Moves to position, which must lie within the stream; raises StreamError otherwise.
    void SeekChecked(std::int64_t position, const char* what);

protected:
    // The write window: bytes from putCursor_ up to putEnd_ are storage at the stream's position that a
    // write may fill directly, moving putCursor_ on. A stream that offers one keeps its position (and
    // its size) in step with putCursor_; the others leave both null and every write goes through Write.
    std::uint8_t* putCursor_ = nullptr;
    std::uint8_t* putEnd_ = nullptr;

private:
    template <std::size_t N>
    void PutLittleEndian(std::uint64_t value)
    {
        std::uint8_t bytes[N];
        for (std::size_t i = 0; i < N; ++i)
            bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
        if (static_cast<std::size_t>(putEnd_ - putCursor_) >= N) {
            std::memcpy(putCursor_, bytes, N);
            putCursor_ += N;
        } else {
            Write(bytes, N);
        }
    }
};

class MemoryStream final : public Stream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> data) : data_(std::move(data)) {}
    MemoryStream(const void* data, std::size_t size);

    std::size_t ReadSome(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;
    std::int64_t Position() const override { return position_; }
    void Seek(std::int64_t position) override;
    std::int64_t Size() const override { return static_cast<std::int64_t>(data_.size()); }
    // Reads the bytes straight into this stream's storage.
    void CopyFrom(Stream& source, std::int64_t count, const char* what = "data") override;

    const std::vector<std::uint8_t>& Data() const { return data_; }
    std::vector<std::uint8_t> TakeData();
    void Clear();
    // Frees the room kept for later writes.
    void ShrinkToFit() { data_.shrink_to_fit(); }

private:
    std::vector<std::uint8_t> data_;
    std::int64_t position_ = 0;
};

// A stream for writing many small values fast: its storage grows geometrically and is never zero-
// filled, and fixed-size values go into it inline through the write window. Its positions count from
// an origin, so that what is written into it can carry the positions it will have once appended to
// another stream at that offset. Reading is not offered (ReadSome returns nothing).
class WriteBuffer final : public Stream {
public:
    WriteBuffer() = default;
    WriteBuffer(const WriteBuffer&) = delete;
    WriteBuffer& operator=(const WriteBuffer&) = delete;

    std::size_t ReadSome(void*, std::size_t) override { return 0; }
    void Write(const void* buffer, std::size_t count) override;
    std::int64_t Position() const override { return origin_ + (putCursor_ - storage_.get()); }
    // Moves within the bytes written; before the origin raises StreamError.
    void Seek(std::int64_t position) override;
    std::int64_t Size() const override { return origin_ + static_cast<std::int64_t>(Length()); }

    // Empties the buffer and makes its first byte stand at position origin.
    void Reset(std::int64_t origin);
    const std::uint8_t* Bytes() const { return storage_.get(); }
    std::size_t Length() const { return std::max(length_, static_cast<std::size_t>(putCursor_ - storage_.get())); }
    std::size_t Capacity() const { return capacity_; }
    // Gives the storage back when it holds more than limit bytes; the buffer is empty afterwards.
    void Release(std::size_t limit);

private:
    // Grows the storage to hold at least needed bytes (more than it holds).
    void Reserve(std::size_t needed);

    std::unique_ptr<std::uint8_t[]> storage_;
    std::size_t capacity_ = 0;
    std::size_t length_ = 0; // the end of what was written, up to the window's cursor after a move back
    std::int64_t origin_ = 0;
};

// A file read or written through a large buffer. Its size is learnt once, when it opens, and then follows
// the writes: asking the system for it on every bounded read would also drop the buffer each time.
class FileStream final : public Stream {
public:
    enum class Mode { Read, Create };
    // Opens path (UTF-8); raises StreamError with the system's reason when it cannot.
    FileStream(const std::string& path, Mode mode);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    std::size_t ReadSome(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;
    std::int64_t Position() const override { return position_; }
    void Seek(std::int64_t position) override;
    std::int64_t Size() const override { return size_; }
    // Flushes and closes; raises StreamError when the data could not be written.
    void Close();

    // Bytes the file is read and written in at a time.
    static constexpr std::size_t kBufferSize = 256 * 1024;

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    std::unique_ptr<char[]> buffer_; // outlives file_, which uses it
    std::int64_t size_ = 0;
    std::int64_t position_ = 0;
};

// Reads a whole file into memory; raises StreamError when it cannot be read.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

// Writes a file so that a failure never destroys the file it replaces and nobody who can write its
// folder can redirect the bytes elsewhere. They go to a new file of a random name in the target's folder,
// created exclusively (a name that exists, a symbolic link too, is never opened), which is synced and
// then renamed over the target; the replaced file's permission bits carry over. A symbolic link at the
// target's name is replaced, not followed; a folder, device or pipe there is refused. On any failure
// the temporary file is removed, the old file stays as it was, and StreamError names path.
void SaveFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);
// The same, with the bytes written by write into a stream on the new file (forward and buffered; a
// move back flushes and writes over what is there). Whatever write raises leaves the old file as it
// was, removes the new one and goes on to the caller.
void SaveFileAtomically(const std::string& path, const std::function<void(Stream&)>& write);
