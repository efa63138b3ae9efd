/*
 * Walks a result row by row for any kind of dataset and lets field objects read the current row.
 * The row number and the Bof and Eof flags are kept here, while the derived class finds rows
 * through SeekRow and reads cells through CellValue. Fields hold no data: a read goes back to the
 * dataset, so a field follows the moves. Open has to come before moves and reads, and a counter of
 * openings tells live bookmarks from stale ones.
 */
#include "platform/dataset.h"

#include "platform/codepage.h"
#include "platform/image.h"
#include "platform/stream.h"

#include <algorithm>

bool IsBlobType(TFieldType type)
{
    return type >= ftBlob && type <= ftTypedBinary;
}

TField::TField(TDataSet& dataSet, int index, TFieldDef definition)
    : dataSet_(&dataSet), index_(index), definition_(std::move(definition))
{
}

Variant TField::Value() const
{
    if (!dataSet_->active_)
        dataSet_->ThrowInactive("read the field \"" + FieldName() + "\"");
    return dataSet_->currentRow_ < 0 ? Variant::Null() : dataSet_->CellValue(index_);
}

bool TField::IsNull() const
{
    if (!dataSet_->active_)
        dataSet_->ThrowInactive("read the field \"" + FieldName() + "\"");
    return dataSet_->currentRow_ < 0 || dataSet_->CellIsNull(index_);
}

std::string TField::AsString() const
{
    return Value().ToString(dataSet_->Settings);
}

std::string TField::DisplayText() const
{
    std::string text = AsString();
    if (OnGetText)
        OnGetText(*this, text, true);
    return text;
}

