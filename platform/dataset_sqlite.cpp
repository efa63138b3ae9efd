#include "platform/dataset_sqlite.h"

#include "platform/codepage.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <unordered_map>

namespace {

// Day 0 of the date-time values (1899-12-30 at midnight) as a Julian day number.
constexpr double kJulianDayOfDayZero = 2415018.5;

// The code point of the UTF-8 sequence at pos, moving pos past it; nullopt for bytes that are no
// well-formed sequence (pos then moves one byte).
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    const std::size_t length = lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
    if (length == 1 || pos + length > text.size()) {
        ++pos;
        return std::nullopt;
    }
    char32_t codePoint = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) {
            ++pos;
            return std::nullopt;
        }
        codePoint = (codePoint << 6) | (byte(pos + i) & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kSmallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        ++pos;
        return std::nullopt;
    }
    pos += length;
    return codePoint;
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

// UTF-8 texts of the database as program code page bytes. Each character is encoded through the code
// page once and remembered, as a result holds the same few characters over and over.
class TSqliteQuery::TextConverter {
public:
    // The text in a buffer kept between calls, so that a short result is made without an allocation
    // of its own.
    std::string Convert(std::string_view utf8)
    {
        // Every character takes at least one byte of UTF-8 and gives one byte.
        buffer_.resize(utf8.size());
        char* out = buffer_.data();
        // Locals, so that the writes through out make nothing reload.
        const char* in = utf8.data();
        const std::size_t size = utf8.size();
        const std::int16_t* letters = letters_.data();
        for (std::size_t pos = 0; pos < size;) {
            const auto lead = static_cast<unsigned char>(in[pos]);
            if (lead < 0x80) { // ASCII is the same byte in the program code page
                *out++ = static_cast<char>(lead);
                ++pos;
                continue;
            }
            // Two-byte sequences hold the letters.
            if (lead >= 0xC2 && lead < 0xE0 && pos + 1 < size) {
                const auto next = static_cast<unsigned char>(in[pos + 1]);
                if ((next & 0xC0) == 0x80) {
                    const char32_t codePoint = (lead & 0x1F) << 6 | (next & 0x3F);
                    const std::int16_t known = letters[codePoint];
                    *out++ = known != kUnknown ? static_cast<char>(known) : Encode(codePoint);
                    pos += 2;
                    continue;
                }
            }
            const std::optional<char32_t> codePoint = NextCodePoint(utf8, pos);
            *out++ = codePoint ? Encode(*codePoint) : '?';
        }
        return std::string(buffer_.data(), static_cast<std::size_t>(out - buffer_.data()));
    }

private:
    // Where the code page's characters lie: letters below U+0800, punctuation and signs (dashes,
    // quotes, the numero sign, the euro) from U+2000 on.
    static constexpr char32_t kLettersEnd = 0x800;
    static constexpr char32_t kSignsBegin = 0x2000;
    static constexpr char32_t kSignsEnd = 0x2200;
    static constexpr std::int16_t kUnknown = -1;

    char Encode(char32_t codePoint)
    {
        std::int16_t* known = codePoint < kLettersEnd ? &letters_[codePoint]
                              : codePoint >= kSignsBegin && codePoint < kSignsEnd ? &signs_[codePoint - kSignsBegin]
                                                                                  : nullptr;
        if (known == nullptr) {
            if (const auto found = others_.find(codePoint); found != others_.end())
                return found->second;
            return others_.emplace(codePoint, EncodeOnce(codePoint)).first->second;
        }
        if (*known == kUnknown)
            *known = static_cast<unsigned char>(EncodeOnce(codePoint));
        return static_cast<char>(*known);
    }

    static char EncodeOnce(char32_t codePoint)
    {
        const std::string bytes = ToProgramText(QString::fromUcs4(&codePoint, 1));
        return bytes.size() == 1 ? bytes[0] : '?';
    }

    std::vector<std::int16_t> letters_ = std::vector<std::int16_t>(kLettersEnd, kUnknown);
    std::vector<std::int16_t> signs_ = std::vector<std::int16_t>(kSignsEnd - kSignsBegin, kUnknown);
    std::unordered_map<char32_t, char> others_;
    std::string buffer_;
};

TSqliteQuery::TSqliteQuery(QObject* owner) : TDataSet(owner), text_(std::make_unique<TextConverter>()) {}

TSqliteQuery::~TSqliteQuery()
{
    Close();
}

std::string TSqliteQuery::Utf8ToProgramText(std::string_view utf8) const
{
    return text_->Convert(utf8);
}

std::string TSqliteQuery::DatabaseText() const
{
    std::string text(1, '"');
    text += Utf8ToProgramText(DatabaseName);
    text += '"';
    return text;
}

void TSqliteQuery::ThrowQueryError(const char* what) const
{
    if (database_ && (sqlite3_errcode(database_) & 0xFF) == SQLITE_BUSY)
        throw EDSError(std::string(what) + " of dataset " + QuotedName() + " on the database " + DatabaseText() +
                       " failed: another program kept the database locked for " +
                       std::to_string(kBusyTimeoutMilliseconds / 1000) + " seconds");
    const std::string reason = database_ ? Utf8ToProgramText(sqlite3_errmsg(database_)) : std::string();
    throw EDSError(std::string(what) + " of dataset " + QuotedName() + " on the database " + DatabaseText() +
                   " failed: " + reason);
}

void TSqliteQuery::ThrowWritingQuery() const
{
    throw EDSError("The query of dataset " + QuotedName() + " on the database " + DatabaseText() +
                   " must only read: statements that change a database or attach one are not run");
}

