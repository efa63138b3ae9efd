/*
 * Moves through report rows and decides where a pass ends. The base class counts in RowNo and
 * consults the events; the database version moves the linked dataset first and then lets the base
 * count. BeginPass sets up the bookmark that First and Next rely on, and EndPass returns to it and
 * lets it go. DataSetByName begins the pass itself, so its caller goes on with First.
 */
#include "building/data/report_dataset.h"

#include "building/data/data_helpers.h"
#include "platform/codepage.h"
#include "platform/dataset_components.h"

#include <memory>

std::string TfrDataset::Name() const
{
    return ToProgramText(objectName());
}

void TfrDataset::First()
{
    RowNo = 0;
    if (OnFirst)
        OnFirst(*this);
}

void TfrDataset::Next()
{
    ++RowNo;
    // RowNo is raised before the test: with RangeEndCount 3, the third call makes it 3 and OnNext
    // stays silent.
    if (OnNext && !PastCountedEnd())
        OnNext(*this);
}

void TfrDataset::Prior()
{
    --RowNo;
    if (OnPrior)
        OnPrior(*this);
}

bool TfrDataset::Eof()
{
    bool eof = PastCountedEnd();
    if (OnCheckEOF)
        OnCheckEOF(*this, eof);
    return eof;
}

TfrDBDataSet::~TfrDBDataSet()
{
    // LinkedDataSet instead of ResolveDataSet, since a destructor must not throw when the dataset
    // was freed earlier.
    if (TDataSet* dataSet = LinkedDataSet(); dataSet && SavedBookmark.IsSet())
        ReleaseBookmark(*dataSet, SavedBookmark);
}

void TfrDBDataSet::SetDataSet(TDataSet* dataSet)
{
    dataSet_ = dataSet;
    // LinkedDataSet prefers the data source, which would otherwise hide the dataset just set.
    dataSource_ = nullptr;
}

void TfrDBDataSet::SetDataSource(TDataSource* dataSource)
{
    dataSource_ = dataSource;
    if (dataSource)
        dataSet_ = nullptr;
}

TDataSet* TfrDBDataSet::LinkedDataSet() const
{
    if (dataSource_ && dataSource_->DataSet())
        return dataSource_->DataSet();
    return dataSet_;
}

TDataSet& TfrDBDataSet::ResolveDataSet() const
{
    if (TDataSet* dataSet = LinkedDataSet())
        return *dataSet;
    throw EDSError("Unable to open dataset " + Name());
}

void TfrDBDataSet::OpenSource()
{
    if (OpenDataSource)
        ResolveDataSet().Open();
    if (OnOpen)
        OnOpen(*this);
}

void TfrDBDataSet::CloseSource()
{
    if (OnClose)
        OnClose(*this);
    if (CloseDataSource)
        ResolveDataSet().Close();
}

void TfrDBDataSet::BeginPass()
{
    OpenSource();
    // A bookmark left by a pass that did not reach EndPass is released before it is overwritten.
    if (SavedBookmark.IsSet())
        ReleaseBookmark(ResolveDataSet(), SavedBookmark);
    if (RangeBegin == rbCurrent || RangeEnd == reCurrent)
        SavedBookmark = TakeBookmark(ResolveDataSet());
    EofFlag = false;
}

void TfrDBDataSet::EndPass()
{
    // Done before CloseSource, as moving to a bookmark needs the dataset open.
    if (SavedBookmark.IsSet()) {
        TDataSet& dataSet = ResolveDataSet();
        ReturnToBookmark(dataSet, SavedBookmark);
        ReleaseBookmark(dataSet, SavedBookmark);
    }
    SavedBookmark = {};
    CloseSource();
}

void TfrDBDataSet::First()
{
    TDataSet& dataSet = ResolveDataSet();
    if (RangeBegin == rbFirst)
        dataSet.First();
    else
        ReturnToBookmark(dataSet, SavedBookmark);
    EofFlag = false;
    TfrDataset::First();
}

void TfrDBDataSet::Next()
{
    EofFlag = false;
    TDataSet& dataSet = ResolveDataSet();
    if (RangeEnd == reCurrent) {
        // The range ends after the remembered row: at it, stay and end; before it, move on.
        TBookmark current = TakeBookmark(dataSet);
        // Compared before moving: on the remembered row neither the cursor nor RowNo changes, and
        // OnNext is not called.
        EofFlag = BookmarksMatch(dataSet, current, SavedBookmark);
        ReleaseBookmark(dataSet, current);
        if (EofFlag)
            return;
    }
    dataSet.Next();
    TfrDataset::Next();
}

void TfrDBDataSet::Prior()
{
    ResolveDataSet().Prior();
    TfrDataset::Prior();
}

bool TfrDBDataSet::Eof()
{
    // OnCheckEOF can end the walk early or lift the counted end, but not the dataset's own end or
    // EofFlag.
    return TfrDataset::Eof() || ResolveDataSet().Eof() || EofFlag;
}

void DataSetByName(const QObject* reportOwner, std::string_view name, TfrDataset*& dataSet, bool& isVirtual)
{
    if (!name.empty() && name.front() >= '1' && name.front() <= '9') {
        auto rows = std::make_unique<TfrUserDataset>();
        rows->RangeEnd = reCount;
        // "12" gives rows 0 to 11. If the conversion throws, the unique_ptr still frees the new
        // dataset.
        rows->RangeEndCount = StrToInt(name);
        dataSet = rows.release();
        isVirtual = true;
    } else {
        QObject* component = FindComponentPath(reportOwner, name);
        dataSet = qobject_cast<TfrDataset*>(component);
        if (component && !dataSet)
            throw EInvalidCast("Invalid class typecast");
    }
    if (dataSet)
        dataSet->BeginPass();
}