std::vector<std::uint8_t> TBlobField::Content() const
{
    const Variant value = Value();
    const std::string& bytes = value.IsString() ? value.StringValue() : std::string();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void TBlobField::SaveToStream(Stream& stream) const
{
    const std::vector<std::uint8_t> content = Content();
    stream.Write(content.data(), content.size());
}

void TBlobField::AssignTo(StringList& lines) const
{
    lines = SplitStringListText(AsString());
}

void TBlobField::AssignTo(Graphic& graphic) const
{
    const std::vector<std::uint8_t> content = Content();
    graphic = content.empty() ? Graphic() : Graphic::Load(content);
}

TDataSet::TDataSet(QObject* owner) : QObject(owner) {}

// Does not close the cursor: the derived part is already gone here, so a class whose cursor holds
// resources has to call Close in its own destructor.
TDataSet::~TDataSet() = default;

std::string TDataSet::Name() const
{
    return ToProgramText(objectName());
}

std::string TDataSet::QuotedName() const
{
    return "\"" + Name() + "\"";
}

void TDataSet::ThrowInactive(const std::string& operation) const
{
    throw EDSError("Cannot " + operation + ": dataset " + QuotedName() + " is not open");
}

void TDataSet::CheckActive(const char* operation) const
{
    if (!active_)
        ThrowInactive(operation);
}

void TDataSet::Open()
{
    if (active_)
        return;
    try {
        std::vector<TFieldDef> definitions = OpenCursor();
        active_ = true;
        // The first row is sought before the fields are rebuilt, so a failure to read it leaves
        // the old fields and their handlers in place.
        const bool hasRows = SeekRow(0);
        SetFields(std::move(definitions));
        ++opening_;
        Arrive(hasRows ? 0 : -1);
    } catch (...) {
        // OpenCursor itself may have thrown, so CloseCursor has to cope with a cursor that is only
        // partly open.
        active_ = false;
        CloseCursor();
        throw;
    }
}

void TDataSet::Close()
{
    if (!active_)
        return;
    active_ = false;
    currentRow_ = -1;
    bof_ = eof_ = true;
    CloseCursor();
}

// The size test forces a rebuild when an earlier one threw partway and left fewer fields than
// definitions. A rebuild destroys the old fields, so pointers to them dangle and their OnGetText
// handlers are lost.
void TDataSet::SetFields(std::vector<TFieldDef> definitions)
{
    // Fields of an unchanged result stay, with their handlers.
    if (definitions == fieldDefs_ && fields_.size() == definitions.size())
        return;
    fields_.clear();
    fieldDefs_ = std::move(definitions);
    for (std::size_t i = 0; i < fieldDefs_.size(); ++i) {
        const int index = static_cast<int>(i);
        if (IsBlobType(fieldDefs_[i].DataType))
            fields_.push_back(std::make_unique<TBlobField>(*this, index, fieldDefs_[i]));
        else
            fields_.push_back(std::make_unique<TField>(*this, index, fieldDefs_[i]));
    }
}

// Row 0 gives Bof without Eof; -1 gives both, so a loop that runs until Eof skips an empty result.
void TDataSet::Arrive(std::int64_t row)
{
    currentRow_ = row;
    bof_ = true;
    eof_ = row < 0;
}

void TDataSet::First()
{
    CheckActive("move to the first row");
    Arrive(SeekRow(0) ? 0 : -1);
}

void TDataSet::Next()
{
    CheckActive("move to the next row");
    if (eof_)
        return;
    // At the end the last row stays current and only Eof changes. With three rows, the third Next
    // leaves row 2 current, and a Prior after it goes to row 1.
    if (SeekRow(currentRow_ + 1)) {
        ++currentRow_;
        bof_ = false;
    } else {
        eof_ = true;
    }
}

void TDataSet::Prior()
{
    CheckActive("move to the previous row");
    if (bof_)
        return;
    if (currentRow_ <= 0) {
        bof_ = true;
        return;
    }
    if (!SeekRow(currentRow_ - 1))
        ThrowResultChanged(currentRow_ - 1);
    --currentRow_;
    eof_ = false;
}

void TDataSet::ThrowResultChanged(std::int64_t row)
{
    // The row read before is gone: no row is current any more.
    Arrive(-1);
    throw EDSError("Cannot return to row " + std::to_string(row) + " of dataset " + QuotedName() +
                   ": the result changed while it was read");
}

TBookmark TDataSet::GetBookmark()
{
    CheckActive("take a bookmark");
    if (currentRow_ < 0)
        return {};
    // Copies of the bookmark add no hold of their own, so only one of them should go to
    // FreeBookmark.
    HoldRow(currentRow_);
    return {this, opening_, currentRow_};
}

void TDataSet::CheckBookmark(const TBookmark& bookmark) const
{
    if (bookmark.Owner != this)
        throw EDSError("The bookmark does not belong to dataset " + QuotedName());
    if (bookmark.Opening != opening_ || !active_)
        throw EDSError("The bookmark of dataset " + QuotedName() + " was taken before it was closed");
}

void TDataSet::GotoBookmark(const TBookmark& bookmark)
{
    CheckActive("return to a bookmark");
    // An unset bookmark (of an empty result) leads nowhere.
    if (!bookmark.IsSet())
        return;
    CheckBookmark(bookmark);
    if (!SeekRow(bookmark.Row))
        ThrowResultChanged(bookmark.Row);
    currentRow_ = bookmark.Row;
    // Both flags are cleared even for row 0; a Prior from there sets Bof without moving.
    bof_ = eof_ = false;
}

// Close leaves the opening number as it is, so active_ is tested too; otherwise a bookmark freed
// after Close would release a row of a closed cursor.
void TDataSet::FreeBookmark(TBookmark& bookmark)
{
    // Rows of an earlier opening are no longer held.
    if (bookmark.Owner == this && bookmark.Opening == opening_ && active_)
        ReleaseRow(bookmark.Row);
    bookmark = {};
}

int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const
{
    // An unset a against a set b gives 0 - 1 = -1.
    if (!a.IsSet() || !b.IsSet())
        return static_cast<int>(a.IsSet()) - static_cast<int>(b.IsSet());
    return a.Row < b.Row ? -1 : a.Row > b.Row ? 1 : 0;
}

TField* TDataSet::FindField(std::string_view name) const
{
    const auto found = std::find_if(fields_.begin(), fields_.end(),
                                    [&](const auto& field) { return SameText1251(field->FieldName(), name); });
    return found == fields_.end() ? nullptr : found->get();
}

TField& TDataSet::FieldByName(std::string_view name) const
{
    if (TField* field = FindField(name))
        return *field;
    throw EDSError("Field \"" + std::string(name) + "\" not found in dataset " + QuotedName());
}

// The dataset is really opened, up to seeking its first row, so this can raise whatever Open
// raises.
void TDataSet::UpdateFieldDefs()
{
    if (active_)
        return;
    Open();
    Close();
}
