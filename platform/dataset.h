#pragma once
// Data access: a dataset is a cursor over the rows of a result, each row a set of named, typed fields.
// It is walked with First, Next and Prior, asked Eof and Bof, marked with bookmarks and read field by
// field as variants. TSqliteQuery (platform/dataset_sqlite.h) runs a SELECT on a SQLite database file;
// TMemoryTable (platform/dataset_memory.h) holds rows that the program hands over. A TDataSource points
// at a dataset. Datasets and data sources are QObjects, found by their objectName
// (platform/dataset_components.h).
//
// Names and texts are in the program code page. A failure raises EDSError naming the dataset, the
// database or the field.
#include "platform/format.h"
#include "platform/string_list.h"
#include "platform/talwick_error.h"
#include "platform/variant.h"

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Graphic;
class Stream;
class TDataSet;

// The data-access error: a database that cannot be opened, a query that fails, a field that is not
// there, a dataset that is not open, a bookmark of another dataset.
class EDSError : public TalwickError {
public:
    using TalwickError::TalwickError;
};

// The platform's field type codes; stored reports and helpers compare the numbers.
enum TFieldType : std::uint8_t {
    ftUnknown = 0,
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftWord = 4,
    ftBoolean = 5,
    ftFloat = 6,
    ftCurrency = 7,
    ftBCD = 8,
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftBytes = 12,
    ftVarBytes = 13,
    ftAutoInc = 14,
    ftBlob = 15,
    ftMemo = 16,
    ftGraphic = 17,
    ftFmtMemo = 18,
    ftParadoxOle = 19,
    ftDBaseOle = 20,
    ftTypedBinary = 21,
    ftCursor = 22,
    ftFixedChar = 23,
    ftWideString = 24,
    ftLargeint = 25,
};

// The seven blob types, codes 15 to 21: their fields are TBlobFields.
bool IsBlobType(TFieldType type);

// One column of a result.
struct TFieldDef {
    std::string Name;
    TFieldType DataType = ftUnknown;
    bool operator==(const TFieldDef&) const = default;
};

// One column of a dataset, reading the dataset's current row. A field lives until its dataset is
// destroyed or reopened with other columns.
class TField {
public:
    TField(TDataSet& dataSet, int index, TFieldDef definition);
    virtual ~TField() = default;
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    TDataSet& DataSet() const { return *dataSet_; }
    const std::string& FieldName() const { return definition_.Name; }
    TFieldType DataType() const { return definition_.DataType; }
    // 0-based position among the dataset's fields.
    int Index() const { return index_; }

    // The current row's value; Null when it holds none or the dataset has no current row. Raises
    // EDSError when the dataset is not open.
    Variant Value() const;
    bool IsNull() const;
    // The value as text ("" for Null), numbers and dates by the dataset's Settings.
    std::string AsString() const;
    // The text to show: what OnGetText makes of it when assigned, AsString otherwise.
    std::string DisplayText() const;

    // (Sender, var Text, DisplayText): the program's own text for the value; Text arrives as AsString.
    std::function<void(const TField& sender, std::string& text, bool displayText)> OnGetText;

private:
    TDataSet* dataSet_;
    int index_;
    TFieldDef definition_;
};

// A field of one of the blob types: its value is the content's bytes as a text.
class TBlobField final : public TField {
public:
    using TField::TField;

    // The content's bytes; empty for Null.
    std::vector<std::uint8_t> Content() const;
    // Writes the content at the stream's position.
    void SaveToStream(Stream& stream) const;
    // The content as text lines (program code page).
    void AssignTo(StringList& lines) const;
    // The content as a graphic of the kind its signature shows; an empty content gives no graphic.
    // Raises GraphicError for bytes that hold no graphic.
    void AssignTo(Graphic& graphic) const;
};

// A position in a dataset, to return to while the dataset stays open. Taking one keeps its row
// reachable until it is freed (FreeBookmark); a default-constructed bookmark marks nothing.
struct TBookmark {
    const TDataSet* Owner = nullptr;
    std::uint64_t Opening = 0; // which opening of the dataset it belongs to
    std::int64_t Row = -1;
    bool IsSet() const { return Owner != nullptr; }
};

