/*
 * Takes one metafile out of a stream, checks it, keeps its bytes, format and natural size, and
 * later hands the bytes to the player for that format. Loading runs through ReadFromStream, for
 * which FromBytes only wraps its span: the first four bytes choose the format, the rest is read up
 * to the metafile's end, and Parse measures the whole. An enhanced metafile is read in one piece
 * by the length in its header and its records are checked afterwards, while a Windows one is read
 * and checked record by record. Damaged content raises MetafileError; a stream that ends early
 * raises StreamError, which FromBytes converts.
 */
#include "platform/metafile.h"

#include "platform/font.h"
#include "platform/metafile_player.h"
#include "platform/metafile_reader.h"
#include "platform/stream.h"

#include <string>

namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr std::uint32_t kEnhancedHeaderType = 1;
constexpr std::uint32_t kEnhancedSignature = 0x464D4520u; // " EMF"
constexpr std::uint32_t kEnhancedEofType = 14;
// The shortest enhanced header (before the fields later systems added).
constexpr std::size_t kEnhancedHeaderMin = 88;
// Placeable header and the metafile header after it.
constexpr std::size_t kPlaceableSize = 22;
// 40 bytes, all read before the first record.
constexpr std::size_t kWindowsHeadersSize = kPlaceableSize + 18;
// Pixels an inch of the natural size.
constexpr int kScreenDpi = 96;

std::string At(std::size_t offset)
{
    return " at offset " + std::to_string(offset);
}

// A read beyond the end is not reported, so a caller that may have too few bytes must test the
// size itself, as HasSignature does.
std::uint32_t U32At(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    RecordReader reader(bytes, offset);
    return reader.U32();
}

// The enhanced metafile's length from the first kEnhancedHeaderMin bytes of its header.
std::uint32_t EnhancedLength(std::span<const std::uint8_t> header)
{
    if (U32At(header, 0) != kEnhancedHeaderType || U32At(header, 40) != kEnhancedSignature)
        throw MetafileError("Metafile is not valid: neither an enhanced nor a placeable Windows metafile header");
    const std::uint32_t headerSize = U32At(header, 4);
    const std::uint32_t length = U32At(header, 48);
    if (headerSize < kEnhancedHeaderMin || length < headerSize)
        throw MetafileError("Metafile is not valid: the enhanced header gives size " + std::to_string(headerSize) +
                            " and length " + std::to_string(length));
    // Tested before the records are read, so that a false length cannot ask the stream for more
    // than the limit.
    if (length > kMetafileMaxBytes)
        throw MetafileError("Metafile is not valid: " + std::to_string(length) + " bytes is more than a metafile may have");
    return length;
}

// A Windows metafile ends with its end-of-file record. The size its header gives is no help:
// writers disagree on whether it counts the placeable header, so the records are followed instead.
void ReadWindowsRecords(Stream& stream, std::vector<std::uint8_t>& bytes)
{
    if (!metafile::ReadWindowsHeaders(bytes))
        throw MetafileError("Metafile is not valid: the Windows metafile header is damaged");
    for (;;) {
        const std::int64_t offset = stream.Position();
        const std::vector<std::uint8_t> start = stream.ReadBytes(6, "a Windows metafile record");
        RecordReader reader(start);
        // Records give their size in 16-bit words, including the 6 bytes just read: 5 words are 10
        // bytes, of which 4 remain. The 64-bit factor keeps the doubling from wrapping.
        const std::uint64_t size = 2ull * reader.U32();
        const std::uint16_t function = reader.U16();
        if (size < 6)
            throw MetafileError("Metafile is not valid: record of " + std::to_string(size) + " bytes" +
                                At(static_cast<std::size_t>(offset)));
        if (bytes.size() + size > kMetafileMaxBytes)
            throw MetafileError("Metafile is not valid: its records run beyond the most a metafile may have");
        bytes.insert(bytes.end(), start.begin(), start.end());
        const std::vector<std::uint8_t> rest = stream.ReadBytes(static_cast<std::size_t>(size - 6), "a Windows metafile record");
        bytes.insert(bytes.end(), rest.begin(), rest.end());
        // Tested only after the record was appended, so that the kept bytes include the
        // end-of-file record.
        if (function == 0)
            return;
    }
}

// Walks from record to record, the header being the first. It stops at the end-of-file record, so
// bytes after that are not checked; records that fill the bytes exactly without one are accepted
// too.
void CheckEnhancedRecords(std::span<const std::uint8_t> bytes)
{
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        if (bytes.size() - offset < 8)
            throw MetafileError("Metafile is not valid: a record is cut short" + At(offset));
        const std::uint32_t type = U32At(bytes, offset);
        const std::uint32_t size = U32At(bytes, offset + 4);
        // A minimum of 8 makes each step move forward. The size is compared with what is left
        // rather than added to the offset, so the sum cannot wrap.
        if (size < 8 || size % 4 != 0 || size > bytes.size() - offset)
            throw MetafileError("Metafile is not valid: record of size " + std::to_string(size) + At(offset) +
                                " does not fit the metafile's " + std::to_string(bytes.size()) + " bytes");
        offset += size;
        if (type == kEnhancedEofType)
            return;
    }
}

