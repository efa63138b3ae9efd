#include "platform/dataset_sqlite.h"

#include "platform/codepage.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <limits>

namespace {

// Day 0 of the date-time values (1899-12-30 at midnight) as a Julian day number.
constexpr double kJulianDayOfDayZero = 2415018.5;

std::string Utf8ToProgramText(std::string_view utf8)
{
    // Plain ASCII is the same bytes in the program code page.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(utf8);
    return ToProgramText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

std::string UpperAscii(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// The type a declared column type gives, by SQLite's affinity rules; ftUnknown when nothing is declared.
TFieldType DeclaredFieldType(const char* declared)
{
    if (declared == nullptr || *declared == '\0')
        return ftUnknown;
    const std::string type = UpperAscii(declared);
    const std::string firstWord = type.substr(0, type.find_first_of(" ("));
    if (firstWord == "DATE")
        return ftDate;
    if (firstWord == "DATETIME")
        return ftDateTime;
    const auto has = [&](const char* part) { return type.find(part) != std::string::npos; };
    if (has("INT"))
        return ftInteger;
    if (has("CHAR") || has("CLOB") || has("TEXT"))
        return ftString;
    if (has("BLOB"))
        return ftBlob;
    return ftFloat;
}

TFieldType StorageFieldType(int storage)
{
    switch (storage) {
    case SQLITE_INTEGER:
        return ftInteger;
    case SQLITE_FLOAT:
        return ftFloat;
    case SQLITE_BLOB:
        return ftBlob;
    default:
        return ftString;
    }
}

// Reads `count` digits at pos into value.
bool ReadDigits(std::string_view text, std::size_t& pos, std::size_t count, int& value)
{
    if (pos + count > text.size())
        return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    return true;
}

bool ReadSeparator(std::string_view text, std::size_t& pos, char separator)
{
    if (pos >= text.size() || text[pos] != separator)
        return false;
    ++pos;
    return true;
}

// "YYYY-MM-DD", optionally followed by " HH:MM", "T" for the blank, ":SS", ".fraction" and "Z".
bool ParseIsoDateTime(std::string_view text, double& dateTime)
{
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    if (!ReadDigits(text, pos, 4, year) || !ReadSeparator(text, pos, '-') || !ReadDigits(text, pos, 2, month) ||
        !ReadSeparator(text, pos, '-') || !ReadDigits(text, pos, 2, day))
        return false;
    if (pos < text.size() && (text[pos] == ' ' || text[pos] == 'T')) {
        ++pos;
        if (!ReadDigits(text, pos, 2, hour) || !ReadSeparator(text, pos, ':') || !ReadDigits(text, pos, 2, minute))
            return false;
        if (ReadSeparator(text, pos, ':') && !ReadDigits(text, pos, 2, second))
            return false;
        if (ReadSeparator(text, pos, '.')) {
            int digit = 0;
            for (int scale = 100; ReadDigits(text, pos, 1, digit); scale /= 10)
                millisecond += digit * scale;
        }
    }
    if (pos < text.size() && text[pos] == 'Z')
        ++pos;
    double date = 0, time = 0;
    if (pos != text.size() || !TryEncodeDate(year, month, day, date) ||
        !TryEncodeTime(hour, minute, second, millisecond, time))
        return false;
    dateTime = date + time;
    return true;
}

} // namespace

TSqliteQuery::~TSqliteQuery()
{
    Close();
}

std::string TSqliteQuery::DatabaseText() const
{
    return "\"" + Utf8ToProgramText(DatabaseName) + "\"";
}

void TSqliteQuery::ThrowQueryError(const char* what) const
{
    const std::string reason = database_ ? Utf8ToProgramText(sqlite3_errmsg(database_)) : std::string();
    throw EDSError(std::string(what) + " of dataset " + QuotedName() + " on the database " + DatabaseText() +
                   " failed: " + reason);
}

void TSqliteQuery::PrepareStatement()
{
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(database_, SQL.data(), static_cast<int>(SQL.size()), &statement_, &tail) != SQLITE_OK)
        ThrowQueryError("The query");
    if (statement_ == nullptr)
        throw EDSError("Dataset " + QuotedName() + " has no query");
    // The rest may hold blanks and comments, which prepare to no statement, but nothing to run.
    sqlite3_stmt* next = nullptr;
    const int rest = static_cast<int>(SQL.data() + SQL.size() - tail);
    const int result = sqlite3_prepare_v2(database_, tail, rest, &next, nullptr);
    sqlite3_finalize(next);
    if (result != SQLITE_OK || next != nullptr)
        throw EDSError("The query of dataset " + QuotedName() + " holds more than one statement");
}

std::vector<TFieldDef> TSqliteQuery::OpenCursor()
{
    if (DatabaseName.empty())
        throw EDSError("Dataset " + QuotedName() + " names no database file");
    // The opening's failures leave the handles in the members, which CloseCursor releases.
    const int opened = sqlite3_open_v2(DatabaseName.c_str(), &database_, SQLITE_OPEN_READONLY, nullptr);
    if (opened != SQLITE_OK)
        throw EDSError("Cannot open the database " + DatabaseText() + " of dataset " + QuotedName() + ": " +
                       (database_ ? sqlite3_errmsg(database_) : sqlite3_errstr(opened)));
    PrepareStatement();
    ReadNextRow();

    const int columns = sqlite3_column_count(statement_);
    std::vector<TFieldDef> definitions;
    columnTypes_.clear();
    for (int column = 0; column < columns; ++column) {
        TFieldType type = DeclaredFieldType(sqlite3_column_decltype(statement_, column));
        if (type == ftUnknown)
            type = StorageFieldType(kept_.empty() ? SQLITE_NULL : kept_.front()[column].storage);
        columnTypes_.push_back(type);
        definitions.push_back({Utf8ToProgramText(sqlite3_column_name(statement_, column)), type});
    }
    return definitions;
}

void TSqliteQuery::CloseCursor() noexcept
{
    sqlite3_finalize(statement_);
    sqlite3_close(database_);
    statement_ = nullptr;
    database_ = nullptr;
    kept_.clear();
    spareRows_.clear();
    heldRows_.clear();
    firstKept_ = 0;
    exhausted_ = false;
    keepAll_ = false;
    current_ = -1;
}

bool TSqliteQuery::ReadNextRow()
{
    if (exhausted_)
        return false;
    const int stepped = sqlite3_step(statement_);
    if (stepped == SQLITE_DONE) {
        exhausted_ = true;
        return false;
    }
    if (stepped != SQLITE_ROW)
        ThrowQueryError("Reading the rows");
    Row row;
    if (!spareRows_.empty()) {
        row = std::move(spareRows_.back());
        spareRows_.pop_back();
    }
    const int columns = sqlite3_column_count(statement_);
    row.resize(static_cast<std::size_t>(columns));
    for (int column = 0; column < columns; ++column) {
        Cell& cell = row[static_cast<std::size_t>(column)];
        cell.storage = sqlite3_column_type(statement_, column);
        cell.value.reset();
        cell.bytes.clear();
        if (cell.storage == SQLITE_INTEGER) {
            cell.integer = sqlite3_column_int64(statement_, column);
        } else if (cell.storage == SQLITE_FLOAT) {
            cell.real = sqlite3_column_double(statement_, column);
        } else if (cell.storage == SQLITE_TEXT || cell.storage == SQLITE_BLOB) {
            const void* data = cell.storage == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(statement_, column))
                                                           : sqlite3_column_blob(statement_, column);
            const int size = sqlite3_column_bytes(statement_, column);
            if (data)
                cell.bytes.assign(static_cast<const char*>(data), static_cast<std::size_t>(size));
        }
    }
    kept_.push_back(std::move(row));
    return true;
}

