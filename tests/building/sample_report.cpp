// The sample template shipped in resources/samples, built as the README says: frpbuild over the
// sample database gives pages whose city and grand totals are sqlite3's GROUP BY of the orders, whose
// footers count the pages there are, and which are the pages of the prepared sample shipped beside it.
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

const QString kSamples = QStringLiteral(TALWICK_TEST_DATA "/../../resources/samples");

// The README's sample command, writing to output.
QStringList BuildArguments(const QString& output)
{
    return {kSamples + QStringLiteral("/sales.frf"), output, QStringLiteral("--sqlite"),
            kSamples + QStringLiteral("/sales.db"), QStringLiteral("--query"),
            QStringLiteral("SalesQuery=SELECT * FROM orders ORDER BY city, id"), QStringLiteral("--dataset"),
            QStringLiteral("Sales=SalesQuery")};
}

// A tool's standard output; a failed run fails the test.
QString ToolOutput(const char* tool, const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(TALWICK_BIN_DIR "/") + QLatin1String(tool), arguments);
    const bool finished = process.waitForFinished(120000);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << tool << ": " << err.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// "city count sum" of each city by name, then "count sum" of all orders, as sqlite3 counts them.
std::vector<std::string> DatabaseTotals()
{
    sqlite3* database = nullptr;
    const QByteArray file = (kSamples + QStringLiteral("/sales.db")).toUtf8();
    EXPECT_EQ(sqlite3_open_v2(file.constData(), &database, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::vector<std::string> totals;
    for (const char* sql : {"SELECT city || ' ' || COUNT(*) || ' ' || SUM(amount) FROM orders GROUP BY city ORDER BY city",
                            "SELECT COUNT(*) || ' ' || SUM(amount) FROM orders"}) {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(database, sql, -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(database);
        while (sqlite3_step(statement) == SQLITE_ROW)
            totals.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close(database);
    return totals;
}

// The texts the totals of dump say, in the same form.
std::vector<std::string> DumpedTotals(const QString& dump)
{
    std::vector<std::string> totals;
    const QRegularExpression total(QStringLiteral("text=(?:Итого по городу (.+)|Всего): заказов (\\d+), на сумму (\\d+)$"),
                                   QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch& match : total.globalMatch(dump)) {
        QString text = match.captured(2) + QLatin1Char(' ') + match.captured(3);
        if (match.hasCaptured(1) && !match.captured(1).isEmpty())
            text.prepend(match.captured(1) + QLatin1Char(' '));
        totals.push_back(text.toStdString());
    }
    return totals;
}

} // namespace

TEST(SampleReport, BuildsIntoPagesWhoseTotalsAreTheDatabaseGroups)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString built = folder.filePath(QStringLiteral("sales.frp"));
    ToolOutput("frpbuild", BuildArguments(built));
    const QString dump = ToolOutput("frpdump", {built});

    const std::vector<std::string> expected = DatabaseTotals();
    ASSERT_EQ(expected.size(), 6u) << "five cities and the grand total";
    EXPECT_EQ(DumpedTotals(dump), expected);

    const qsizetype pages = dump.count(QRegularExpression(QStringLiteral("^page \\d+ "), QRegularExpression::MultilineOption));
    ASSERT_GE(pages, 2);
    for (qsizetype page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        EXPECT_TRUE(dump.contains(QStringLiteral("text=Страница %1 из %2\n").arg(page).arg(pages)));
    }
    EXPECT_EQ(dump.count(QStringLiteral("TfrBarCodeView")), std::stoi(expected.back())) << "a barcode on each order's row";

    EXPECT_EQ(ToolOutput("frpdump", {kSamples + QStringLiteral("/sales.frp")}).toStdString(), dump.toStdString())
        << "the shipped prepared sample is what the template builds";
}

// The prepared invoice's footers count its three pages, the landscape one among them.
TEST(SampleReport, TheInvoiceFootersCountItsPages)
{
    const QString dump = ToolOutput("frpdump", {kSamples + QStringLiteral("/invoice.frp")});
    const QRegularExpression footer(QStringLiteral("text=(Страница \\d+ из \\d+)$"), QRegularExpression::MultilineOption);
    QStringList footers;
    for (const QRegularExpressionMatch& match : footer.globalMatch(dump))
        footers.append(match.captured(1));
    EXPECT_EQ(footers, (QStringList{QStringLiteral("Страница 1 из 3"), QStringLiteral("Страница 2 из 3"),
                                    QStringLiteral("Страница 3 из 3")}));
}
