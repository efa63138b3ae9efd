#include "report/band_view.h"

#include "building/data/report_dataset.h"
#include "platform/codepage.h"
#include "report/band_frame.h"
#include "report/design_page.h"
#include "report/properties.h"
#include "report/engine.h"
#include "report/stream_primitives.h"

namespace {
// Band records carry the master band's name from record version 2.1 on.
constexpr int kFirstVersionWithMaster = 21;
// Stamped on each record saved here. Saving always writes Master, while loading reads it only from
// record version 21 up, so the two must stay in step.
constexpr std::uint8_t kBandFormatMinor = 1;
} // namespace

TfrBandView::TfrBandView(TfrGlobals* engine) : TfrView(engine)
{
    ObjectType = tcBandView;
    FormatCode = 0;
    NamePrefix = "Band";
    Flags = band_flag::kOnFirstPage | band_flag::kOnLastPage;
}

void TfrBandView::LoadFromStream(Stream& stream)
{
    TfrView::LoadFromStream(stream);
    if (Globals().LoadedFormatVersion < 24)
        return;
    ReadText(stream, ChildBand);
    Columns = stream.ReadI32("the columns of a band");
    ColumnWidth = stream.ReadI32("the columns of a band");
    ColumnGap = stream.ReadI32("the columns of a band");
    NewColumnAfter = stream.ReadI32("the columns of a band");
    if (RecordVersion() >= kFirstVersionWithMaster)
        ReadText(stream, Master);
}

void TfrBandView::SaveToStream(Stream& stream)
{
    // Set before the base save because nothing later in this method writes it.
    FormatMinor = kBandFormatMinor;
    TfrView::SaveToStream(stream);
    WriteText(stream, ChildBand);
    stream.WriteI32(Columns);
    stream.WriteI32(ColumnWidth);
    stream.WriteI32(ColumnGap);
    stream.WriteI32(NewColumnAfter);
    WriteText(stream, Master);
}

namespace {

// The flags scripts set and read by name on a band object; BREAKED also reaches the run-time band.
constexpr NamedFlag kBandFlagNames[] = {
    {"FORMNEWPAGE", band_flag::kFormNewPage},   {"PRINTIFSUBSETEMPTY", band_flag::kPrintIfSubsetEmpty},
    {"ONFIRSTPAGE", band_flag::kOnFirstPage},   {"ONLASTPAGE", band_flag::kOnLastPage},
    {"REPEATHEADER", band_flag::kRepeatHeader}, {"PRINTCHILDIFINVISIBLE", band_flag::kPrintChildIfInvisible},
    {"BREAKED", band_flag::kBreaked},
};

// Band kinds (FrameTyp) for which a property is offered.
bool KindIn(int kind, std::initializer_list<int> kinds)
{
    for (int k : kinds) {
        if (k == kind)
            return true;
    }
    return false;
}

// Same numbering as TfrBandKind, as are the bare numbers in the lists below; {5, 8, 11}, for
// example, are the master, detail and subdetail data bands.
constexpr int kPageFooter = 3;
constexpr int kGroupHeader = 16;
constexpr int kCrossData = 19;

// The run-time band of a band object while a report is built; nullptr otherwise.
TfrBandFrame* RunTimeBand(const TfrView& view)
{
    return view.Globals().RenderMode == rmPrint ? view.ParentBand : nullptr;
}

} // namespace

void TfrBandView::BuildPropertyList()
{
    using namespace property_kind;
    // Has to run first: the renaming loop at the end works on the records registered by then.
    TfrView::BuildPropertyList();
    const int kind = FrameTyp;
    // The names of the page's child and data bands come from a designer's page; without one the
    // enumerations are empty.
    if (kind != kPageFooter) {
        RegisterEnumProperty("ChildBand", "", {Variant::Null()});
        RegisterProperty("PrintChildIfInvisible", kBoolean);
    }
    if (KindIn(kind, {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17, 18, 21}))
        RegisterProperty("Stretched", kBoolean);
    if (KindIn(kind, {0, 1, 5, 6, 8, 9, 11, 12, 16}))
        RegisterProperty("FormNewPage", kBoolean);
    if (KindIn(kind, {5, 8}))
        RegisterProperty("PrintIfSubsetEmpty", kBoolean);
    // The kinds that can stretch, less the page header (2) and cross header (18).
    if (KindIn(kind, {0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17, 21}))
        RegisterProperty("Breaked", kBoolean);
    if (KindIn(kind, {2, 3}))
        RegisterProperty("OnFirstPage", kBoolean);
    if (kind == kPageFooter)
        RegisterProperty("OnLastPage", kBoolean);
    if (KindIn(kind, {4, 7, 10, 16, 18}))
        RegisterProperty("RepeatHeader", kBoolean);
    if (kind == kCrossData)
        RegisterProperty("DataSource", kHasEditor);
    if (KindIn(kind, {5, 8, 11})) {
        RegisterProperty("Columns", kInteger);
        RegisterProperty("ColumnWidth", kSize);
        RegisterProperty("ColumnGap", kSize);
        RegisterProperty("DataSource", kHasEditor);
    }
    if (kind == kGroupHeader) {
        RegisterProperty("Condition", kString);
        RegisterEnumProperty("Master", "", {Variant::Null()});
    }
    RegisterProperty("EOF", 0);
    // A designer lists the band's text as its before-print script.
    for (TfrPropertyInfo& info : PropertyRecords()) {
        if (info.Name == "Memo")
            info.Name = "OnBeforePrint";
    }
}

