#include "platform/stream.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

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

TEST(MemoryStream, WritesOverItsEndAndPastIt)
{
    MemoryStream stream(std::vector<std::uint8_t>{1, 2, 3});
    stream.Seek(2);
    stream.WriteU16(0x0504);
    EXPECT_EQ(stream.Data(), (std::vector<std::uint8_t>{1, 2, 4, 5})) << "overwrites, then appends";
    stream.Seek(6);
    stream.WriteU8(9);
    EXPECT_EQ(stream.Data(), (std::vector<std::uint8_t>{1, 2, 4, 5, 0, 0, 9})) << "zeros fill a gap";
    // Many small appends come out as one block of the same bytes.
    MemoryStream many;
    std::vector<std::uint8_t> expected;
    for (std::uint32_t i = 0; i < 5000; ++i) {
        many.WriteU32(i * 2654435761u);
        for (int b = 0; b < 4; ++b)
            expected.push_back(static_cast<std::uint8_t>((i * 2654435761u) >> (8 * b)));
    }
    EXPECT_EQ(many.Data(), expected);
    EXPECT_EQ(many.Position(), 20000);
}

// The write buffer against a memory stream written the same way: fixed-size values inline, blocks,
// a move back to fill in a field, and positions that count from its origin.
TEST(WriteBuffer, WritesWhatAMemoryStreamWritesAtItsOrigin)
{
    const auto writeRecord = [](Stream& stream, int items) {
        stream.WriteU8(7);
        const std::int64_t field = stream.Position();
        stream.WriteU32(0);
        for (int i = 0; i < items; ++i) {
            stream.WriteI16(static_cast<std::int16_t>(-i));
            stream.WriteI64(-5000000000LL * i);
            stream.WriteDouble(i / 3.0);
            const std::string text(static_cast<std::size_t>(i % 300), 'a');
            stream.WriteBytes(text);
        }
        const std::int64_t end = stream.Position();
        stream.Seek(field);
        stream.WriteU32(static_cast<std::uint32_t>(end));
        stream.Seek(end);
    };
    WriteBuffer buffer;
    for (const int items : {0, 1, 40, 2000}) {
        MemoryStream expected(std::vector<std::uint8_t>(13, 1));
        expected.Seek(13);
        writeRecord(expected, items);
        buffer.Reset(13);
        EXPECT_EQ(buffer.Position(), 13);
        writeRecord(buffer, items);
        EXPECT_EQ(buffer.Size(), expected.Size()) << items;
        EXPECT_EQ(buffer.Position(), expected.Position()) << items;
        ASSERT_EQ(buffer.Length(), expected.Data().size() - 13) << items;
        EXPECT_TRUE(std::equal(expected.Data().begin() + 13, expected.Data().end(), buffer.Bytes())) << items;
    }
    EXPECT_GE(buffer.Capacity(), buffer.Length());
    EXPECT_THROW(buffer.Seek(12), StreamError) << "before its origin";
    EXPECT_THROW(buffer.Seek(buffer.Size() + 1), StreamError) << "past what was written";
    buffer.Release(1024);
    EXPECT_EQ(buffer.Capacity(), 0u) << "a large buffer is given back";
    EXPECT_EQ(buffer.Size(), 0);
    buffer.WriteU32(1);
    EXPECT_EQ(buffer.Length(), 4u);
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

namespace {

// The names in a folder, hidden ones too: what a save left behind.
QStringList NamesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

std::vector<std::uint8_t> Bytes(std::size_t count, std::uint8_t value)
{
    return std::vector<std::uint8_t>(count, value);
}

// Runs body in a child process and gives back what it returned: empty when all went well, else what
// went wrong (or "skip: ..." when the child cannot set itself up here). The child may change what
// only it sees (mounts, limits, a system call filter) without touching the test process.
std::string InChild(const std::function<std::string()>& body)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string said;
        try {
            said = body();
        } catch (const std::exception& error) {
            said = std::string("raised: ") + error.what();
        }
        const ssize_t written = ::write(channel[1], said.data(), said.size());
        ::_exit(written == static_cast<ssize_t>(said.size()) ? 0 : 1);
    }
    ::close(channel[1]);
    std::string said;
    char buffer[512];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        said += " (the child ended with status " + std::to_string(status) + ")";
    return said;
}