// Converts to pixels at 96 an inch: 5080 hundredths of a millimetre at 2540 an inch give 192. The
// extent must fit an int, which is why Parse tests an enhanced frame first. A size that is not
// positive becomes 0.
int NaturalSize(std::int64_t extent, int unitsPerInch)
{
    if (extent <= 0 || unitsPerInch <= 0)
        return 0;
    return std::max(MulDiv(static_cast<int>(extent), kScreenDpi, unitsPerInch), 0);
}

} // namespace

Metafile Metafile::Parse(std::vector<std::uint8_t> bytes)
{
    Metafile result;
    RecordReader reader(bytes);
    if (U32At(bytes, 0) == kPlaceableKey) {
        const std::optional<metafile::WindowsHeaders> headers = metafile::ReadWindowsHeaders(bytes);
        if (!headers)
            throw MetafileError("Metafile is not valid: the Windows metafile header is damaged");
        result.format_ = MetafileFormat::Windows;
        result.width_ = NaturalSize(static_cast<std::int64_t>(headers->right) - headers->left, headers->unitsPerInch);
        result.height_ = NaturalSize(static_cast<std::int64_t>(headers->bottom) - headers->top, headers->unitsPerInch);
    } else {
        CheckEnhancedRecords(bytes);
        // The frame, in 0.01 mm.
        reader.Seek(24);
        const std::int64_t left = reader.I32();
        const std::int64_t top = reader.I32();
        const std::int64_t right = reader.I32();
        const std::int64_t bottom = reader.I32();
        result.format_ = MetafileFormat::Enhanced;
        constexpr int kHundredthsOfMillimetreAnInch = 2540;
        // Two 32-bit edges can lie almost 2^32 apart, so the difference is taken in 64 bits; one
        // of 2^31 or more counts as no size, and Play then draws nothing.
        result.width_ = right - left < (1ll << 31) ? NaturalSize(right - left, kHundredthsOfMillimetreAnInch) : 0;
        result.height_ = bottom - top < (1ll << 31) ? NaturalSize(bottom - top, kHundredthsOfMillimetreAnInch) : 0;
    }
    result.bytes_ = std::move(bytes);
    return result;
}

Metafile Metafile::ReadFromStream(Stream& stream)
{
    const std::int64_t start = stream.Position();
    // Four bytes are enough to tell the formats apart, and foreign data is refused before more of
    // the stream is used up.
    std::vector<std::uint8_t> bytes = stream.ReadBytes(4, "a metafile header");
    const std::uint32_t first = U32At(bytes, 0);
    if (first != kPlaceableKey && first != kEnhancedHeaderType)
        throw MetafileError("Metafile is not valid: neither an enhanced nor a placeable Windows metafile header" +
                            At(static_cast<std::size_t>(start)));
    if (first == kPlaceableKey) {
        const std::vector<std::uint8_t> headers = stream.ReadBytes(kWindowsHeadersSize - 4, "a metafile header");
        bytes.insert(bytes.end(), headers.begin(), headers.end());
        ReadWindowsRecords(stream, bytes);
    } else {
        const std::vector<std::uint8_t> header = stream.ReadBytes(kEnhancedHeaderMin - 4, "a metafile header");
        bytes.insert(bytes.end(), header.begin(), header.end());
        // The header is never longer than the length it gives (EnhancedLength checks that).
        const std::vector<std::uint8_t> rest = stream.ReadBytes(EnhancedLength(bytes) - bytes.size(), "the metafile's records");
        bytes.insert(bytes.end(), rest.begin(), rest.end());
    }
    return Parse(std::move(bytes));
}

Metafile Metafile::FromBytes(std::span<const std::uint8_t> bytes)
{
    MemoryStream stream(bytes.data(), bytes.size());
    try {
        return ReadFromStream(stream);
    } catch (const StreamError& e) {
        throw MetafileError(std::string("Metafile is not valid: it ends early (") + e.what() + ")");
    }
}

bool Metafile::HasSignature(std::span<const std::uint8_t> bytes)
{
    const std::uint32_t first = U32At(bytes, 0);
    // The signature of an enhanced header ends at byte 44. The type alone, a plain 1, would fit
    // too much other data.
    return (bytes.size() >= 4 && first == kPlaceableKey) ||
           (bytes.size() >= 44 && first == kEnhancedHeaderType && U32At(bytes, 40) == kEnhancedSignature);
}

void Metafile::Play(Canvas& canvas, const TRect& rect) const
{
    if (width_ <= 0 || height_ <= 0 || rect.IsEmpty())
        return;
    if (format_ == MetafileFormat::Windows)
        metafile::PlayWindows(bytes_, canvas, rect);
    else
        metafile::PlayEnhanced(bytes_, canvas, rect);
}
