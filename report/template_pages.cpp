// The pages section of the template stream: the printer settings, each design page's record, the
// objects with the page they belong to and, from version 24 on, the position their record ends at,
// and the data dictionary.
#include "report/design_page.h"

#include "building/data/dictionary.h"
#include "platform/codepage.h"
#include "platform/talwick_error.h"
#include "report/engine.h"
#include "report/locale.h"
#include "report/object_draw.h"
#include "report/registry.h"
#include "report/report.h"
#include "report/stream_primitives.h"
#include "report/template_stream.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

constexpr int kVirtualPrinterNameId = 55007;
// The virtual printer stands in streams as this one-character name.
const std::string kVirtualPrinterMark(1, '\x01');
// Page records of this marker carry the paper size after it and a page script at their end.
constexpr std::int32_t kCurrentPageMarker = -1;
// Page records before version 23 hold six bytes nobody reads any more.
constexpr std::size_t kOlderPageFieldSize = 6;
// From this version on, objects store their end position and pages their bin and dialog form.
constexpr std::uint8_t kFirstVersionWithEndPositions = 24;
// An older add-in's framed text object, read as a text object; its record is followed by 8 bytes.
constexpr const char* kFramedMemoClass = "TFRFRAMEDMEMOVIEW";
constexpr std::size_t kFramedMemoTailSize = 8;

// An object's record as far as its stored end position, positions as in the whole stream: a record
// cannot read past its end, so a damaged one costs no more than its own bytes.
class StreamUpTo final : public Stream {
public:
    StreamUpTo(Stream& stream, std::int64_t end) : stream_(stream), end_(end) {}

    std::size_t ReadSome(void* buffer, std::size_t count) override
    {
        const std::int64_t left = std::max<std::int64_t>(0, end_ - stream_.Position());
        return stream_.ReadSome(buffer, std::min(count, static_cast<std::size_t>(left)));
    }
    void Write(const void*, std::size_t) override { throw StreamError("An object record is only read here"); }
    std::int64_t Position() const override { return stream_.Position(); }
    void Seek(std::int64_t position) override { stream_.Seek(std::min(position, end_)); }
    std::int64_t Size() const override { return end_; }

private:
    Stream& stream_;
    std::int64_t end_;
};

// The position an object's record ends at: after the field and within the stream, so that going
// there always moves forward.
std::int64_t ReadEndPosition(Stream& stream)
{
    const std::int64_t offset = stream.Position();
    const std::int64_t end = stream.ReadI32("the end position of an object");
    if (end < stream.Position() || end > stream.Size())
        throw TemplateDamage("The object whose end position is at offset " + std::to_string(offset) + " ends at " +
                             std::to_string(end) + ", outside " + std::to_string(stream.Position()) + " to " +
                             std::to_string(stream.Size()));
    return end;
}

void SkipBytes(Stream& stream, std::size_t count, const char* what)
{
    stream.SeekChecked(stream.Position() + static_cast<std::int64_t>(count), what);
}

// The record of one object, its type code already read. An object that fails to load is dropped;
// from version 24 on reading goes on at its end position, before that right where it failed.
void ReadTemplateObject(TfrGlobals& engine, Stream& stream, TfrPages& pages, std::uint8_t typeCode)
{
    const bool hasEndPosition = engine.LoadedFormatVersion >= kFirstVersionWithEndPositions;
    std::int64_t end = 0;
    bool endRead = false;
    try {
        std::string className;
        std::uint8_t createCode = typeCode;
        bool framedMemo = false;
        if (typeCode == tcNamedClass) {
            ReadVersionedString(stream, className, engine.LoadedFormatVersion);
            const std::string upper = UpperCase1251(className);
            if (upper == "TFRBDELOOKUPCONTROL" || upper == "TFRIBXLOOKUPCONTROL")
                className = "TfrDBLookupControl";
            framedMemo = upper == kFramedMemoClass;
            if (framedMemo)
                createCode = tcMemoView;
        }
        TfrPage& page = pages.Page(stream.ReadU8("the page index of an object"));
        engine.ActivePage = &page;
        std::unique_ptr<TfrView> view = CreateObjectByType(engine, createCode, className);
        if (hasEndPosition) {
            end = ReadEndPosition(stream);
            endRead = true;
        }
        if (view) {
            view->PreparedMode = 0;
            StreamUpTo record(stream, hasEndPosition ? end : stream.Size());
            try {
                view->LoadFromStream(record);
            } catch (const TalwickError&) {
                view->AssignProperty("Name", Variant(view->Name));
                throw;
            }
            view->AssignProperty("Name", Variant(view->Name));
            // From version 24 on the end position passes over these bytes anyway.
            if (framedMemo && !hasEndPosition)
                SkipBytes(stream, kFramedMemoTailSize, "the tail of a framed text object");
            page.Objects.push_back(std::move(view));
        }
        if (hasEndPosition)
            stream.Seek(end);
    } catch (const TemplateDamage&) {
        throw;
    } catch (const TalwickError&) {
        if (!hasEndPosition)
            return;
        if (!endRead)
            end = ReadEndPosition(stream);
        stream.Seek(end);
    }
}

