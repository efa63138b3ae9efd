#pragma once
// The CUPS test queue for tests that print: its name, the tools that read what it made, and the PDF
// that cups-pdf writes of a job.
#include "platform/codepage.h"
#include "report/printer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <pwd.h>
#include <unistd.h>

namespace cups_queue {

// The cups-pdf queue that the start-up script adds, or the one TALWICK_TEST_QUEUE names.
inline QString TestQueue()
{
    const QString name = qEnvironmentVariable("TALWICK_TEST_QUEUE");
    return name.isEmpty() ? QStringLiteral("TalwickPDF") : name;
}

// Makes the test queue the printer's current one; false when the printer does not list it.
inline bool SelectTestQueue(TfrPrinter& printer)
{
    const auto queue = std::find(printer.Printers.begin(), printer.Printers.end(), ToProgramText(TestQueue()));
    if (queue == printer.Printers.end())
        return false;
    printer.SelectPrinter(static_cast<std::int32_t>(queue - printer.Printers.begin()));
    return true;
}

// What a program writes to its standard output (it gets 30 seconds).
inline QString ToolOutput(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The PDF that cups-pdf made of the job titled stem, once the queue is idle: in PDF/ of the owner's
// home, or in its spool for users without one. Empty when none came within a minute.
inline QString WaitForPdf(const QString& stem)
{
    QStringList folders{QStringLiteral("/var/spool/cups-pdf/ANONYMOUS")};
    if (const passwd* user = getpwuid(getuid()))
        folders.prepend(QString::fromLocal8Bit(user->pw_dir) + QStringLiteral("/PDF"));
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000) {
        if (ToolOutput(QStringLiteral("lpstat"), {QStringLiteral("-o"), TestQueue()}).trimmed().isEmpty())
            for (const QString& folder : folders) {
                const QFileInfoList found = QDir(folder).entryInfoList({stem + QStringLiteral("*.pdf")}, QDir::Files);
                if (!found.isEmpty())
                    return found.front().absoluteFilePath();
            }
        QThread::msleep(200);
    }
    return {};
}

} // namespace cups_queue
