#include "platform/stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

std::string Offset(std::int64_t position)
{
    return std::to_string(position);
}

// Raises the end-of-stream error unless count bytes are left; checked before anything is allocated, so a
// damaged length cannot ask for a huge buffer.
void RequireRemaining(const Stream& stream, std::int64_t count, const char* what)
{
    if (count >= 0 && stream.Remaining() >= count)
        return;
    throw StreamError("Unexpected end of stream at offset " + Offset(stream.Position()) + ": expected " + what +
                      " (" + std::to_string(count) + " bytes, " + std::to_string(stream.Remaining()) + " left)");
}

} // namespace

std::int64_t Stream::Remaining() const
{
    // A memory stream may be positioned past its end, which would make the difference negative.
    const std::int64_t left = Size() - Position();
    return left > 0 ? left : 0;
}

void Stream::ReadExact(void* buffer, std::size_t count, const char* what)
{
    // An empty read succeeds even at the end of the stream and does not touch the buffer.
    if (count == 0)
        return;
    const std::int64_t start = Position();
    RequireRemaining(*this, static_cast<std::int64_t>(count), what);
    // The stream can still deliver less than its size promised, for example on a disk error. The
    // start was saved because ReadSome moves the position.
    const std::size_t got = ReadSome(buffer, count);
    if (got != count)
        throw StreamError("Read error at offset " + Offset(start) + ": expected " + what);
}

std::vector<std::uint8_t> Stream::ReadBytes(std::size_t count, const char* what)
{
    // ReadExact checks again, but the buffer is allocated before that. A count too large for 64
    // signed bits turns negative in the cast and is refused as well.
    RequireRemaining(*this, static_cast<std::int64_t>(count), what);
    std::vector<std::uint8_t> bytes(count);
    ReadExact(bytes.data(), count, what);
    return bytes;
}

std::string Stream::ReadString(std::size_t count, const char* what)
{
    RequireRemaining(*this, static_cast<std::int64_t>(count), what);
    std::string bytes(count, '\0');
    ReadExact(bytes.data(), count, what);
    return bytes;
}

std::uint8_t Stream::ReadU8(const char* what)
{
    std::uint8_t value = 0;
    ReadExact(&value, 1, what);
    return value;
}

std::int8_t Stream::ReadI8(const char* what)
{
    return static_cast<std::int8_t>(ReadU8(what));
}

std::uint16_t Stream::ReadU16(const char* what)
{
    std::uint8_t b[2];
    ReadExact(b, 2, what);
    // The low byte comes first whatever the host's byte order: 34 12 (hex) gives 0x1234.
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::int16_t Stream::ReadI16(const char* what)
{
    return static_cast<std::int16_t>(ReadU16(what));
}

std::uint32_t Stream::ReadU32(const char* what)
{
    std::uint8_t b[4];
    ReadExact(b, 4, what);
    // Each byte is widened to unsigned before the shift, because a plain int would run into its
    // sign bit when b[3] is 0x80 or more.
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

std::int32_t Stream::ReadI32(const char* what)
{
    return static_cast<std::int32_t>(ReadU32(what));
}

std::int64_t Stream::ReadI64(const char* what)
{
    std::uint8_t b[8];
    ReadExact(b, 8, what);
    std::uint64_t value = 0;
    // Goes from the last byte down, so that b[0] ends up lowest.
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | b[i];
    return static_cast<std::int64_t>(value);
}

double Stream::ReadDouble(const char* what)
{
    const std::int64_t bits = ReadI64(what);
    double value;
    // Copies the bit pattern rather than converting the number: 0x3FF0000000000000 becomes 1.0.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void Stream::CopyFrom(Stream& source, std::int64_t count, const char* what)
{
    // The whole count is checked before the first write, so a source known to be too short leaves
    // this stream untouched. It also stops a negative count before it is cast to a buffer size.
    RequireRemaining(source, count, what);
    // Copies in pieces of at most 65536 bytes: 150000 bytes go as 65536, 65536 and 18928.
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min<std::int64_t>(count, 1 << 16)));
    while (count > 0) {
        const auto step = static_cast<std::size_t>(std::min<std::int64_t>(count, static_cast<std::int64_t>(chunk.size())));
        source.ReadExact(chunk.data(), step, what);
        Write(chunk.data(), step);
        count -= static_cast<std::int64_t>(step);
    }
}

void Stream::SeekChecked(std::int64_t position, const char* what)
{
    // A position equal to the size is accepted; it is the end of the stream.
    if (position < 0 || position > Size())
        throw StreamError("Invalid position " + std::to_string(position) + " for " + what + " at offset " +
                          Offset(Position()) + " (stream size " + std::to_string(Size()) + ")");
    Seek(position);
}

MemoryStream::MemoryStream(const void* data, std::size_t size)
    : data_(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size)
{
}

std::size_t MemoryStream::ReadSome(void* buffer, std::size_t count)
{
    const std::int64_t left = Size() - position_;
    if (left <= 0 || count == 0)
        return 0;
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(count)));
    std::memcpy(buffer, data_.data() + position_, n);
    position_ += static_cast<std::int64_t>(n);
    return n;
}

