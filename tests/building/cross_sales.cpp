// A cross-tab built the whole way over a SQLite table: months across, customers down, the sum of
// each customer's sales in a month in the cells, every cell as SQLite's own GROUP BY gives it.
#include "tests/building/forming_fixture.h"

#include <sqlite3.h>

#include <map>
#include <utility>

namespace {

// customer, month -> sum of amount, from SQLite's GROUP BY.
using Sums = std::map<std::pair<std::string, std::string>, std::string>;

class CrossSales : public FormingReport {
protected:
    CrossSales()
    {
        // Sales of four customers over six months, 2 or 3 in a month; Borey bought nothing in month 4
        // and Vega nothing in months 2 and 6.
        database.Run(
            "CREATE TABLE sales(customer TEXT, month INTEGER, amount INTEGER);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60), "
            "s(i, c, m) AS (SELECT i, i % 4, (i / 4 * 5 + i % 4) % 6 + 1 FROM n) "
            "INSERT INTO sales SELECT CASE c WHEN 0 THEN 'Acme' WHEN 1 THEN 'Borey' WHEN 2 THEN 'Vega' "
            "ELSE 'Zenit' END, m, (i * 37) % 100 + 5 FROM s WHERE NOT (c = 1 AND m = 4) AND NOT (c = 2 AND m IN (2, 6));");
    }

    Sums GroupBy(const std::string& sql)
    {
        Sums sums;
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(database.Path().c_str(), &db), SQLITE_OK);
        sqlite3_exec(
            db, sql.c_str(),
            [](void* to, int, char** values, char**) {
                (*static_cast<Sums*>(to))[{values[0], values[1]}] = values[2];
                return 0;
            },
            &sums, nullptr);
        sqlite3_close(db);
        return sums;
    }
    static TfrMemoView& Cell(TfrPage& page, std::int32_t left, std::int32_t top, const std::string& text)
    {
        TfrMemoView& cell = AddText(page, left, top, text);
        cell.Width = 60;
        return cell;
    }
};

constexpr const char* kMonthSum = "[SUM(IF([MonthsQuery.month] = [SalesQuery.month], [SalesQuery.amount], 0))]";

} // namespace

TEST_F(CrossSales, EachCellIsTheSumOfItsCustomersSalesInItsMonth)
{
    AddDataset("Sales", "SELECT customer, month, amount FROM sales ORDER BY customer, month");
    AddDataset("Months", "SELECT DISTINCT month FROM sales ORDER BY month");
    TfrPage& page = AddPage();
    TfrBandView& names = AddBand(page, bkCrossHeader, "CrossHeader1", 0, 1000);
    names.SetBounds(20, 0, 100, 1000);
    TfrBandView& months = AddBand(page, bkCrossData, "CrossData1", 0, 1000, 0, "Months");
    months.SetBounds(120, 0, 60, 1000);
    // Month numbers across the top.
    AddBand(page, bkMasterHeader, "MasterHeader1", 20, 20);
    AddText(page, 20, 20, "Customer");
    Cell(page, 120, 20, "[MonthsQuery.month]");
    // One group per customer; the records themselves write nothing but add to their columns.
    AddBand(page, bkGroupHeader, "GroupHeader1", 50, 0, 0, "[SalesQuery.customer]");
    AddBand(page, bkMasterData, "MasterData1", 60, 0, 0, "Sales");
    Cell(page, 120, 60, "").Visible = 0;
    AddBand(page, bkGroupFooter, "GroupFooter1", 70, 20);
    AddText(page, 20, 70, "[SalesQuery.customer]");
    Cell(page, 120, 70, kMonthSum);
    AddBand(page, bkMasterFooter, "MasterFooter1", 100, 20);
    AddText(page, 20, 100, "Total");
    Cell(page, 120, 100, kMonthSum);

    ASSERT_TRUE(report->BuildFromTemplate());
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(PageCount(), 1);

    const Sums cells = GroupBy("SELECT customer, month, SUM(amount) FROM sales GROUP BY customer, month");
    const Sums totals = GroupBy("SELECT 'Total', month, SUM(amount) FROM sales GROUP BY month");
    std::map<std::int32_t, std::map<std::int32_t, std::string>> grid; // y -> x -> text
    for (const WrittenText& text : Written(0))
        grid[text.Y][text.X] = text.Text;
    const std::vector<std::string> rowNames = {"Customer", "Acme", "Borey", "Vega", "Zenit", "Total"};
    ASSERT_EQ(grid.size(), rowNames.size());
    std::int32_t y = 0;
    for (const std::string& name : rowNames) {
        SCOPED_TRACE(name);
        const std::map<std::int32_t, std::string>& row = grid[y];
        ASSERT_EQ(row.size(), 7u);
        EXPECT_EQ(row.at(20), name);
        for (int month = 1; month <= 6; ++month) {
            const std::string text = row.at(120 + 60 * (month - 1));
            const std::pair<std::string, std::string> key{name, std::to_string(month)};
            if (name == "Customer")
                EXPECT_EQ(text, std::to_string(month));
            else if (name == "Total")
                EXPECT_EQ(text, totals.at(key));
            else
                EXPECT_EQ(text, cells.contains(key) ? cells.at(key) : "0") << "month " << month;
        }
        y += 20;
    }
    EXPECT_EQ(cells.size(), 21u) << "three months of a customer without sales show 0";
}