// From now on, this process may open a file for writing only when it creates it exclusively (O_CREAT
// with O_EXCL, which never follows a link): any other open for writing, creat too, fails with EACCES.
bool AllowOnlyExclusiveCreation()
{
#if defined(__x86_64__)
    constexpr std::uint32_t kExclusive = O_CREAT | O_EXCL;
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_creat, 12, 0),             // -> deny
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 2),             // -> load args[2]
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])), // flags (low half)
        BPF_JUMP(BPF_JMP | BPF_JA, 2, 0, 0),                                // -> check
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_open, 0, 7),               // -> allow
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
        // check: reading is always allowed; writing only with O_CREAT | O_EXCL.
        BPF_STMT(BPF_ST, 0),
        BPF_STMT(BPF_ALU | BPF_AND | BPF_K, O_ACCMODE),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, O_RDONLY, 3, 0), // -> allow
        BPF_STMT(BPF_LD | BPF_MEM, 0),
        BPF_STMT(BPF_ALU | BPF_AND | BPF_K, kExclusive),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kExclusive, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EACCES),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) == 0;
#else
    return false;
#endif
}

} // namespace

TEST(SaveFileAtomically, WritesNothingThroughALinkAndCreatesItsFileExclusively)
{
    QTemporaryDir directory;
    const QString folder = directory.path();
    const std::string path = directory.filePath("out.frp").toStdString();
    const std::string victim = directory.filePath("victim").toStdString();
    SaveFileAtomically(victim, {'v'});
    // Links at the target's name and at names a save could take for its temporary file.
    const auto plantLinks = [&] {
        for (const std::string& planted : {path, path + ".tmp", path + ".tmp-" + std::to_string(::getpid())})
            if (::symlink(victim.c_str(), planted.c_str()) != 0)
                return false;
        return true;
    };

    // Under a filter that lets a file be opened for writing only when it is created exclusively, the
    // save still succeeds: it never opens an existing name for writing, a link least of all.
    const std::string said = InChild([&]() -> std::string {
        if (!plantLinks())
            return "cannot plant the links";
        if (!AllowOnlyExclusiveCreation())
            return "skip: no system call filter here";
        SaveFileAtomically(path, {1, 2, 3});
        SaveFileAtomically(path, {4, 5});
        return {};
    });
    if (said.rfind("skip:", 0) == 0)
        GTEST_SKIP() << said;
    EXPECT_EQ(said, "");

    EXPECT_EQ(ReadWholeFile(victim), (std::vector<std::uint8_t>{'v'})) << "the links' target is untouched";
    EXPECT_FALSE(QFileInfo(QString::fromStdString(path)).isSymLink()) << "the link at the target was replaced";
    EXPECT_EQ(ReadWholeFile(path), (std::vector<std::uint8_t>{4, 5}));
    const QStringList names = NamesIn(folder);
    ASSERT_EQ(names.size(), 4) << names.join(' ').toStdString();
    for (const QString& name : names)
        EXPECT_TRUE(name == "out.frp" || name == "victim" || QFileInfo(folder + "/" + name).isSymLink())
            << name.toStdString() << ": no temporary file stays";

    // The filter bites: an ordinary open for writing is refused in such a child.
    EXPECT_NE(InChild([&]() -> std::string {
                  AllowOnlyExclusiveCreation();
                  FileStream file(path, FileStream::Mode::Create);
                  return {};
              }),
              "");
}

TEST(SaveFileAtomically, KeepsThePermissionBitsOfTheFileItReplaces)
{
    QTemporaryDir directory;
    const std::string path = directory.filePath("kept.frp").toStdString();
    const mode_t oldMask = ::umask(022);
    SaveFileAtomically(path, {1});
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u) << "a new file gets what the mask leaves";
    for (const mode_t mode : {0600, 0640, 0754, 0400}) {
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        SaveFileAtomically(path, {2, 3});
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, mode);
        EXPECT_EQ(ReadWholeFile(path), (std::vector<std::uint8_t>{2, 3}));
    }
    ::umask(oldMask);
}