void MemoryStream::Write(const void* buffer, std::size_t count)
{
    if (count == 0)
        return;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    const auto start = static_cast<std::size_t>(position_);
    // A position past the end leaves zeros between the end and the new bytes.
    if (start > data_.size())
        data_.resize(start);
    // What lies within the stream is overwritten, the rest appended: appending grows the storage
    // geometrically and copies the bytes in without clearing them first.
    const std::size_t inside = std::min(count, data_.size() - start);
    if (inside > 0)
        std::memcpy(data_.data() + start, bytes, inside);
    data_.insert(data_.end(), bytes + inside, bytes + count);
    position_ = static_cast<std::int64_t>(start + count);
}

void MemoryStream::CopyFrom(Stream& source, std::int64_t count, const char* what)
{
    RequireRemaining(source, count, what);
    if (count == 0)
        return;
    // Reads straight into this stream's own storage, which spares the chunk buffer of the general
    // version.
    const std::size_t oldSize = data_.size();
    const auto start = static_cast<std::size_t>(position_);
    const std::size_t end = start + static_cast<std::size_t>(count);
    if (end > data_.size())
        data_.resize(end);
    try {
        source.ReadExact(data_.data() + start, static_cast<std::size_t>(count), what);
    } catch (...) {
        // Drops the tail that was added but not filled. The position needs no repair, since it
        // moves only after a full read.
        data_.resize(oldSize);
        throw;
    }
    position_ = static_cast<std::int64_t>(end);
}

void MemoryStream::Seek(std::int64_t position)
{
    // Past the end is allowed here, unlike in SeekChecked: reading there returns nothing, and
    // writing fills the gap.
    if (position < 0)
        throw StreamError("Invalid stream position " + std::to_string(position));
    position_ = position;
}

std::vector<std::uint8_t> MemoryStream::TakeData()
{
    // The storage goes to the caller, so the stream is left empty and at its start.
    position_ = 0;
    return std::move(data_);
}

void MemoryStream::Clear()
{
    data_.clear();
    position_ = 0;
}

void WriteBuffer::Reserve(std::size_t needed)
{
    const std::size_t capacity = std::max({needed, capacity_ * 2, std::size_t{256}});
    auto storage = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    const std::size_t length = Length();
    const std::size_t cursor = static_cast<std::size_t>(putCursor_ - storage_.get());
    if (length > 0)
        std::memcpy(storage.get(), storage_.get(), length);
    storage_ = std::move(storage);
    capacity_ = capacity;
    length_ = length;
    putCursor_ = storage_.get() + cursor;
    putEnd_ = storage_.get() + capacity_;
}

void WriteBuffer::Write(const void* buffer, std::size_t count)
{
    if (count == 0)
        return;
    const std::size_t needed = static_cast<std::size_t>(putCursor_ - storage_.get()) + count;
    if (needed > capacity_)
        Reserve(needed);
    std::memcpy(putCursor_, buffer, count);
    putCursor_ += count;
}

void WriteBuffer::Seek(std::int64_t position)
{
    const std::size_t length = Length();
    if (position < origin_ || position - origin_ > static_cast<std::int64_t>(length))
        throw StreamError("Invalid position " + std::to_string(position) + " in a write buffer of " +
                          std::to_string(origin_) + " to " + std::to_string(origin_ + static_cast<std::int64_t>(length)));
    length_ = length;
    putCursor_ = storage_.get() + (position - origin_);
}

void WriteBuffer::Reset(std::int64_t origin)
{
    origin_ = origin;
    length_ = 0;
    putCursor_ = storage_.get();
    putEnd_ = storage_.get() + capacity_;
}

void WriteBuffer::Release(std::size_t limit)
{
    if (capacity_ > limit) {
        storage_.reset();
        capacity_ = 0;
    }
    Reset(0);
}