void TSqliteQuery::Restart()
{
    sqlite3_reset(statement_);
    for (Row& row : kept_)
        spareRows_.push_back(std::move(row));
    kept_.clear();
    firstKept_ = 0;
    exhausted_ = false;
    current_ = -1;
}

std::int64_t TSqliteQuery::FirstRowToKeep(std::int64_t also) const
{
    if (keepAll_)
        return 0;
    std::int64_t first = also;
    if (current_ >= 0)
        first = std::min(first, current_);
    if (!heldRows_.empty())
        first = std::min(first, *heldRows_.begin());
    return first;
}

void TSqliteQuery::LetGoBefore(std::int64_t row)
{
    while (!kept_.empty() && firstKept_ < row) {
        spareRows_.push_back(std::move(kept_.front()));
        kept_.pop_front();
        ++firstKept_;
    }
    // One spare row is all that reading forward needs.
    if (spareRows_.size() > 1)
        spareRows_.resize(1);
}

bool TSqliteQuery::SeekRow(std::int64_t row)
{
    if (row < firstKept_) {
        // A return to any row but the first means the walk goes back: keep what is read from now on.
        if (row > 0)
            keepAll_ = true;
        Restart();
    }
    while (RowsRead() <= row) {
        if (!ReadNextRow())
            return false;
        LetGoBefore(FirstRowToKeep(row));
    }
    current_ = row;
    LetGoBefore(FirstRowToKeep(std::numeric_limits<std::int64_t>::max()));
    return true;
}