TEST(SaveFileAtomically, AFailureLeavesTheOldFileAndNoTemporaryFileAndNamesTheTarget)
{
    QTemporaryDir directory;
    const QString folder = directory.path();
    const std::string path = directory.filePath("out.frp").toStdString();
    const std::vector<std::uint8_t> old = Bytes(1000, 7);

    // The disk full or the file size limit reached half-way: the routine sees a write fail.
    const struct {
        const char* Way;
        std::function<std::string()> Setup; // in the child; "skip: ..." when impossible here
    } ways[] = {
        {"a full disk (a 64 KiB tmpfs over the folder)",
         [&]() -> std::string {
             if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 ::mount("talwick-test", folder.toLocal8Bit().constData(), "tmpfs", 0, "size=64k") != 0)
                 return std::string("skip: cannot mount a tmpfs: ") + std::strerror(errno);
             return {};
         }},
        {"the file size limit",
         []() -> std::string {
             std::signal(SIGXFSZ, SIG_IGN);
             const rlimit limit{32 * 1024, 32 * 1024};
             return ::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? std::string() : "skip: no file size limit";
         }},
    };
    for (const auto& way : ways) {
        const std::string said = InChild([&]() -> std::string {
            if (std::string setup = way.Setup(); !setup.empty())
                return setup;
            SaveFileAtomically(path, old);
            try {
                SaveFileAtomically(path, Bytes(256 * 1024, 9));
                return "the save did not fail";
            } catch (const StreamError& error) {
                const std::string message = error.what();
                if (message.find('"' + path + "\":") == std::string::npos || message.find(".tmp") != std::string::npos)
                    return "the error does not name the target alone: " + message;
            }
            if (ReadWholeFile(path) != old)
                return "the old file changed";
            if (NamesIn(folder) != QStringList{"out.frp"})
                return "left behind: " + NamesIn(folder).join(' ').toStdString();
            return {};
        });
        if (said.rfind("skip:", 0) == 0) {
            std::cout << way.Way << ": " << said << '\n';
            continue;
        }
        EXPECT_EQ(said, "") << way.Way;
    }
}

TEST(SaveFileAtomically, WritesWhatItsWriterWritesAndDropsAllWhenTheWriterFails)
{
    QTemporaryDir directory;
    const QString folder = directory.path();
    const std::string path = directory.filePath("out.frp").toStdString();
    // Small values, a block larger than the writer's buffer and a move back to fill in a field.
    const std::vector<std::uint8_t> large = Bytes(600 * 1024, 5);
    MemoryStream expected;
    const auto write = [&large](Stream& file) {
        file.WriteU8(1);
        file.WriteU32(0);
        file.Write(large.data(), large.size());
        file.WriteI16(-2);
        const std::int64_t end = file.Position();
        file.Seek(1);
        file.WriteU32(static_cast<std::uint32_t>(end));
        file.Seek(end);
        file.WriteU8(9);
    };
    write(expected);
    SaveFileAtomically(path, write);
    EXPECT_EQ(ReadWholeFile(path), expected.Data());

    // Whatever the writer raises goes on to the caller, after the new file is gone.
    try {
        SaveFileAtomically(path, [&large](Stream& file) {
            file.Write(large.data(), large.size());
            throw std::logic_error("the writer gave up");
        });
        ADD_FAILURE() << "no error";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "the writer gave up");
    }
    EXPECT_EQ(ReadWholeFile(path), expected.Data()) << "the old file stays";
    EXPECT_EQ(NamesIn(folder), QStringList{"out.frp"});
}

TEST(SaveFileAtomically, RefusesWhatIsNoFileToReplace)
{
    QTemporaryDir directory;
    const QString folder = directory.path();
    const std::string pipe = directory.filePath("pipe").toStdString();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_TRUE(QDir(folder).mkdir("sub"));
    for (const std::string& target : {pipe, directory.filePath("sub").toStdString(),
                                      directory.filePath("missing/out.frp").toStdString(), folder.toStdString() + "/"}) {
        try {
            SaveFileAtomically(target, {1});
            ADD_FAILURE() << target << ": no error";
        } catch (const StreamError& error) {
            EXPECT_NE(std::string(error.what()).find('"' + target + '"'), std::string::npos) << error.what();
        }
    }
    EXPECT_EQ(NamesIn(folder), (QStringList{"pipe", "sub"}));
    struct stat status {};
    ASSERT_EQ(::lstat(pipe.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the pipe is still a pipe";
    EXPECT_TRUE(QDir(folder + "/sub").isEmpty());
}
