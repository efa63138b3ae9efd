#pragma once
// Seekable byte streams over memory and files. Every multi-byte value is little-endian. A read that the
// stream cannot satisfy raises StreamError naming the offset and what was expected; nothing is ever
// read past the end.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class StreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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

    void WriteU8(std::uint8_t value);
    void WriteU16(std::uint16_t value);
    void WriteI16(std::int16_t value) { WriteU16(static_cast<std::uint16_t>(value)); }
    void WriteU32(std::uint32_t value);
    void WriteI32(std::int32_t value) { WriteU32(static_cast<std::uint32_t>(value)); }
    void WriteI64(std::int64_t value);
    void WriteDouble(double value);
    void WriteBytes(const std::string& bytes) { Write(bytes.data(), bytes.size()); }

    // Copies count bytes from source at its position; raises StreamError when the source ends early.
    virtual void CopyFrom(Stream& source, std::int64_t count, const char* what = "data");

    // Moves to position, which must lie within the stream; raises StreamError otherwise.
    void SeekChecked(std::int64_t position, const char* what);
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
