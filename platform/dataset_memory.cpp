/*
 * Serves rows held in memory to the dataset's cursor calls. Rows are kept exactly as long as the
 * column list, so a cell can be read by its column number, and position -1 stands for no row.
 */
#include "platform/dataset_memory.h"

void TMemoryTable::AddFieldDef(std::string name, TFieldType type)
{
    if (Active())
        throw EDSError("Cannot add the column \"" + name + "\" to the open table " + QuotedName());
    columns_.push_back({std::move(name), type});
    for (std::vector<Variant>& row : rows_)
        row.push_back(Variant::Null());
}

void TMemoryTable::AppendRow(std::vector<Variant> values)
{
    // Checked first, since the resize below would silently drop the extra values.
    if (values.size() > columns_.size())
        throw EDSError("A row of " + std::to_string(values.size()) + " values does not fit the " +
                       std::to_string(columns_.size()) + " columns of table " + QuotedName());
    values.resize(columns_.size(), Variant::Null());
    rows_.push_back(std::move(values));
}

void TMemoryTable::ClearRows()
{
    rows_.clear();
    current_ = -1;
}

std::vector<TFieldDef> TMemoryTable::OpenCursor()
{
    current_ = -1;
    return columns_;
}

bool TMemoryTable::SeekRow(std::int64_t row)
{
    // The row count is taken live, so a row appended before the walk reaches Eof is still visited.
    if (row < 0 || row >= RowCount())
        return false;
    current_ = row;
    return true;
}

Variant TMemoryTable::CellValue(int column) const
{
    // ClearRows can empty an open table; its cells then read as Null.
    return current_ >= 0 && current_ < RowCount() ? rows_[static_cast<std::size_t>(current_)][static_cast<std::size_t>(column)]
                                 : Variant::Null();
}

bool TMemoryTable::CellIsNull(int column) const
{
    return CellValue(column).IsNull();
}