const TSqliteQuery::Cell* TSqliteQuery::CurrentCell(int column) const
{
    if (current_ < firstKept_ || current_ >= RowsRead())
        return nullptr;
    return &kept_[static_cast<std::size_t>(current_ - firstKept_)][static_cast<std::size_t>(column)];
}

Variant TSqliteQuery::MakeValue(const Cell& cell, int column) const
{
    const TFieldType type = columnTypes_[static_cast<std::size_t>(column)];
    const bool isDate = type == ftDate || type == ftDateTime;
    switch (cell.storage) {
    case SQLITE_INTEGER:
        return isDate ? Variant::FromDateTime(static_cast<double>(cell.integer) - kJulianDayOfDayZero)
                      : Variant::FromInt64(cell.integer);
    case SQLITE_FLOAT:
        return isDate ? Variant::FromDateTime(cell.real - kJulianDayOfDayZero) : Variant(cell.real);
    case SQLITE_TEXT: {
        if (!isDate)
            return Variant(Utf8ToProgramText(cell.bytes));
        double dateTime = 0;
        if (!ParseIsoDateTime(cell.bytes, dateTime))
            throw EDSError("The field \"" + Fields(column).FieldName() + "\" of dataset " + QuotedName() +
                           " holds \"" + Utf8ToProgramText(cell.bytes) + "\", which is not a date");
        return Variant::FromDateTime(dateTime);
    }
    case SQLITE_BLOB:
        return Variant(cell.bytes);
    default:
        return Variant::Null();
    }
}

Variant TSqliteQuery::CellValue(int column) const
{
    const Cell* cell = CurrentCell(column);
    if (cell == nullptr)
        return Variant::Null();
    if (!cell->value)
        cell->value = MakeValue(*cell, column);
    return *cell->value;
}

bool TSqliteQuery::CellIsNull(int column) const
{
    const Cell* cell = CurrentCell(column);
    return cell == nullptr || cell->storage == SQLITE_NULL;
}

void TSqliteQuery::HoldRow(std::int64_t row)
{
    heldRows_.insert(row);
}

void TSqliteQuery::ReleaseRow(std::int64_t row)
{
    if (const auto found = heldRows_.find(row); found != heldRows_.end())
        heldRows_.erase(found);
    LetGoBefore(FirstRowToKeep(std::numeric_limits<std::int64_t>::max()));
}
