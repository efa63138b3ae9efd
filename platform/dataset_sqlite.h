#pragma once
// A dataset over the result of one SELECT on a SQLite database file.
//
// Rows are read forward as the walk asks for them, and only the current row is kept, together with,
// while bookmarks are held, every row from the oldest bookmarked one on. So a walk that never goes
// back uses the same memory for any number of rows. A move back to a row that is no longer kept (Prior,
// or First after the first row was let go) runs the query again; after a move back to any row but the
// first, every row read is kept, so that further moves back are served from memory.
//
// Column types: a declared DATE or DATETIME column gives dates (ISO-8601 texts such as
// "2024-03-01 12:30:00", or Julian day numbers as SQLite's date functions read them); otherwise the
// declared type's affinity gives INTEGER -> ftInteger, TEXT -> ftString, BLOB -> ftBlob (a TBlobField),
// REAL and NUMERIC -> ftFloat. A column without a declared type (an expression) takes the type of its
// value in the first row (ftString when there is none). Texts are UTF-8 in SQLite and program code
// page in the fields.
#include "platform/dataset.h"

#include <deque>
#include <optional>
#include <set>

struct sqlite3;
struct sqlite3_stmt;

class TSqliteQuery final : public TDataSet {
    Q_OBJECT
public:
    explicit TSqliteQuery(QObject* owner = nullptr);
    ~TSqliteQuery() override;

    // The database file (a UTF-8 path, opened read-only and never created) and the one statement to
    // run on it (UTF-8). Both are the program's own configuration; no text from a template or a report
    // value is ever put into them. A change takes effect at the next opening. Only a statement that
    // reads runs: one that would write (VACUUM INTO a new file too) or attach a database raises
    // EDSError at the opening.
    std::string DatabaseName;
    std::string SQL;

    // How long a query waits for a database that another connection has locked before it fails.
    static constexpr int kBusyTimeoutMilliseconds = 3000;

    // How many rows are held in memory now.
    std::size_t KeptRowCount() const { return kept_.size(); }

protected:
    std::vector<TFieldDef> OpenCursor() override;
    void CloseCursor() noexcept override;
    bool SeekRow(std::int64_t row) override;
    Variant CellValue(int column) const override;
    bool CellIsNull(int column) const override;
    void HoldRow(std::int64_t row) override;
    void ReleaseRow(std::int64_t row) override;

private:
    // One value as SQLite gave it; the variant is made when it is first read.
    struct Cell {
        int storage = 0;
        std::int64_t integer = 0;
        double real = 0;
        std::string bytes; // a text in UTF-8, or a blob
        mutable std::optional<Variant> value;
    };
    using Row = std::vector<Cell>;
    class TextConverter;

    std::string Utf8ToProgramText(std::string_view utf8) const;
    std::string DatabaseText() const;
    [[noreturn]] void ThrowQueryError(const char* what) const;
    [[noreturn]] void ThrowWritingQuery() const;
    void PrepareStatement();
    // Moves the statement to its next row; false when the result has ended.
    bool Step();
    void CopyStatementRow(Row& row) const;
    // Reads the statement's next row into the kept rows; false when the result has ended.
    bool ReadNextRow();
    // Runs the query again from its first row; no row is current then.
    void Restart();
    // The first row that must stay: the current one, the oldest held one, and `also`.
    std::int64_t FirstRowToKeep(std::int64_t also) const;
    void LetGoBefore(std::int64_t row);
    std::int64_t RowsRead() const { return firstKept_ + static_cast<std::int64_t>(kept_.size()); }
    const Cell* CurrentCell(int column) const;
    Variant MakeValue(const Cell& cell, int column) const;

    std::unique_ptr<TextConverter> text_;
    sqlite3* database_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    int columnCount_ = 0;
    // Per column: whether its values are dates.
    std::vector<char> dateColumns_;
    // Rows firstKept_ .. RowsRead() - 1; the statement's next row is RowsRead().
    std::deque<Row> kept_;
    std::vector<Row> spareRows_;
    std::int64_t firstKept_ = 0;
    bool exhausted_ = false;
    bool keepAll_ = false;
    std::int64_t current_ = -1;
    const Row* currentRow_ = nullptr;
    std::multiset<std::int64_t> heldRows_;
    // Set when the query tried to attach or detach a database.
    bool refusedAttaching_ = false;
};
