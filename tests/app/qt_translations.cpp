// Qt's own dialogs speak Russian once the program's start-up has installed Qt's translations and locale,
// its file list shows Russian sizes and dates in any session, and the C library keeps the locale the
// session gives it.
#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <QTranslator>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// This executable starts as the program does: the locale Qt takes for the system's is prepared before
// main() creates the QApplication.
const bool preparedAsTheProgramDoes = (PrepareRussianSystemLocale(), true);

// Qt's translations and locale for one test, as they were again afterwards.
class QtTranslations : public ::testing::Test {
protected:
    void SetUp() override
    {
        translator = InstallQtRussian(*QCoreApplication::instance());
        ASSERT_NE(translator, nullptr) << "Qt's Russian translations are not installed";
    }
    void TearDown() override
    {
        QCoreApplication::removeTranslator(translator);
        delete translator;
        QLocale::setDefault(previousLocale);
    }

    QLocale previousLocale;
    QTranslator* translator = nullptr;
};

} // namespace

TEST_F(QtTranslations, TheOpenDialogAndTheStandardButtonsAreRussian)
{
    // As the main window opens it where the desktop has no dialog of its own.
    QFileDialog dialog(nullptr, QString(), QString(), QStringLiteral("Подготовленные отчеты (*.frp);;Все файлы (*)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.show();
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    auto* fileNameLabel = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    ASSERT_NE(fileNameLabel, nullptr);
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    const std::pair<QString, const char*> texts[] = {
        {dialog.windowTitle(), "Открыть"},
        {buttons->button(QDialogButtonBox::Open)->text(), "&Открыть"},
        {buttons->button(QDialogButtonBox::Cancel)->text(), "Отмена"},
        {fileNameLabel->text(), "&Имя файла:"},
        {box.button(QMessageBox::Yes)->text(), "&Да"},
        {box.button(QMessageBox::No)->text(), "&Нет"},
        // The dates of the file list.
        {QLocale().standaloneMonthName(12), "декабрь"},
    };
    for (const auto& [shown, expected] : texts)
        EXPECT_EQ(shown.toStdString(), expected);
}

TEST_F(QtTranslations, TheFileListShowsRussianSizesDatesAndFolderType)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const QDateTime modified(QDate(2026, 12, 19), QTime(10, 5));
    const struct {
        const char* name;
        int bytes;
    } files[] = {{"report.frp", 2980}, {"empty.frp", 0}};
    for (const auto& file : files) {
        QFile made(dir.filePath(QString::fromLatin1(file.name)));
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        made.write(QByteArray(file.bytes, 'x'));
        made.close();
        ASSERT_TRUE(made.open(QIODevice::ReadWrite));
        ASSERT_TRUE(made.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    QFileSystemModel model;
    const QModelIndex root = model.setRootPath(dir.path());
    const auto shown = [&](const char* name, int column) {
        const QModelIndex row = model.index(dir.filePath(QString::fromLatin1(name)));
        return model.index(row.row(), column, root).data().toString();
    };
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000 && (model.rowCount(root) < 3 || shown("report.frp", 1).isEmpty())) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    ASSERT_EQ(model.rowCount(root), 3);
    EXPECT_EQ(shown("report.frp", 1).toStdString(), "2,91 KiB");
    EXPECT_EQ(shown("empty.frp", 1).left(6).toStdString(), "0 байт");
    EXPECT_EQ(shown("report.frp", 3).toStdString(), "19.12.2026 10:05");
    EXPECT_EQ(shown("folder", 2).toStdString(), "Папка");
}

TEST(CLibraryLocale, StaysTheOneTheSessionNames)
{
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 1.5);
    EXPECT_STREQ(printed, "1.5");
    EXPECT_EQ(std::strtod("2.5", nullptr), 2.5);
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
    // What the environment names now is what the C library took from it as the QApplication started.
    const std::string taken = std::setlocale(LC_ALL, nullptr);
    const char* named = std::setlocale(LC_ALL, "");
    ASSERT_NE(named, nullptr) << "the environment names a locale the C library lacks";
    EXPECT_EQ(named, taken);
}

// The checks above once more in a session of the C locale whose messages are English.
TEST(CLibraryLocale, TheChecksPassInAnEnglishSession)
{
    if (qEnvironmentVariableIsSet("TALWICK_ENGLISH_SESSION"))
        GTEST_SKIP() << "this is that session";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LC_TIME", "LC_MESSAGES", "LC_CTYPE"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en_US:en"));
    environment.insert(QStringLiteral("TALWICK_ENGLISH_SESSION"), QStringLiteral("1"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=-*EnglishSession")});
    ASSERT_TRUE(process.waitForFinished(120000));
    const QString output = QString::fromUtf8(process.readAll());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 3 tests"))) << output.toStdString();
}