FileStream::FileStream(const std::string& path, Mode mode) : path_(path)
{
    file_ = std::fopen(path.c_str(), mode == Mode::Read ? "rb" : "wb");
    if (!file_)
        throw StreamError("Cannot open file \"" + path + "\": " + std::strerror(errno));
    struct stat status {};
    if (::fstat(::fileno(file_), &status) != 0) {
        // The reason is saved before fclose can change errno. The file must be closed here because
        // the destructor does not run when a constructor throws.
        const std::string reason = std::strerror(errno);
        std::fclose(file_);
        file_ = nullptr;
        throw StreamError("Cannot open file \"" + path + "\": " + reason);
    }
    size_ = static_cast<std::int64_t>(status.st_size);
    buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
    // Must come before the first read or write. The buffer has to outlive the open file, which
    // holds because the destructor closes the file before the members are destroyed.
    std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferSize);
}

FileStream::~FileStream()
{
    // A failure to write out buffered data goes unnoticed here; call Close first where that
    // matters.
    if (file_)
        std::fclose(file_);
}

std::size_t FileStream::ReadSome(void* buffer, std::size_t count)
{
    const std::size_t got = std::fread(buffer, 1, count, file_);
    position_ += static_cast<std::int64_t>(got);
    return got;
}

void FileStream::Write(const void* buffer, std::size_t count)
{
    if (count && std::fwrite(buffer, 1, count, file_) != count)
        throw StreamError("Cannot write file \"" + path_ + "\": " + std::strerror(errno));
    position_ += static_cast<std::int64_t>(count);
    // Overwriting in the middle leaves the size alone.
    size_ = std::max(size_, position_);
}

void FileStream::Seek(std::int64_t position)
{
    // Staying put costs nothing; stdio keeps its buffer for moves within it.
    if (position == position_)
        return;
    if (position < 0 || ::fseeko(file_, static_cast<off_t>(position), SEEK_SET) != 0)
        throw StreamError("Invalid position " + std::to_string(position) + " in file \"" + path_ + "\"");
    position_ = position;
}

void FileStream::Close()
{
    if (!file_)
        return;
    const bool failed = std::fflush(file_) != 0 || std::ferror(file_) != 0;
    // Closed in its own statement, so that a failed flush does not skip it. The handle is then
    // cleared before the throw, which keeps the destructor from closing it twice.
    const bool closeFailed = std::fclose(file_) != 0;
    file_ = nullptr;
    if (failed || closeFailed)
        throw StreamError("Cannot write file \"" + path_ + "\"");
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path)
{
    FileStream file(path, FileStream::Mode::Read);
    return file.ReadBytes(static_cast<std::size_t>(file.Size()), "the file's contents");
}

namespace {

// The folder part and the name part of a path: "a/b/c" gives "a/b" and "c", "c" gives "." and "c".
std::pair<std::string, std::string> SplitFolder(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// A descriptor closed when it goes.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor = -1) : descriptor_(descriptor) {}
    ~FileDescriptor()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return descriptor_; }
    // Closes now; false with errno set when the close reports an error (of a delayed write).
    bool Close()
    {
        const int descriptor = std::exchange(descriptor_, -1);
        return descriptor < 0 || ::close(descriptor) == 0;
    }

private:
    int descriptor_;
};

// Room left in a temporary file's name for the target's own name; names longer than this are cut in
// the temporary name, so that it stays within the system's limit of 255 bytes.
constexpr std::size_t kTemporaryNamePart = 200;

