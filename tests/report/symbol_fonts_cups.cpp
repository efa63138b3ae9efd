// Text objects in symbol fonts printed to the CUPS test queue: the PDF draws the characters their
// faces show and holds the text of those in the basic plane, which pdftotext reads back.
#include "report/print_job.h"

#include "platform/codepage.h"
#include "platform/printer_cups.h"
#include "report/engine.h"
#include "tests/report/cups_queue.h"
#include "tests/report/page_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using cups_queue::TestQueue;
using cups_queue::ToolOutput;

TEST(SymbolFontsPrinted, ThePdfDrawsTheSymbolsAndHoldsTheirTextInTheBasicPlane)
{
    if (!QPrinterInfo::availablePrinterNames().contains(TestQueue()))
        GTEST_SKIP() << "CUPS is not running or the queue " << TestQueue().toStdString() << " is missing";
    TfrGlobals engine{CreateCupsPrinterSystem()};
    ASSERT_TRUE(cups_queue::SelectTestQueue(*engine.ReportPrinter));

    TfrReport report;
    auto page = page_fixture::NewPage();
    const struct {
        const char* face;
        std::string bytes;
    } lines[] = {
        {"Wingdings", "\xFE\xFD\xFC\xA8"},
        {"Symbol", "a\xB3\xB9\xA5"},
        {"Arial", "Plain"},
    };
    std::int32_t top = 40;
    for (const auto& line : lines) {
        TfrMemoView& memo = page_fixture::AddMemo(*page, 40, top, 400, 40, {line.bytes});
        memo.Font.Name = line.face;
        memo.Font.Size = 20;
        memo.Font.Charset = std::string_view(line.face) == "Arial" ? kAnsiCharset : kSymbolCharset;
        top += 60;
    }
    page_fixture::AddPreparedPage(*report.PreparedPages, *page);

    const QString stem = QStringLiteral("TalwickSymbols%1").arg(QCoreApplication::applicationPid());
    report.Title = ToProgramText(stem);
    StartPrinting(report, "", 1, true, parAll);
    const QString pdf = cups_queue::WaitForPdf(stem);
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF from the queue";
    QTemporaryDir kept;
    kept.setAutoRemove(qEnvironmentVariableIsEmpty("TALWICK_KEEP_PDF"));
    const QString moved = kept.path() + QStringLiteral("/symbols.pdf");
    ASSERT_TRUE(QFile::rename(pdf, moved));

    const QString text = ToolOutput(QStringLiteral("pdftotext"), {moved, QStringLiteral("-")});
    // The characters of the basic plane come back in order, with nothing between them.
    EXPECT_TRUE(text.contains(QStringLiteral("\u2714\u25FB"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("α≥≠∞"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Plain"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QString::fromUtf8("ю"))) << text.toStdString();

    // Qt's PDF writer maps back to text only glyphs of characters in the basic plane, so the two
    // ballot boxes (U+1F5F9, U+1F5F7) are drawn without text. They are drawn: the first line's word
    // starts two boxes to the right of where the lines start, and that space has their ink.
    const QString words = ToolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), moved, QStringLiteral("-")});
    const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<QRectF> boxes; // before each line's word: from the text start to the word, in points
    for (auto match = word.globalMatch(words); match.hasNext();) {
        const auto found = match.next();
        const double start = 33; // the text objects' text starts 33.6 pt from the sheet's edge
        boxes.emplace_back(QPointF(start, found.captured(2).toDouble()),
                           QPointF(found.captured(1).toDouble(), found.captured(3).toDouble()));
    }
    ASSERT_EQ(boxes.size(), 3u) << words.toStdString();
    const QString raster = kept.path() + QStringLiteral("/page");
    ToolOutput(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-singlefile"),
                                         QStringLiteral("-png"), moved, raster});
    const QImage sheet(raster + QStringLiteral(".png"));
    ASSERT_FALSE(sheet.isNull());
    auto inkIn = [&](const QRectF& box) {
        int ink = 0;
        const QRect pixels = box.toAlignedRect() & sheet.rect();
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            for (int x = pixels.left(); x <= pixels.right(); ++x)
                ink += qGray(sheet.pixel(x, y)) < 128;
        return ink;
    };
    EXPECT_GT(boxes[0].width(), 25) << "two boxes wide";
    EXPECT_GT(inkIn(boxes[0]), 40) << "the boxes' outlines and marks";
    EXPECT_LT(boxes[1].width(), 1) << "the Symbol line's word starts with the line";
}
