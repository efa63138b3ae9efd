#pragma once
// A dataset over rows held in memory, for programs that hand their data over and for tests. The
// columns are declared before the table is opened; rows can be added at any time.
#include "platform/dataset.h"

class TMemoryTable final : public TDataSet {
    Q_OBJECT
public:
    explicit TMemoryTable(QObject* owner = nullptr) : TDataSet(owner) {}

    // Declares the next column; raises EDSError while the table is open.
    void AddFieldDef(std::string name, TFieldType type);
    // Appends a row, values in column order (text in the program code page, blobs as texts of their
    // bytes); missing values are Null. Raises EDSError for more values than columns.
    void AppendRow(std::vector<Variant> values);
    void ClearRows();
    std::int64_t RowCount() const { return static_cast<std::int64_t>(rows_.size()); }

protected:
    std::vector<TFieldDef> OpenCursor() override;
    void CloseCursor() noexcept override {}
    bool SeekRow(std::int64_t row) override;
    Variant CellValue(int column) const override;
    bool CellIsNull(int column) const override;

private:
    std::vector<TFieldDef> columns_;
    std::vector<std::vector<Variant>> rows_;
    std::int64_t current_ = -1;
};
