/*
 * Tests byte streams over memory and over files: numbers stored low byte first, moves, bounded
 * reads, copies between streams, and saving or loading a whole file. The tests lay down known
 * bytes, move the position and compare what comes back. Both kinds of stream follow one rule: a
 * successful read or write advances the position, while a read past the end raises StreamError and
 * leaves it alone. The file tests work in a temporary directory that is deleted when the test
 * ends.
 */
#include "platform/stream.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>

TEST(MemoryStream, ReadsLittleEndianValues)
{
    // Ten bytes for a 2-byte and two 4-byte reads. The last four, FF FE FF FF, make 0xFFFFFEFF,
    // which is -257 as a signed value.
    const std::uint8_t bytes[] = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFE, 0xFF, 0xFF};
    MemoryStream stream(bytes, sizeof bytes);
    EXPECT_EQ(stream.ReadU16(), 0x1234);
    EXPECT_EQ(stream.ReadU32(), 0x12345678u);
    EXPECT_EQ(stream.ReadI32(), -257);
    EXPECT_EQ(stream.Remaining(), 0);
}

TEST(MemoryStream, WritesWhatItReads)
{
    MemoryStream stream;
    stream.WriteU8(7);
    stream.WriteI16(-2);
    stream.WriteI32(-100000);
    // Too large for 32 bits, so both halves of the 8 bytes have to survive.
    stream.WriteI64(-5000000000LL);
    stream.WriteDouble(91.6256157635468);
    // Reading and writing share one position, which now stands at the end. The stream keeps no
    // type marks, so the reads must repeat the order and widths of the writes.
    stream.Seek(0);
    EXPECT_EQ(stream.ReadU8(), 7);
    EXPECT_EQ(stream.ReadI16(), -2);
    EXPECT_EQ(stream.ReadI32(), -100000);
    EXPECT_EQ(stream.ReadI64(), -5000000000LL);
    EXPECT_DOUBLE_EQ(stream.ReadDouble(), 91.6256157635468);
}

TEST(MemoryStream, ReadPastTheEndNamesOffsetAndItem)
{
    const std::uint8_t bytes[] = {1, 2, 3};
    MemoryStream stream(bytes, sizeof bytes);
    // Leaves one byte of three, so the 4-byte read that follows cannot be met.
    stream.ReadU16();
    try {
        stream.ReadU32("the page count");
        // Reached only when the read does not throw; without it such a run would pass unnoticed.
        FAIL() << "no error";
    } catch (const StreamError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("offset 2"), std::string::npos) << message;
        EXPECT_NE(message.find("the page count"), std::string::npos) << message;
    }
    // The failed read consumed nothing.
    EXPECT_EQ(stream.Position(), 2);
    // An absurd length must end in StreamError like a short one, not in a failed allocation.
    EXPECT_THROW(stream.ReadBytes(1000000000, "a huge block"), StreamError);
    // Position 3 is the end of the data; 4 is the first one beyond it.
    EXPECT_THROW(stream.SeekChecked(4, "an end offset"), StreamError);
}

TEST(FileStream, SavesAtomicallyAndReadsBack)
{
    QTemporaryDir directory;
    const std::string path = directory.filePath("out.bin").toStdString();
    SaveFileAtomically(path, {1, 2, 3});
    EXPECT_EQ(ReadWholeFile(path), (std::vector<std::uint8_t>{1, 2, 3}));
    // A save that cannot be done leaves the old file as it was.
    EXPECT_THROW(SaveFileAtomically(directory.filePath("missing/out.bin").toStdString(), {9}), StreamError);
    EXPECT_THROW(ReadWholeFile(directory.filePath("none.bin").toStdString()), StreamError);
    EXPECT_EQ(ReadWholeFile(path).size(), 3u);
}

TEST(MemoryStream, CopiesFromAnotherStreamAtItsPosition)
{
    MemoryStream target(std::vector<std::uint8_t>{'a', 'b', 'c', 'd', 'e', 'f'});
    target.Seek(2);
    MemoryStream source(std::vector<std::uint8_t>{'X', 'Y', 'Z'});
    // Overwrites c, d and e in place, so the size stays 6 and the position moves from 2 to 5.
    target.CopyFrom(source, 3);
    EXPECT_EQ(target.Data(), (std::vector<std::uint8_t>{'a', 'b', 'X', 'Y', 'Z', 'f'}));
    EXPECT_EQ(target.Position(), 5);
    source.Seek(1);
    // Y replaces f at index 5 and Z lands behind it, which makes the size 7.
    target.CopyFrom(source, 2);
    EXPECT_EQ(target.Data(), (std::vector<std::uint8_t>{'a', 'b', 'X', 'Y', 'Z', 'Y', 'Z'})) << "grows past its end";
    // A source that ends early raises before anything is written.
    source.Seek(0);
    // Only three bytes can be had and four are asked for. Both streams must keep their positions,
    // so a caller can go on after the error.
    EXPECT_THROW(target.CopyFrom(source, 4, "a page"), StreamError);
    EXPECT_EQ(target.Size(), 7);
    EXPECT_EQ(target.Position(), 7);
    EXPECT_EQ(source.Position(), 0);
}

