// A report with three pages on two papers printed on the CUPS test queue (cups-pdf): one job for each
// change of paper, each a PDF with the pages and sheet sizes of its paper.
#include "report/print_job.h"

#include "platform/codepage.h"
#include "platform/printer_cups.h"
#include "report/engine.h"
#include "tests/report/page_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace {

QString TestQueue()
{
    const QString name = qEnvironmentVariable("TALWICK_TEST_QUEUE");
    return name.isEmpty() ? QStringLiteral("TalwickPDF") : name;
}

QString Output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

int CompletedJobs()
{
    const QString listing = Output(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("completed"),
                                                           QStringLiteral("-o"), TestQueue()});
    return static_cast<int>(listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
}

bool JobsActive()
{
    return !Output(QStringLiteral("lpstat"), {QStringLiteral("-o"), TestQueue()}).trimmed().isEmpty();
}

// cups-pdf writes into PDF/ in the job owner's home, or into its spool for users without one.
QStringList OutputFolders()
{
    QStringList folders{QStringLiteral("/var/spool/cups-pdf/ANONYMOUS")};
    if (const passwd* user = getpwuid(getuid()))
        folders.prepend(QString::fromLocal8Bit(user->pw_dir) + QStringLiteral("/PDF"));
    return folders;
}

// Moves the PDF of the finished job titled stem into folder as name; false when none came in time.
bool CollectPdf(const QString& stem, const QString& folder, const QString& name)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000) {
        if (!JobsActive()) {
            for (const QString& output : OutputFolders()) {
                const QFileInfoList found = QDir(output).entryInfoList({stem + QStringLiteral("*.pdf")}, QDir::Files);
                if (!found.isEmpty())
                    return QFile::rename(found.front().absoluteFilePath(), folder + QLatin1Char('/') + name);
            }
        }
        QThread::msleep(200);
    }
    return false;
}

} // namespace

TEST(PrintOnCups, EachPaperGivesAJobWithItsPagesAndSheets)
{
    if (!QPrinterInfo::availablePrinterNames().contains(TestQueue()))
        GTEST_SKIP() << "CUPS is not running or the queue " << TestQueue().toStdString() << " is missing";
    TfrGlobals engine{CreateCupsPrinterSystem()};
    TfrPrinter& printer = *engine.ReportPrinter;
    const auto queue = std::find(printer.Printers.begin(), printer.Printers.end(), ToProgramText(TestQueue()));
    ASSERT_NE(queue, printer.Printers.end());
    printer.SelectPrinter(static_cast<std::int32_t>(queue - printer.Printers.begin()));

    TfrReport report;
    const struct {
        std::int32_t size, width, height;
        std::uint8_t orientation;
    } papers[] = {{9, 2100, 2970, 0}, {9, 2100, 2970, 0}, {9, 2100, 2970, 1}, {11, 1480, 2100, 0}};
    for (std::size_t i = 0; i < std::size(papers); ++i) {
        auto page = page_fixture::NewPage(papers[i].size, papers[i].width, papers[i].height, papers[i].orientation);
        page_fixture::AddMemo(*page, 40, 40, 400, 30, {"Page " + std::to_string(i + 1)});
        page_fixture::AddPreparedPage(*report.PreparedPages, *page);
        report.PreparedPages->Items(static_cast<int>(i)).Shown = 0;
    }

    const QString stem = QStringLiteral("TalwickPrintJob%1").arg(QCoreApplication::applicationPid());
    report.Title = ToProgramText(stem);
    QTemporaryDir collected;
    collected.setAutoRemove(qEnvironmentVariableIsEmpty("TALWICK_KEEP_PDF"));
    ASSERT_TRUE(collected.isValid());
    // Jobs of one title land in one file name, so each is taken away before the next one is sent: when
    // page n is drawn, the document that ended before it has been submitted.
    int jobsCollected = 0;
    report.OnProgress = [&](int n) {
        if (n == 3 || n == 4)
            EXPECT_TRUE(CollectPdf(stem, collected.path(), QString::number(++jobsCollected) + ".pdf")) << n;
    };
    const int completedBefore = CompletedJobs();
    StartPrinting(report, "", 1, true, parAll);
    ASSERT_TRUE(CollectPdf(stem, collected.path(), QString::number(++jobsCollected) + ".pdf"));

    // The queue's sheets are portrait: the landscape page comes rotated onto an A4 sheet. Ghostscript
    // writes whole points.
    const struct {
        const char* pages;
        const char* size;
        const char* text;
    } jobs[] = {
        {"2", "59[45](\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)", "Page 2"},
        {"1", "59[45](\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)", "Page 3"},
        {"1", "4(19|20|21)(\\.\\d+)? x 59[45](\\.\\d+)? pts \\(A5\\)", "Page 4"},
    };
    ASSERT_EQ(jobsCollected, 3);
    for (std::size_t i = 0; i < std::size(jobs); ++i) {
        SCOPED_TRACE(i + 1);
        const QString pdf = collected.path() + QStringLiteral("/%1.pdf").arg(i + 1);
        const QString info = Output(QStringLiteral("pdfinfo"), {pdf});
        const QString text = Output(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages: +%1\\n").arg(jobs[i].pages))))
            << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size: +") + jobs[i].size)))
            << info.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(jobs[i].text))) << text.toStdString();
        // The text object stands 40 report units (31.4 pt) from the sheet's edge, plus its padding: the
        // page is drawn on the whole sheet, neither shifted by the printable area nor scaled.
        const QString words = Output(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(words.contains(QRegularExpression(QStringLiteral("<word xMin=\"3[2-5]\\.")))) << words.toStdString();
    }
    EXPECT_EQ(CompletedJobs(), completedBefore + 3);
}