void WriteTemplateObject(Stream& stream, TfrView& view, std::size_t pageIndex)
{
    if (pageIndex > 0xFF)
        throw StreamError("A template holds the objects of at most 256 pages; " + view.Name + " is on page " +
                          std::to_string(pageIndex + 1));
    stream.WriteU8(view.ObjectType);
    if (view.ObjectType == tcNamedClass)
        WriteText(stream, view.ClassName());
    stream.WriteU8(static_cast<std::uint8_t>(pageIndex));
    const std::int64_t endField = stream.Position();
    stream.WriteI32(0); // the end position, filled in below
    struct DesignRecord {
        TfrView& view;
        std::uint8_t previous;
        ~DesignRecord() { view.PreparedMode = previous; }
    } mode{view, std::exchange(view.PreparedMode, 0)};
    view.SaveToStream(stream);
    const std::int64_t end = stream.Position();
    if (end > INT32_MAX)
        throw StreamError("A template cannot grow beyond 2 GB");
    stream.Seek(endField);
    stream.WriteI32(static_cast<std::int32_t>(end));
    stream.Seek(end);
}

std::string CurrentPrinterName(const TfrGlobals& engine)
{
    const TfrPrinter& printer = *engine.ReportPrinter;
    if (printer.IsVirtualPrinter())
        return kVirtualPrinterMark;
    const auto index = static_cast<std::size_t>(printer.PrinterIndex);
    return index < printer.Printers.size() ? printer.Printers[index] : std::string();
}

TfrReport& ParentReport(TfrReport* parent)
{
    if (!parent)
        throw std::logic_error("Only the design pages of a report are read and written as a template");
    return *parent;
}

} // namespace

TfrTemplateTextForms TemplateTextForms(const TfrGlobals& engine)
{
    return {ReadText, WriteText, [&engine](Stream& stream, StringList& lines) {
                ReadVersionedLines(stream, lines, engine.LoadedFormatVersion);
            }};
}

void TfrPage::LoadFromStream(Stream& stream)
{
    const std::uint8_t version = Globals().LoadedFormatVersion;
    const bool withDialogForm = version >= kFirstVersionWithEndPositions;
    PageScript.clear();
    const std::int32_t marker = stream.ReadI32("the paper size of a page");
    const bool current = marker == kCurrentPageMarker;
    const std::int32_t size = current ? stream.ReadI32("the paper size of a page") : marker;
    const std::int32_t width = stream.ReadI32("the paper width of a page");
    const std::int32_t height = stream.ReadI32("the paper height of a page");
    for (std::int32_t& margin : Margins)
        margin = stream.ReadI32("the margins of a page");
    const std::uint8_t orientation = stream.ReadU8("the orientation of a page");
    if (version < kFirstLengthPrefixedVersion)
        SkipBytes(stream, kOlderPageFieldSize, "the older fields of a page");
    const std::int32_t bin = withDialogForm ? stream.ReadI32("the paper bin of a page") : -1;
    PrintToPrevPage = stream.ReadU16("the page's print-to-previous-page flag");
    MarginMode = stream.ReadU16("the margin mode of a page");
    Columns = stream.ReadI32("the columns of a page");
    ColumnGap = stream.ReadI32("the column gap of a page");
    if (withDialogForm) {
        PageKind = stream.ReadU8("the kind of a page");
        ReadText(stream, Name);
        const std::uint8_t border = stream.ReadU8("the border style of a dialog page");
        // Older designers stored the styles by another numbering.
        BorderStyle = border == 0 ? 3 : border == 1 ? 2 : border;
        ReadText(stream, Caption);
        Color = stream.ReadI32("the colour of a dialog page");
        Left = stream.ReadI32("the bounds of a dialog page");
        Top = stream.ReadI32("the bounds of a dialog page");
        Width = stream.ReadI32("the bounds of a dialog page");
        Height = stream.ReadI32("the bounds of a dialog page");
        Position = stream.ReadU8("the position of a dialog page") != 0 ? 4 : 0;
    } else {
        MakeUniqueName();
    }
    if (current)
        ReadLines(stream, PageScript);
    SelectPaper(size, width, height, bin, orientation);
}

