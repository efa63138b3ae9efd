// The tools outside a login session: with no usable XDG_RUNTIME_DIR they give Qt a private runtime
// folder under the temporary directory and say nothing about it on stderr; a folder or a link that
// someone else put in that folder's place is neither used nor changed, and nothing is left behind.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const QString kSamples = QStringLiteral(TALWICK_TEST_DATA "/../../resources/samples");

struct Tool {
    const char* Name;
    QStringList Arguments;
};

// Each tool at its ordinary work on the shipped samples, writing into out.
std::vector<Tool> Tools(const QString& out)
{
    return {
        {"frpdump", {kSamples + "/invoice.frp"}},
        {"frprender", {kSamples + "/invoice.frp", out + "/pages", "0.25"}},
        {"frpbuild",
         {kSamples + "/sales.frf", out + "/sales.frp", "--sqlite", kSamples + "/sales.db", "--query",
          "SalesQuery=SELECT * FROM orders ORDER BY city, id", "--dataset", "Sales=SalesQuery"}},
    };
}

struct ToolRun {
    bool Succeeded = false;
    std::string Err;
};

// Runs the tool with TMPDIR at temporary and XDG_RUNTIME_DIR unset, or set to runtime when it is not
// empty.
ToolRun RunTool(const Tool& tool, const QString& temporary, const QString& runtime = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty())
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TALWICK_BIN_DIR "/") + QLatin1String(tool.Name), tool.Arguments);
    const bool finished = process.waitForFinished(120000);
    return {finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
            process.readAllStandardError().toStdString()};
}

// The per-user runtime folder's name under the temporary directory.
QString UserFolder(const QString& temporary)
{
    return temporary + QStringLiteral("/talwick-runtime-") + QString::number(geteuid());
}

// The entry's own type and permission bits (a link is not followed); 0 when there is none.
mode_t EntryMode(const QString& path)
{
    struct stat info {};
    if (lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & (S_IFMT | 07777);
}

void MakeFolder(const QString& path, mode_t mode)
{
    ASSERT_EQ(mkdir(QFile::encodeName(path).constData(), 0700), 0);
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), mode), 0);
}

// The entries of folder whose names start as a runtime folder's do.
QStringList RuntimeEntries(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("talwick-runtime-*")},
                                  QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

TEST(ToolStderr, WithoutAUsableRuntimeFolderEachToolMakesAPrivateOneAndSaysNothing)
{
    // What XDG_RUNTIME_DIR names, made in the test's own folder; none: it is unset.
    struct Case {
        const char* Runtime;
        const char* Comment;
    };
    const Case cases[] = {
        {nullptr, "unset, as outside a login session"},
        {"/a-file", "a plain file"},
        {"/open-folder", "a folder others can enter"},
        {"/missing", "nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Comment);
        QTemporaryDir own;
        QFile file(own.path() + "/a-file");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        MakeFolder(own.path() + "/open-folder", 0755);
        for (const Tool& tool : Tools(own.path())) {
            SCOPED_TRACE(tool.Name);
            QTemporaryDir temporary;
            const ToolRun run = RunTool(tool, temporary.path(), c.Runtime ? own.path() + c.Runtime : QString());
            EXPECT_TRUE(run.Succeeded) << run.Err;
            EXPECT_EQ(run.Err, "");
            EXPECT_EQ(EntryMode(UserFolder(temporary.path())), S_IFDIR | 0700);
            EXPECT_EQ(RuntimeEntries(temporary.path()), QStringList{QFileInfo(UserFolder(temporary.path())).fileName()});
        }
    }
}

TEST(ToolStderr, AFolderOrLinkPlantedInThePrivateFoldersPlaceIsLeftAlone)
{
    struct Case {
        bool Link;
        mode_t Left;
        const char* Comment;
    };
    const Case cases[] = {
        {true, S_IFLNK | 0777, "a link to a private folder of ours elsewhere: followed, it would pass every check"},
        {false, S_IFDIR | 0777, "a folder anyone may write into"},
    };
    QTemporaryDir out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Comment);
        for (const Tool& tool : Tools(out.path())) {
            SCOPED_TRACE(tool.Name);
            QTemporaryDir temporary;
            QTemporaryDir elsewhere;
            const QString planted = UserFolder(temporary.path());
            // Where the planted entry leads: nothing may appear there.
            const QString inside = c.Link ? elsewhere.path() + "/target" : planted;
            MakeFolder(inside, c.Link ? 0700 : 0777);
            if (c.Link) {
                ASSERT_TRUE(QFile::link(inside, planted));
            }
            const ToolRun run = RunTool(tool, temporary.path());
            EXPECT_TRUE(run.Succeeded) << run.Err;
            EXPECT_EQ(run.Err, "");
            EXPECT_EQ(EntryMode(planted), c.Left);
            EXPECT_TRUE(QDir(inside).isEmpty(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot));
            // The folder the process made for itself instead went when it exited.
            EXPECT_EQ(RuntimeEntries(temporary.path()), QStringList{QFileInfo(planted).fileName()});
        }
    }
}
