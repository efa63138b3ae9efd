// CUPS queues as printer devices: the settings a queue takes and jobs that reach the cups-pdf queue
// the start-up script creates. Without CUPS or that queue these tests skip.
#include "platform/printer_cups.h"

#include "platform/codepage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace {

QString TestQueue()
{
    const QString name = qEnvironmentVariable("TALWICK_TEST_QUEUE");
    return name.isEmpty() ? QStringLiteral("TalwickPDF") : name;
}

// Gives each test its own printer system with the test queue selected. A skip or a failed
// assertion in SetUp keeps the test body from running, so the bodies use system without checking
// it for null.
class CupsQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QPrinterInfo::availablePrinterNames().contains(TestQueue()))
            GTEST_SKIP() << "CUPS is not running or the queue " << TestQueue().toStdString() << " is missing";
        system = CreateCupsPrinterSystem();
        const std::vector<std::string> names = system->PrinterNames();
        // The printer system lists names in the program's encoding, so the queue name is converted
        // before the search. Its position in the list is the index to select.
        const auto queue = std::find(names.begin(), names.end(), ToProgramText(TestQueue()));
        ASSERT_NE(queue, names.end());
        system->SetPrinterIndex(static_cast<int>(queue - names.begin()));
    }

    PrinterDevice& Device() { return system->Current(); }

    void UsePaper(std::int16_t code, std::int16_t orientation)
    {
        // Changes a copy and hands the whole mode back, so settings other than paper and
        // orientation go back as the device reported them.
        PrinterDeviceMode mode = *Device().DeviceMode();
        mode.PaperSize = code;
        mode.Orientation = orientation;
        Device().SetDeviceMode(mode);
    }

    std::unique_ptr<PrinterSystem> system;
};

int JobCount(const QString& queue, int which = CUPS_WHICHJOBS_ALL)
{
    cups_job_t* jobs = nullptr;
    // The 0 asks for the jobs of all users, so other people's printing on the queue counts too.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, which);
    cupsFreeJobs(count, jobs);
    return count;
}

// cups-pdf writes into PDF/ in the job owner's home, or into its spool for users without one.
QStringList OutputFolders()
{
    // The home folder is prepended and so searched first; a user id without an account entry
    // leaves just the spool.
    QStringList folders{QStringLiteral("/var/spool/cups-pdf/ANONYMOUS")};
    if (const passwd* user = getpwuid(getuid()))
        folders.prepend(QString::fromLocal8Bit(user->pw_dir) + QStringLiteral("/PDF"));
    return folders;
}

// The PDF of a finished job whose title starts with stem.
QString WaitForPdf(const QString& queue, const QString& stem, int seconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < seconds * 1000) {
        // While the queue has active jobs a PDF could still be half written, so the folders are
        // searched only when it is idle. Running out of time gives an empty string.
        if (JobCount(queue, CUPS_WHICHJOBS_ACTIVE) > 0) {
            QThread::msleep(200);
            continue;
        }
        for (const QString& folder : OutputFolders()) {
            const QFileInfoList found = QDir(folder).entryInfoList({stem + QStringLiteral("*.pdf")}, QDir::Files);
            if (!found.isEmpty())
                return found.front().absoluteFilePath();
        }
        QThread::msleep(200);
    }
    return {};
}

