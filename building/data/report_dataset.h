#pragma once
// Report datasets: the one protocol through which the band engine walks every data source row by row
// (BeginPass, then First, and while not Eof: output and Next, then EndPass). TfrUserDataset is driven
// by its events and range alone; TfrDBDataSet walks a database dataset of the data-access layer
// (platform/dataset.h), named directly or through a data source. A band's data source may also be a
// number, which makes a virtual dataset of that many rows (DataSetByName).
#include "platform/dataset.h"

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

enum TRangeBegin : std::uint8_t { rbFirst = 0, rbCurrent = 1 };
enum TRangeEnd : std::uint8_t { reLast = 0, reCurrent = 1, reCount = 2 };

class TfrDataset;
// (Sender)
using TfrDatasetEvent = std::function<void(TfrDataset& sender)>;
// (Sender, var Eof): may change the end test's answer.
using TCheckEOFEvent = std::function<void(TfrDataset& sender, bool& eof)>;

class TfrDataset : public QObject {
    Q_OBJECT
public:
    explicit TfrDataset(QObject* owner = nullptr) : QObject(owner) {}

    // The objectName in the program code page.
    std::string Name() const;

    // Bracket one walk over the range.
    virtual void BeginPass() {}
    virtual void EndPass() {}
    // RowNo := 0, then OnFirst.
    virtual void First();
    // RowNo + 1, then OnNext, except for the step past the last row of a reCount range.
    virtual void Next();
    // RowNo - 1, then OnPrior.
    virtual void Prior();
    // True past the last row of a reCount range; OnCheckEOF may change the answer.
    virtual bool Eof();

    TRangeBegin RangeBegin = rbFirst;
    TRangeEnd RangeEnd = reLast;
    std::int32_t RangeEndCount = 0;
    TfrDatasetEvent OnFirst;
    TfrDatasetEvent OnNext;
    TfrDatasetEvent OnPrior;
    TCheckEOFEvent OnCheckEOF;
    // 0-based number of the current row within the pass.
    std::int32_t RowNo = 0;

private:
    bool PastCountedEnd() const { return RangeEnd == reCount && RowNo >= RangeEndCount; }
};

// A dataset driven by its events: the program moves its own data when told First, Next and Prior.
class TfrUserDataset final : public TfrDataset {
    Q_OBJECT
public:
    using TfrDataset::TfrDataset;
};

// A report dataset over a database dataset: DataSource's dataset when it has one, else DataSet.
class TfrDBDataSet final : public TfrDataset {
    Q_OBJECT
public:
    explicit TfrDBDataSet(QObject* owner = nullptr) : TfrDataset(owner) {}
    // A pass still running lets go of the row it remembered.
    ~TfrDBDataSet() override;

    // Neither is owned; each is forgotten when it is freed. Setting a dataset forgets the data source;
    // setting a data source (not nullptr) forgets the dataset.
    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);
    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* dataSource);

    // The database dataset in use; raises EDSError "Unable to open dataset " + Name when none is linked.
    TDataSet& ResolveDataSet() const;
    // Opens the database dataset when OpenDataSource, then OnOpen.
    void OpenSource();
    // OnClose, then closes the database dataset when CloseDataSource.
    void CloseSource();

    // Opens the source and remembers the current row when the range starts or ends there.
    void BeginPass() override;
    // Returns to the remembered row and lets it go, then closes the source.
    void EndPass() override;
    // To the first row, or back to the remembered one for rbCurrent.
    void First() override;
    // To the next row; a reCurrent range ends after the remembered row.
    void Next() override;
    void Prior() override;
    // The range's end, the database dataset's end, or the remembered row passed under reCurrent.
    bool Eof() override;

    bool OpenDataSource = true;
    bool CloseDataSource = false;
    TfrDatasetEvent OnOpen;  // after opening
    TfrDatasetEvent OnClose; // before closing
    // The row current when the pass began (only for rbCurrent or reCurrent).
    TBookmark SavedBookmark;
    // The remembered row was reached under reCurrent.
    bool EofFlag = false;

private:
    TDataSet* LinkedDataSet() const;

    QPointer<TDataSet> dataSet_;
    QPointer<TDataSource> dataSource_;
};

// The report dataset a band's data source names. A name starting with 1 to 9 is a row count: dataSet
// becomes a new TfrUserDataset of that many rows (reCount), without owner, and isVirtual is set; the
// caller then owns it and frees it when the band lets its datasets go. A name that starts with such a
// digit but is not an integer raises ConvertError. Any other name is looked up with FindComponentPath
// among the components of reportOwner (the owner of the report being built) and must name a
// TfrDataset (EInvalidCast otherwise); not found gives nullptr, and isVirtual is left as it was. The
// dataset found or made begins its pass.
void DataSetByName(const QObject* reportOwner, std::string_view name, TfrDataset*& dataSet, bool& isVirtual);