void TfrBandView::AssignProperty(const std::string& name, const Variant& value)
{
    TfrView::AssignProperty(name, value);
    const std::string key = UpperCase1251(name);
    // Null converts to "", so it clears the name; for the integer fields below, Null raises a
    // conversion error instead.
    if (key == "CHILDBAND")
        ChildBand = value.ToString();
    else if (key == "MASTER")
        Master = value.ToString();
    else if (key == "CONDITION")
        FormatText = value.ToString();
    else if (key == "COLUMNS")
        Columns = value.ToInteger();
    else if (key == "COLUMNWIDTH")
        ColumnWidth = value.ToInteger();
    else if (key == "COLUMNGAP")
        ColumnGap = value.ToInteger();
    else if (key == "NEWCOLUMNAFTER")
        NewColumnAfter = value.ToInteger();
    AssignNamedFlag(kBandFlagNames, key, value);
    // Comes last because the run-time step reads ChildBand and FormatText back from this object,
    // not from the value.
    if (TfrBandFrame* band = RunTimeBand(*this))
        AssignRunTimeProperty(*band, key, value);
}

// Of the flags only Breaked reaches the run-time band: it keeps the copy it took at set-up.
void TfrBandView::AssignRunTimeProperty(TfrBandFrame& band, const std::string& key, const Variant& value)
{
    if (key == "CHILDBAND") {
        const TfrPage* page = Globals().ActivePage;
        const TfrView* child = page ? page->FindObjectByName(ChildBand) : nullptr;
        band.SetChildFrame(child ? child->ParentBand : nullptr);
    } else if (key == "BREAKED") {
        band.Breaked = value.ToBoolean();
    } else if (key == "CONDITION") {
        band.SetCondition(FormatText);
    } else if (key == "LEFT") {
        band.Left = value.ToInteger();
    } else if (key == "TOP") {
        band.Top = value.ToInteger();
    } else if (key == "WIDTH") {
        band.Width = value.ToInteger();
    } else if (key == "HEIGHT") {
        band.Height = value.ToInteger();
    } else if (key == "VISIBLE") {
        band.Visible = value.ToBoolean();
    } else if (key == "DATASOURCE") {
        band.ReleaseDataSets();
        band.BindDataSource(value.ToString());
    }
}

Variant TfrBandView::QueryProperty(const std::string& name)
{
    const std::string key = UpperCase1251(name);
    // Fetched now but returned only after the run-time band is asked. If Top was designed as 100
    // and the band is output at 340, a script reads 340.
    Variant result = TfrView::QueryProperty(key);
    if (const TfrBandFrame* band = RunTimeBand(*this)) {
        const Variant place = QueryNamedInteger({
            {"LEFT", band->Left},
            {"TOP", band->Top},
            {"WIDTH", band->Width},
            {"HEIGHT", band->Height},
        }, key);
        // Null means the name is not in the list; a stored 0 is not Null and is returned.
        if (!place.IsNull())
            return place;
        if (key == "VISIBLE")
            return Variant(band->Visible);
        if (key == "BREAKED")
            return Variant(band->Breaked);
    }
    if (!result.IsNull())
        return result;
    if (key == "EOF") {
        const TfrBandFrame* band = ParentBand;
        return band && band->DataSet ? Variant(band->DataSet->Eof()) : Variant::Null();
    }
    if (key == "CHILDBAND")
        return Variant(ChildBand);
    if (key == "MASTER")
        return Variant(Master);
    if (key == "CONDITION")
        return Variant(FormatText);
    const Variant integer = QueryNamedInteger({
        {"COLUMNS", Columns},
        {"COLUMNWIDTH", ColumnWidth},
        {"COLUMNGAP", ColumnGap},
        {"NEWCOLUMNAFTER", NewColumnAfter},
    }, key);
    if (!integer.IsNull())
        return integer;
    // The run-time band has already answered BREAKED if there is one; the other flags come from
    // this object in either mode.
    result = QueryNamedFlag(kBandFlagNames, key);
    if (!result.IsNull())
        return result;
    return Variant::Null();
}

// Names are compared as given, without the upper-casing done for properties, so callers must pass
// "NEXT", not "Next". The navigation calls leave result as the base class set it.
void TfrBandView::CallMethod(const std::string& name, const Variant& p1, const Variant& p2, const Variant& p3,
                             Variant& result)
{
    TfrView::CallMethod(name, p1, p2, p3, result);
    TfrDataset* dataSet = ParentBand ? ParentBand->DataSet : nullptr;
    if (dataSet == nullptr)
        return;
    if (name == "NEXT")
        dataSet->Next();
    else if (name == "PRIOR")
        dataSet->Prior();
    else if (name == "FIRST")
        dataSet->First();
}

void TfrBandView::Draw(Canvas& canvas)
{
    PrepareDraw(canvas);
}