namespace {

// Refuses ATTACH and DETACH, which SQLite counts as reading statements.
int RefuseAttaching(void* refused, int action, const char*, const char*, const char*, const char*)
{
    if (action != SQLITE_ATTACH && action != SQLITE_DETACH)
        return SQLITE_OK;
    *static_cast<bool*>(refused) = true;
    return SQLITE_DENY;
}

} // namespace

void TSqliteQuery::PrepareStatement()
{
    const char* tail = nullptr;
    // The connection is this dataset's, so the flag the authorizer sets outlives every use of it.
    refusedAttaching_ = false;
    sqlite3_set_authorizer(database_, RefuseAttaching, &refusedAttaching_);
    const int prepared = sqlite3_prepare_v2(database_, SQL.data(), static_cast<int>(SQL.size()), &statement_, &tail);
    if (refusedAttaching_)
        ThrowWritingQuery();
    if (prepared != SQLITE_OK)
        ThrowQueryError("The query");
    if (statement_ == nullptr)
        throw EDSError("Dataset " + QuotedName() + " has no query");
    if (!sqlite3_stmt_readonly(statement_))
        ThrowWritingQuery();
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
    // The connection serves this dataset on one thread, so it needs no locking of its own.
    const int opened =
        sqlite3_open_v2(DatabaseName.c_str(), &database_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK)
        throw EDSError("Cannot open the database " + DatabaseText() + " of dataset " + QuotedName() + ": " +
                       (database_ ? sqlite3_errmsg(database_) : sqlite3_errstr(opened)));
    sqlite3_busy_timeout(database_, kBusyTimeoutMilliseconds);
    PrepareStatement();
    columnCount_ = sqlite3_column_count(statement_);
    ReadNextRow();

    const int columns = columnCount_;
    std::vector<TFieldDef> definitions;
    dateColumns_.clear();
    for (int column = 0; column < columns; ++column) {
        TFieldType type = DeclaredFieldType(sqlite3_column_decltype(statement_, column));
        if (type == ftUnknown)
            type = StorageFieldType(kept_.empty() ? SQLITE_NULL : kept_.front()[column].storage);
        dateColumns_.push_back(type == ftDate || type == ftDateTime);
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
    currentRow_ = nullptr;
}

bool TSqliteQuery::Step()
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
    return true;
}

bool TSqliteQuery::ReadNextRow()
{
    if (!Step())
        return false;
    Row row;
    if (!spareRows_.empty()) {
        row = std::move(spareRows_.back());
        spareRows_.pop_back();
    }
    CopyStatementRow(row);
    kept_.push_back(std::move(row));
    return true;
}

void TSqliteQuery::CopyStatementRow(Row& row) const
{
    const int columns = columnCount_;
    row.resize(static_cast<std::size_t>(columns));
    for (int column = 0; column < columns; ++column) {
        Cell& cell = row[static_cast<std::size_t>(column)];
        // The column's value as SQLite holds it. Such a value may be read only while no other thread
        // uses the connection, which is so: the connection is this dataset's alone.
        sqlite3_value* value = sqlite3_column_value(statement_, column);
        cell.storage = sqlite3_value_type(value);
        cell.value.reset();
        cell.bytes.clear();
        if (cell.storage == SQLITE_INTEGER) {
            cell.integer = sqlite3_value_int64(value);
        } else if (cell.storage == SQLITE_FLOAT) {
            cell.real = sqlite3_value_double(value);
        } else if (cell.storage == SQLITE_TEXT || cell.storage == SQLITE_BLOB) {
            const void* data = cell.storage == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(value))
                                                           : sqlite3_value_blob(value);
            const int size = sqlite3_value_bytes(value);
            if (data)
                cell.bytes.assign(static_cast<const char*>(data), static_cast<std::size_t>(size));
        }
    }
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
    currentRow_ = nullptr;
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
    // The walk forward with nothing to return to: the next row takes the place of the current one.
    if (row == current_ + 1 && row == RowsRead() && kept_.size() == 1 && heldRows_.empty() && !keepAll_) {
        if (!Step())
            return false;
        CopyStatementRow(kept_.front());
        firstKept_ = current_ = row;
        return true;
    }
    if (row < firstKept_) {
        // A return to any row but the first means the walk goes back: keep what is read from now on.
        if (row > 0)
            keepAll_ = true;
        Restart();
    }
    while (RowsRead() <= row) {
        if (!ReadNextRow())
            return false;
        // Rows passed on the way to a later one need not stay.
        if (RowsRead() <= row)
            LetGoBefore(FirstRowToKeep(row));
    }
    current_ = row;
    LetGoBefore(FirstRowToKeep(std::numeric_limits<std::int64_t>::max()));
    // Letting rows go from the front leaves the others where they are.
    currentRow_ = &kept_[static_cast<std::size_t>(current_ - firstKept_)];
    return true;
}

const TSqliteQuery::Cell* TSqliteQuery::CurrentCell(int column) const
{
    return currentRow_ ? &(*currentRow_)[static_cast<std::size_t>(column)] : nullptr;
}

Variant TSqliteQuery::MakeValue(const Cell& cell, int column) const
{
    const bool isDate = dateColumns_[static_cast<std::size_t>(column)];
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
    if (cell == nullptr || cell->storage == SQLITE_NULL)
        return Variant::Null();
    // Numbers are made afresh; texts are converted once per row.
    if (cell->storage == SQLITE_INTEGER && !dateColumns_[static_cast<std::size_t>(column)])
        return Variant::FromInt64(cell->integer);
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