void TfrPage::SaveToStream(Stream& stream) const
{
    stream.WriteI32(kCurrentPageMarker);
    stream.WriteI32(PaperSize);
    stream.WriteI32(PaperWidth);
    stream.WriteI32(PaperHeight);
    for (std::int32_t margin : Margins)
        stream.WriteI32(margin);
    stream.WriteU8(Orientation);
    stream.WriteI32(PaperBin);
    stream.WriteU16(PrintToPrevPage);
    stream.WriteU16(MarginMode);
    stream.WriteI32(Columns);
    stream.WriteI32(ColumnGap);
    stream.WriteU8(PageKind);
    WriteText(stream, Name);
    stream.WriteU8(BorderStyle);
    WriteText(stream, Caption);
    stream.WriteI32(Color);
    stream.WriteI32(Left);
    stream.WriteI32(Top);
    stream.WriteI32(Width);
    stream.WriteI32(Height);
    stream.WriteU8(Position);
    WriteLines(stream, PageScript);
}

void TfrPages::LoadFromStream(Stream& stream)
{
    TfrReport& report = ParentReport(parent_);
    TfrGlobals& engine = report.Globals();
    report.Clear();
    report.KeepDefaultPrinter = stream.ReadI16("the keep-default-printer flag") != 0;
    report.DoublePassReport = stream.ReadI16("the double-pass flag") != 0;
    std::string printerName;
    ReadVersionedString(stream, printerName, engine.LoadedFormatVersion);
    if (printerName == kVirtualPrinterMark)
        printerName = ResourceText(engine, kVirtualPrinterNameId);
    report.SelectPrinterByName(printerName);

    while (stream.Position() < stream.Size()) {
        const std::int64_t offset = stream.Position();
        const std::uint8_t item = stream.ReadU8("an item of the pages section");
        if (item == template_item::kPage) {
            Add().LoadFromStream(stream);
        } else if (item == template_item::kDictionary) {
            report.DataDictionary->LoadFromStream(stream, TemplateTextForms(engine));
        } else if (item == template_item::kDataManager || item == template_item::kEndOfPages) {
            // No data manager is part of the program, so nothing reads its section.
            break;
        } else if (item > tcNamedClass) {
            throw TemplateDamage("Unknown item " + std::to_string(item) + " in the pages of the template at offset " +
                                 std::to_string(offset));
        } else {
            ReadTemplateObject(engine, stream, *this, item);
        }
    }
    if (engine.LoadErrorFlag)
        throw EClassNotFound(engine.ErrorText);
}

void TfrPages::SaveToStream(Stream& stream) const
{
    const TfrReport& report = ParentReport(parent_);
    stream.WriteI16(report.KeepDefaultPrinter ? 1 : 0);
    stream.WriteI16(report.DoublePassReport ? 1 : 0);
    WriteText(stream, CurrentPrinterName(report.Globals()));
    for (const std::unique_ptr<TfrPage>& page : pages_) {
        stream.WriteU8(template_item::kPage);
        page->SaveToStream(stream);
    }
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        for (const std::unique_ptr<TfrView>& view : pages_[i]->Objects)
            WriteTemplateObject(stream, *view, i);
    }
    stream.WriteU8(template_item::kDictionary);
    report.DataDictionary->SaveToStream(stream, TemplateTextForms(report.Globals()));
}

void TfrPages::ApplyBandAlignment()
{
    TfrGlobals& engine = Globals();
    MeasureBitmapCanvas canvas(engine);
    for (const std::unique_ptr<TfrPage>& page : pages_) {
        for (const std::unique_ptr<TfrView>& view : page->Objects) {
            if (view->BandAlign == baNone)
                continue;
            engine.ActivePage = page.get();
            view->Draw(canvas.Get());
        }
    }
}
