#include "platform/stream.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

TEST(MemoryStream, ReadsLittleEndianValues)
{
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
    stream.WriteI64(-5000000000LL);
    stream.WriteDouble(91.6256157635468);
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
    stream.ReadU16();
    try {
        stream.ReadU32("the page count");
        FAIL() << "no error";
    } catch (const StreamError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("offset 2"), std::string::npos) << message;
        EXPECT_NE(message.find("the page count"), std::string::npos) << message;
    }
    // The failed read consumed nothing.
    EXPECT_EQ(stream.Position(), 2);
    EXPECT_THROW(stream.ReadBytes(1000000000, "a huge block"), StreamError);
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
