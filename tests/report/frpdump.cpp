// The frpdump utility: its page and object lines, and its status on a damaged file.
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct DumpResult {
    int status;
    QString out;
    QString err;
};

// Waits up to 60 seconds for the program to end before reading its exit code. QProcess keeps the
// two channels apart by default, so the messages in err never mix with the page lines in out.
DumpResult Dump(const QString& file)
{
    QProcess process;
    process.start(QStringLiteral(TALWICK_BIN_DIR "/frpdump"), {file});
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

TEST(Frpdump, PrintsPagesAndObjects)
{
    const DumpResult run = Dump(QStringLiteral(TALWICK_TEST_DATA "/prepared/line_page.frp"));
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // The whole output is compared, so the two-space indent, the empty text after "text=" and the
    // final newline all count.
    EXPECT_EQ(run.out, "page 1 size=9 w=2100 h=2970 orient=0 bin=-1 margins=0,0,0,0 objects=1\n"
                       "  TfrLineView x=10 y=20 w=100 h=0 text=\n");
}

TEST(Frpdump, DamagedFileGivesStatusOne)
{
    const DumpResult run = Dump(QStringLiteral(TALWICK_TEST_DATA "/prepared/cut_page.frp"));
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("too few for its 1 pages")) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
}