class TDataSet : public QObject {
    Q_OBJECT
public:
    explicit TDataSet(QObject* owner = nullptr);
    ~TDataSet() override;

    // The objectName in the program code page.
    std::string Name() const;

    // Opens the cursor on the first row. A failure raises EDSError and leaves the dataset closed.
    void Open();
    // Closes the cursor; its fields stay. Outstanding bookmarks become invalid.
    void Close();
    bool Active() const { return active_; }

    // Moves. Next at the last row sets Eof and stays there; Prior at the first sets Bof. Each raises
    // EDSError when the dataset is not open.
    void First();
    void Next();
    void Prior();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    // True when the open result has no rows.
    bool IsEmpty() const { return active_ && currentRow_ < 0; }
    // 0-based number of the current row; -1 when there is none.
    std::int64_t RecNo() const { return currentRow_; }

    // A bookmark of the current row; an unset one when the result is empty.
    TBookmark GetBookmark();
    // Makes the bookmarked row current; raises EDSError for a bookmark of another dataset or opening.
    // An unset bookmark changes nothing.
    void GotoBookmark(const TBookmark& bookmark);
    // Lets the bookmarked row go and unsets the bookmark.
    void FreeBookmark(TBookmark& bookmark);
    // Negative, zero or positive as a's row comes before, at or after b's; two unset bookmarks are
    // equal, an unset one comes before any other.
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) const;

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    // The fields, in column order; filled by the first opening.
    TField& Fields(int index) const { return *fields_.at(static_cast<std::size_t>(index)); }
    // The field of that name, letter case ignored; nullptr when there is none.
    TField* FindField(std::string_view name) const;
    // The same, raising EDSError naming the field and the dataset when there is none.
    TField& FieldByName(std::string_view name) const;
    // The columns as the last opening described them.
    const std::vector<TFieldDef>& FieldDefs() const { return fieldDefs_; }
    // Describes the columns of a closed dataset by opening and closing it.
    void UpdateFieldDefs();

    // Numbers and dates become texts by these settings.
    FormatSettings Settings = DefaultFormatSettings();

protected:
    // What each kind of dataset does: open its cursor and describe the columns (on failure it raises
    // EDSError and leaves nothing open), close it, make a row current, and read the current row.
    virtual std::vector<TFieldDef> OpenCursor() = 0;
    virtual void CloseCursor() noexcept = 0;
    // Makes the 0-based row current and returns true, or returns false when the result ends before
    // it, leaving the current row as it was.
    virtual bool SeekRow(std::int64_t row) = 0;
    // The value of the current row's column (Null when the row holds none).
    virtual Variant CellValue(int column) const = 0;
    virtual bool CellIsNull(int column) const = 0;
    // Bookmarks hold their rows: while a row is held the cursor can return to it.
    virtual void HoldRow(std::int64_t row) {}
    virtual void ReleaseRow(std::int64_t row) {}

    // For messages: the dataset's name in quotes.
    std::string QuotedName() const;

private:
    friend class TField;
    [[noreturn]] void ThrowInactive(const std::string& operation) const;
    void CheckActive(const char* operation) const;
    void CheckBookmark(const TBookmark& bookmark) const;
    void SetFields(std::vector<TFieldDef> definitions);
    // The current row after a move to row, or none when there was none to move to.
    void Arrive(std::int64_t row);
    [[noreturn]] void ThrowResultChanged(std::int64_t row);

    bool active_ = false;
    bool bof_ = true;
    bool eof_ = true;
    std::int64_t currentRow_ = -1;
    std::uint64_t opening_ = 0;
    std::vector<TFieldDef> fieldDefs_;
    std::vector<std::unique_ptr<TField>> fields_;
};

// Points at the dataset that a data-aware component uses; forgets it when the dataset is freed.
class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject* owner = nullptr) : QObject(owner) {}

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet) { dataSet_ = dataSet; }

private:
    QPointer<TDataSet> dataSet_;
};