QString PdfTool(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    // A tool that is missing or takes over 30 seconds isn't reported here: its output comes back
    // empty or partial, and it is left to the caller's checks on the text to fail.
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// For each of texts, the PDF written since `since` that shows it, once the queue is idle; an empty
// name for a text no PDF showed within the time.
QStringList PdfsShowing(const QString& queue, const QStringList& texts, const QDateTime& since, int seconds)
{
    QStringList found(texts.size());
    QStringList read;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < seconds * 1000 && found.contains(QString())) {
        QThread::msleep(200);
        if (JobCount(queue, CUPS_WHICHJOBS_ACTIVE) > 0)
            continue;
        for (const QString& folder : OutputFolders())
            for (const QFileInfo& pdf : QDir(folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files)) {
                if (pdf.lastModified() < since || read.contains(pdf.absoluteFilePath()))
                    continue;
                read.append(pdf.absoluteFilePath());
                const QString text = PdfTool(QStringLiteral("pdftotext"), {pdf.absoluteFilePath(), QStringLiteral("-")});
                for (qsizetype i = 0; i < texts.size(); ++i)
                    if (text.contains(texts[i]))
                        found[i] = pdf.absoluteFilePath();
            }
    }
    return found;
}

} // namespace

TEST_F(CupsQueue, OffersItsPapersUnderWindowsCodes)
{
    const std::vector<PrinterPaper> papers = Device().Papers();
    const auto find = [&](std::uint16_t code) {
        return std::find_if(papers.begin(), papers.end(), [&](const PrinterPaper& p) { return p.Code == code; });
    };
    // Sizes are in tenths of a millimetre: code 9 is A4, 210 × 297 mm. The checks allow a
    // difference of 1 for rounding.
    const struct {
        std::uint16_t code;
        std::int32_t width, height;
    } rows[] = {{9, 2100, 2970}, {1, 2159, 2794}, {5, 2159, 3556}, {8, 2970, 4200}, {11, 1480, 2100}};
    for (const auto& row : rows) {
        const auto paper = find(row.code);
        ASSERT_NE(paper, papers.end()) << row.code;
        EXPECT_NEAR(paper->Width, row.width, 1) << row.code;
        EXPECT_NEAR(paper->Height, row.height, 1) << row.code;
    }
    for (const PrinterPaper& paper : papers)
        EXPECT_TRUE(paper.Code < 256 || paper.Code > 256) << paper.Name << ": 256 is kept for custom sizes";
    const std::int16_t current = Device().DeviceMode()->PaperSize;
    EXPECT_NE(find(static_cast<std::uint16_t>(current)), papers.end()) << "the queue's default paper is offered";
}

TEST_F(CupsQueue, SheetFollowsTheSettings)
{
    const int dpi = Device().Sheet().PixelsPerInchX;
    ASSERT_GT(dpi, 0);
    // An inch is 254 tenths of a millimetre, so A4's width of 2100 is about 4961 pixels at 600
    // dpi. The horizontal resolution serves for heights too, so the test expects both resolutions
    // to be equal.
    const auto pixels = [&](double tenthsOfMillimetre) { return tenthsOfMillimetre / 254.0 * dpi; };
    const struct {
        std::int16_t code;
        std::int16_t orientation;
        double width, height;
    } rows[] = {
        {9, kPortraitMode, 2100, 2970},
        {9, kLandscapeMode, 2970, 2100},
        {11, kPortraitMode, 1480, 2100},
        {1, kLandscapeMode, 2794, 2159},
    };
    for (const auto& row : rows) {
        UsePaper(row.code, row.orientation);
        const PrinterSheet sheet = Device().Sheet();
        EXPECT_NEAR(sheet.PhysicalWidth, pixels(row.width), 2.0) << row.code << "/" << row.orientation;
        EXPECT_NEAR(sheet.PhysicalHeight, pixels(row.height), 2.0) << row.code << "/" << row.orientation;
    }

    // Starting from a standard paper of another size shows that the custom size is what changes
    // the sheet.
    UsePaper(5, kPortraitMode);
    PrinterDeviceMode mode = *Device().DeviceMode();
    mode.PaperSize = kCustomPaperCode;
    // These bits mark the length and width as filled in, in the way of a Windows DEVMODE, where
    // Fields tells which members count.
    mode.Fields |= kModePaperLength | kModePaperWidth;
    mode.PaperWidth = 1000;
    mode.PaperLength = 1500;
    Device().SetDeviceMode(mode);
    EXPECT_EQ(Device().DeviceMode()->PaperSize, kCustomPaperCode) << "the cups-pdf queue takes custom sizes";
    EXPECT_NEAR(Device().Sheet().PhysicalWidth, pixels(1000), 1.0);
    EXPECT_NEAR(Device().Sheet().PhysicalHeight, pixels(1500), 1.0);

    // The mode still carries the custom width and length, so only the code differs from the last
    // call.
    mode.PaperSize = 48;
    Device().SetDeviceMode(mode);
    EXPECT_EQ(Device().DeviceMode()->PaperSize, kCustomPaperCode) << "a code the queue lacks keeps the paper";
}