std::string RandomSuffix()
{
    std::random_device source;
    const std::uint64_t value = (static_cast<std::uint64_t>(source()) << 32) ^ source();
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Creates a new file of a fresh random name in the folder, exclusively: an existing name of any kind,
// a symbolic link too, is never opened but makes another name be tried.
FileDescriptor CreateTemporaryFile(int folder, const std::string& name, std::string& temporaryName, mode_t mode)
{
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        temporaryName = "." + name.substr(0, kTemporaryNamePart) + "." + RandomSuffix() + ".tmp";
        const int descriptor =
            ::openat(folder, temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (descriptor >= 0)
            return FileDescriptor(descriptor);
        if (errno != EEXIST)
            return FileDescriptor();
    }
    errno = EEXIST;
    return FileDescriptor();
}

bool WriteAll(int descriptor, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, std::min<std::size_t>(size, 1 << 30));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

[[noreturn]] void ThrowSaveError(const std::string& path, int error)
{
    throw StreamError("Cannot write file \"" + path + "\": " + std::strerror(error));
}

// A stream that writes forward into a descriptor through a buffer, raising the save error on failure.
class DescriptorWriter final : public Stream {
public:
    DescriptorWriter(int descriptor, const std::string& path)
        : descriptor_(descriptor), path_(path), buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(kBufferSize))
    {
        putCursor_ = buffer_.get();
        putEnd_ = buffer_.get() + kBufferSize;
    }

    std::size_t ReadSome(void*, std::size_t) override { return 0; }
    void Write(const void* data, std::size_t count) override
    {
        if (count <= static_cast<std::size_t>(putEnd_ - putCursor_)) {
            std::memcpy(putCursor_, data, count);
            putCursor_ += count;
            return;
        }
        Flush();
        if (count < kBufferSize) {
            std::memcpy(putCursor_, data, count);
            putCursor_ += count;
            return;
        }
        if (!WriteAll(descriptor_, static_cast<const std::uint8_t*>(data), count))
            ThrowSaveError(path_, errno);
        flushed_ += static_cast<std::int64_t>(count);
        size_ = std::max(size_, flushed_);
    }
    std::int64_t Position() const override { return flushed_ + (putCursor_ - buffer_.get()); }
    std::int64_t Size() const override { return std::max(size_, Position()); }
    void Seek(std::int64_t position) override
    {
        if (position == Position())
            return;
        Flush();
        if (position < 0 || ::lseek(descriptor_, static_cast<off_t>(position), SEEK_SET) < 0)
            ThrowSaveError(path_, position < 0 ? EINVAL : errno);
        flushed_ = position;
    }
    // Hands the buffered bytes to the system.
    void Flush()
    {
        const auto count = static_cast<std::size_t>(putCursor_ - buffer_.get());
        if (count > 0 && !WriteAll(descriptor_, buffer_.get(), count))
            ThrowSaveError(path_, errno);
        putCursor_ = buffer_.get();
        flushed_ += static_cast<std::int64_t>(count);
        size_ = std::max(size_, flushed_);
    }

    static constexpr std::size_t kBufferSize = 256 * 1024;

private:
    int descriptor_;
    const std::string& path_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::int64_t flushed_ = 0; // the file position the buffer starts at
    std::int64_t size_ = 0;
};

} // namespace

void SaveFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    SaveFileAtomically(path, [&bytes](Stream& file) { file.Write(bytes.data(), bytes.size()); });
}

void SaveFileAtomically(const std::string& path, const std::function<void(Stream&)>& write)
{
    const auto [folderName, name] = SplitFolder(path);
    if (name.empty() || name == "." || name == "..")
        ThrowSaveError(path, EISDIR);
    const FileDescriptor folder(::open(folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0)
        ThrowSaveError(path, errno);

    // A file in the way keeps its permission bits. A symbolic link at the name is replaced itself,
    // never written through; a device, a pipe or a folder is never replaced.
    struct stat replaced {};
    std::optional<mode_t> keptMode;
    if (::fstatat(folder.Get(), name.c_str(), &replaced, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISREG(replaced.st_mode))
            keptMode = replaced.st_mode & 0777;
        else if (S_ISDIR(replaced.st_mode))
            ThrowSaveError(path, EISDIR);
        else if (!S_ISLNK(replaced.st_mode))
            throw StreamError("Cannot write file \"" + path + "\": it is not a regular file");
    } else if (errno != ENOENT) {
        ThrowSaveError(path, errno);
    }

    // A new file gets the permissions the user's mask leaves; a replacing one starts private and takes
    // the replaced file's bits before it gets its name.
    std::string temporaryName;
    FileDescriptor file = CreateTemporaryFile(folder.Get(), name, temporaryName, keptMode ? 0600 : 0666);
    if (file.Get() < 0)
        ThrowSaveError(path, errno);
    try {
        DescriptorWriter writer(file.Get(), path);
        write(writer);
        writer.Flush();
    } catch (...) {
        file.Close();
        ::unlinkat(folder.Get(), temporaryName.c_str(), 0);
        throw;
    }
    const bool saved = (!keptMode || ::fchmod(file.Get(), *keptMode) == 0) && ::fsync(file.Get()) == 0 &&
                       file.Close() && ::renameat(folder.Get(), temporaryName.c_str(), folder.Get(), name.c_str()) == 0;
    if (!saved) {
        const int error = errno;
        file.Close();
        ::unlinkat(folder.Get(), temporaryName.c_str(), 0);
        ThrowSaveError(path, error);
    }
    // The new name itself lasts through a crash once the folder is synced; a folder that cannot be
    // synced has the file all the same.
    ::fsync(folder.Get());
}