TEST(FileStream, BoundedReadsAndMovesAcrossItsBuffer)
{
    QTemporaryDir directory;
    const std::string path = directory.filePath("big.bin").toStdString();
    // Two full buffers and a short third one, which leaves room for reads inside a buffer, across
    // each boundary and up to the end.
    std::vector<std::uint8_t> bytes(2 * FileStream::kBufferSize + 100);
    // The values repeat every 251 bytes, so a read from a wrong offset gives other bytes unless it
    // is off by a multiple of 251.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i % 251);
    SaveFileAtomically(path, bytes);

    FileStream file(path, FileStream::Mode::Read);
    ASSERT_EQ(file.Size(), static_cast<std::int64_t>(bytes.size()));
    const std::int64_t buffer = FileStream::kBufferSize;
    // The order matters: one stream serves all the reads, so each starts with whatever the one
    // before left buffered. The third goes back behind the second on purpose.
    const struct {
        std::int64_t at;
        std::size_t count;
        const char* what;
    } reads[] = {
        {0, 10, "the start"},
        {buffer - 3, 8, "across the first buffer's end"},
        {20, 5, "back into the first buffer"},
        {buffer + 5, static_cast<std::size_t>(buffer), "a whole buffer's worth, across the second's end"},
        {static_cast<std::int64_t>(bytes.size()) - 4, 4, "the last bytes"},
        {1, bytes.size() - 1, "everything after the first byte at once"},
    };
    for (const auto& r : reads) {
        file.SeekChecked(r.at, "a test position");
        const std::vector<std::uint8_t> got = file.ReadBytes(r.count, "test bytes");
        EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + r.at)) << r.what;
        EXPECT_EQ(file.Position(), r.at + static_cast<std::int64_t>(r.count)) << r.what;
    }

    MemoryStream copy;
    // Starts 10 bytes before the first buffer's end and stops 10 bytes into the third buffer, so
    // one copy crosses both boundaries.
    file.Seek(buffer - 10);
    copy.CopyFrom(file, buffer + 20, "a page's object stream");
    EXPECT_TRUE(std::equal(copy.Data().begin(), copy.Data().end(), bytes.begin() + buffer - 10));

    // Past the end: the error names the offset, and nothing is consumed.
    const std::int64_t end = file.Size();
    // Two bytes are left for a read of four.
    file.Seek(end - 2);
    try {
        file.ReadU32("the info marker");
        FAIL() << "no error";
    } catch (const StreamError& error) {
        EXPECT_NE(std::string(error.what()).find("offset " + std::to_string(end - 2)), std::string::npos) << error.what();
    }
    EXPECT_EQ(file.Position(), end - 2);
    // A smaller read at the same place still works after the failure and gives the last byte but
    // one.
    EXPECT_EQ(file.ReadU8(), bytes[bytes.size() - 2]);
    EXPECT_THROW(file.SeekChecked(end + 1, "a page's end"), StreamError);
}

TEST(FileStream, SizeFollowsWritesAndMoves)
{
    QTemporaryDir directory;
    const std::string path = directory.filePath("written.bin").toStdString();
    {
        FileStream file(path, FileStream::Mode::Create);
        EXPECT_EQ(file.Size(), 0);
        // Stored as 01 02 03 04, low byte first; the next value gives 05 to 08.
        file.WriteU32(0x04030201);
        file.WriteU32(0x08070605);
        EXPECT_EQ(file.Size(), 8);
        // The single byte written here replaces the 03 at offset 2.
        file.Seek(2);
        file.WriteU8(0xAA);
        EXPECT_EQ(file.Position(), 3);
        EXPECT_EQ(file.Size(), 8) << "writing inside the file does not grow it";
        // Back to the end first, as a write at position 3 would overwrite bytes instead of adding
        // them.
        file.Seek(8);
        file.WriteU16(0x0A09);
        EXPECT_EQ(file.Size(), 10);
        // Closed before the file is read back by its path, so the comparison sees what reached the
        // disk.
        file.Close();
    }
    EXPECT_EQ(ReadWholeFile(path), (std::vector<std::uint8_t>{1, 2, 0xAA, 4, 5, 6, 7, 8, 9, 10}));
}