TEST_F(CupsQueue, DocumentReachesTheQueueAsPdf)
{
    UsePaper(9, kPortraitMode);
    // The process id keeps the title apart from those of other runs, so WaitForPdf doesn't pick up
    // a file they left.
    const QString stem = QStringLiteral("TalwickDeviceTest%1").arg(QCoreApplication::applicationPid());
    system->Title = ToProgramText(stem);
    system->BeginDocument();
    ASSERT_NE(system->Painter(), nullptr);
    system->Painter()->drawRect(100, 100, 1000, 500);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(100);
    system->Painter()->setFont(font);
    system->Painter()->drawText(200, 400, QStringLiteral("Первая страница"));
    system->NewPage();
    system->Painter()->drawEllipse(100, 100, 1000, 500);
    system->EndDocument();

    const QString pdf = WaitForPdf(TestQueue(), stem, 60);
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF from cups-pdf in " << OutputFolders().join(", ").toStdString();
    const QString info = PdfTool(QStringLiteral("pdfinfo"), {pdf});
    const QString text = PdfTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // Both tools have read the file by now, and removing it before the checks leaves nothing
    // behind when one fails.
    QFile::remove(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Первая страница"))) << text.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages: +2\\n")))) << info.toStdString();
    // A4 is 210 / 25.4 * 72, about 595 points wide, and 842 high, so this also shows that the page
    // is upright.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size: +595(\\.\\d+)? x 842")))) << info.toStdString();
    EXPECT_TRUE(info.contains(stem)) << info.toStdString();
}

TEST_F(CupsQueue, AbortedDocumentSendsNoJob)
{
    // Finished jobs are counted as well, so a job that was sent and completed before the second
    // count would still show.
    const int jobs = JobCount(TestQueue());
    system->Title = "Aborted";
    system->BeginDocument();
    system->Painter()->drawRect(0, 0, 100, 100);
    system->Abort();
    EXPECT_FALSE(system->Printing());
    EXPECT_EQ(JobCount(TestQueue()), jobs);
}

// The queue names its files by the document's title; jobs without one must not overwrite each other.
TEST_F(CupsQueue, TwoUntitledJobsLeaveTwoPdfs)
{
    UsePaper(9, kPortraitMode);
    const QDateTime since = QDateTime::currentDateTime().addSecs(-2);
    const QString marker = QStringLiteral("Untitled%1job").arg(QCoreApplication::applicationPid());
    const QStringList texts{marker + QLatin1Char('A'), marker + QLatin1Char('B')};
    system->Title.clear();
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(100);
    for (const QString& text : texts) {
        system->BeginDocument();
        system->Painter()->setFont(font);
        system->Painter()->drawText(200, 400, text);
        system->EndDocument();
    }

    const QStringList pdfs = PdfsShowing(TestQueue(), texts, since, 60);
    for (const QString& pdf : pdfs)
        if (!pdf.isEmpty())
            QFile::remove(pdf);
    EXPECT_FALSE(pdfs[0].isEmpty()) << "the first job's PDF is gone from " << OutputFolders().join(", ").toStdString();
    EXPECT_FALSE(pdfs[1].isEmpty()) << "no PDF of the second job in " << OutputFolders().join(", ").toStdString();
    EXPECT_NE(pdfs[0], pdfs[1]);
}
