#include "report/prepared_pages.h"

#include "report/design_page.h"
#include "report/engine.h"
#include "report/object_stream.h"
#include "report/older_prepared_form.h"
#include "report/report.h"
#include "report/stream_primitives.h"

#include <stdexcept>

namespace {

// Bytes of a page header: end position, paper size, width, height, orientation, then bin, margin
// mode and margins; files before version 24 have neither bin nor margins.
constexpr std::int64_t kPageHeaderSize = 4 + 2 + 4 + 4 + 1 + 4 + 1 + 16;
// This makes 16 bytes against 36 for the current header; the last byte is the margin mode, which
// both forms have. LoadFromStream judges the page count by these sizes, so they must match the
// fields it reads.
constexpr std::int64_t kOlderPageHeaderSize = 4 + 2 + 4 + 4 + 1 + 1;

// A first byte outside 24 to 31 means the file has no version byte; LoadFromStream then reads that
// same byte again as the compression byte.
bool IsFileVersion(std::uint8_t byte)
{
    return byte >= 24 && byte <= 31;
}

TRect ReadRect(Stream& stream, const char* what)
{
    TRect rect;
    rect.Left = stream.ReadI32(what);
    rect.Top = stream.ReadI32(what);
    rect.Right = stream.ReadI32(what);
    rect.Bottom = stream.ReadI32(what);
    return rect;
}

void WriteRect(Stream& stream, const TRect& rect)
{
    stream.WriteI32(rect.Left);
    stream.WriteI32(rect.Top);
    stream.WriteI32(rect.Right);
    stream.WriteI32(rect.Bottom);
}

// The printer and paper current before a read, put back when the read fails.
struct PrinterState {
    explicit PrinterState(TfrPrinter& printer)
        : printer(printer), index(printer.PrinterIndex), size(printer.PaperSize), width(printer.PaperWidth),
          height(printer.PaperHeight), bin(printer.Bin), orientation(printer.Orientation)
    {
    }
    void Restore()
    {
        // The printer goes first: selecting another platform printer reads its own paper, bin and
        // orientation into the same fields, which would overwrite settings applied earlier.
        printer.SelectPrinter(index);
        printer.ApplyPaperSettings(size, width, height, bin, orientation, true);
    }
    TfrPrinter& printer;
    std::int32_t index, size, width, height, bin;
    std::uint8_t orientation;
};

// Frees a whole list in one pass (erasing page by page from the front would move the rest each time);
// nothing may go on pointing at the objects freed with the pages. A long list has long left the caches,
// and each free waits on memory: the record and the bytes of the pages a little ahead are asked for
// early, so that their fetches overlap.
void FreePages(std::vector<std::unique_ptr<TfrPreparedPage>>& pages, TfrGlobals* engine)
{
    constexpr std::size_t kRecordsAhead = 32;
    constexpr std::size_t kBytesAhead = 16;
    const std::size_t count = pages.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kRecordsAhead < count) {
            const TfrPreparedPage* ahead = pages[i + kRecordsAhead].get();
            __builtin_prefetch(ahead);
            __builtin_prefetch(&ahead->ObjectStream);
        }
        if (i + kBytesAhead < count) {
            if (const MemoryStream* stream = pages[i + kBytesAhead]->ObjectStream.get())
                __builtin_prefetch(stream->Data().data());
        }
        std::unique_ptr<TfrPreparedPage>& page = pages[i];
        if (engine && page->BuiltPage && engine->ActivePage == page->BuiltPage.get())
            engine->ActivePage = nullptr;
        page.reset();
    }
    pages.clear();
}

} // namespace

// Constructor and destructor are defined here because the header merely forward-declares TfrPage,
// and destroying BuiltPage needs the complete type.
TfrPreparedPage::TfrPreparedPage() = default;

TfrPreparedPage::~TfrPreparedPage()
{
    // The stream goes before the record's own storage that it may point at.
    ObjectStream.reset();
}

MemoryStream& TfrPreparedPage::NewObjectStream()
{
    ObjectStream.reset();
    // With inRecord set, the deleter takes the bytes out instead of calling delete on a member of
    // this record.
    TfrPageStreamDelete inRecord;
    inRecord.inRecord = true;
    ObjectStream = TfrPageStream(&recordStream_, inRecord);
    return recordStream_;
}

TfrEMFPages::TfrEMFPages(TfrReport* parent, TfrGlobals* engine) : Parent(parent), engine_(engine) {}

TfrEMFPages::~TfrEMFPages()
{
    // Going through FreePages, rather than leaving it to the vector, also clears the engine's
    // ActivePage when it belongs to this list.
    Clear();
}

TfrGlobals& TfrEMFPages::Globals() const
{
    return EngineMadeUnder(engine_, "The prepared pages");
}

TfrPreparedPage& TfrEMFPages::Items(int index)
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return *pages_[static_cast<std::size_t>(index)];
}

const TfrPreparedPage& TfrEMFPages::Items(int index) const
{
    return const_cast<TfrEMFPages*>(this)->Items(index);
}

void TfrEMFPages::Clear()
{
    FreePages(pages_, engine_);
}

void TfrEMFPages::Insert(int index, const TfrPage& page)
{
    auto record = std::make_unique<TfrPreparedPage>();
    record->NewObjectStream().WriteU8(kCurrentStreamVersion);
    Globals().LoadedFormatVersion = kCurrentStreamVersion;
    record->PaperSize = static_cast<std::int16_t>(page.PaperSize);
    record->PaperWidth = page.PaperWidth;
    record->PaperHeight = page.PaperHeight;
    record->Orientation = page.Orientation;
    record->PaperBin = page.PaperBin;
    record->MarginMode = page.MarginMode != 0 ? 1 : 0;
    record->Margins = {page.Margins[0], page.Margins[1], page.Margins[2], page.Margins[3]};
    record->Geometry = page.Geometry;
    const auto at = index < 0 || index >= Count() ? pages_.end() : pages_.begin() + index;
    pages_.insert(at, std::move(record));
}

void TfrEMFPages::Add(const TfrPage& page)
{
    // The page filled so far is done with growing: its stream gives back what it held in reserve.
    if (!pages_.empty() && pages_.back()->ObjectStream)
        pages_.back()->ObjectStream->ShrinkToFit();
    Insert(Count(), page);
    TfrGlobals& engine = Globals();
    if (engine.ActiveReport && engine.ActiveReport->OnBeginPage)
        engine.ActiveReport->OnBeginPage(engine.PreparedPageNo);
    if (engine.TopReport && engine.TopReport != engine.ActiveReport && engine.TopReport->OnBeginPage)
        engine.TopReport->OnBeginPage(engine.PreparedPageNo);
}

void TfrEMFPages::Delete(int index)
{
    TfrPreparedPage& page = Items(index);
    // Nothing may go on pointing at the objects freed with the page.
    if (page.BuiltPage && engine_) {
        TfrPage*& active = engine_->ActivePage;
        if (active == page.BuiltPage.get())
            active = nullptr;
    }
    pages_.erase(pages_.begin() + index);
}

void TfrEMFPages::LoadFromStream(Stream* stream)
{
    if (!stream) {
        Clear();
        return;
    }
    TfrGlobals& engine = Globals();
    TfrPrinter& printer = *engine.ReportPrinter;
    PrinterState savedPrinter(printer);
    const std::string savedPrinterName = Parent ? Parent->StoredPrinterName : std::string();
    try {
        stream->Seek(0);
        std::uint8_t version = stream->ReadU8("the file's version byte");
        if (!IsFileVersion(version)) {
            version = 0;
            stream->Seek(0);
        }
        const std::uint8_t compression = stream->ReadU8("the file's compression byte");
        if (compression == 1 || compression == 255)
            throw StreamError("The pages of this prepared report are stored compressed, which this program "
                              "cannot read");
        if (compression != 0) {
            // The older form: every page is one metafile, and no info marker follows the pages.
            stream->Seek(0);
            std::vector<std::unique_ptr<TfrPreparedPage>> older = ReadOlderPreparedForm(engine, *stream, Parent);
            pages_.swap(older);
            FreePages(older, engine_);
            return;
        }

        std::string printerName;
        ReadText(*stream, printerName);
        if (Parent)
            Parent->SelectPrinterByName(printerName);

        const std::int32_t count = stream->ReadI32("the page count");
        const bool hasBinAndMargins = version > 23;
        const std::int64_t headerSize = hasBinAndMargins ? kPageHeaderSize : kOlderPageHeaderSize;
        if (count > 0 && static_cast<std::int64_t>(count) * headerSize > stream->Remaining())
            throw StreamError("The file holds " + std::to_string(stream->Remaining()) + " bytes after offset " +
                              std::to_string(stream->Position()) + ", too few for its " + std::to_string(count) +
                              " pages");

        std::vector<std::unique_ptr<TfrPreparedPage>> loaded;
        loaded.reserve(static_cast<std::size_t>(std::max(count, 0)));
        for (std::int32_t i = 0; i < count; ++i) {
            const std::int64_t headerStart = stream->Position();
            const std::int32_t end = stream->ReadI32("a page's end position");
            auto page = std::make_unique<TfrPreparedPage>();
            page->PaperSize = stream->ReadI16("a page's paper size");
            page->PaperWidth = stream->ReadI32("a page's paper width");
            page->PaperHeight = stream->ReadI32("a page's paper height");
            page->Orientation = stream->ReadU8("a page's orientation");
            page->PaperBin = hasBinAndMargins ? stream->ReadI32("a page's paper bin") : -1;
            page->MarginMode = stream->ReadU8("a page's margin mode");
            if (hasBinAndMargins)
                page->Margins = ReadRect(*stream, "a page's margins");
            const std::int64_t streamStart = stream->Position();
            if (end < streamStart || end > stream->Size())
                throw StreamError("Page " + std::to_string(i + 1) + " at offset " + std::to_string(headerStart) +
                                  " ends at " + std::to_string(end) + ", outside its data (" +
                                  std::to_string(streamStart) + " to " + std::to_string(stream->Size()) + ")");
            MemoryStream& objects = page->NewObjectStream();
            objects.CopyFrom(*stream, end - streamStart, "a page's object stream");
            objects.Seek(0);
            printer.ApplyPaperSettings(page->PaperSize, page->PaperWidth, page->PaperHeight, page->PaperBin,
                                       page->Orientation, false);
            printer.GetGeometry(page->Geometry);
            stream->Seek(end);
            loaded.push_back(std::move(page));
        }
        const std::uint8_t infoMarker = stream->ReadU8("the info marker after the last page");

        // The old pages go only once the new ones are all read, so that a damaged file leaves them.
        pages_.swap(loaded);
        FreePages(loaded, engine_);
        if (Parent)
            Parent->InfoMarker = infoMarker;
    } catch (...) {
        savedPrinter.Restore();
        if (Parent)
            Parent->StoredPrinterName = savedPrinterName;
        throw;
    }
}

void TfrEMFPages::SaveToStream(Stream* stream) const
{
    if (!stream)
        return;
    TfrGlobals& engine = Globals();
    const TfrPrinter& printer = *engine.ReportPrinter;
    const TfrCompressor& compressor = *engine.PageCompressor;
    stream->WriteU8(kPreparedFileVersion);
    stream->WriteU8(compressor.Enabled ? 1 : 0);
    const auto index = static_cast<std::size_t>(printer.PrinterIndex);
    WriteText(*stream, index < printer.Printers.size() ? printer.Printers[index] : std::string());
    stream->WriteI32(Count());
    for (const auto& page : pages_) {
        // The page's end is known before its header is written, so the file is written forward only.
        MemoryStream& objects = *page->ObjectStream;
        MemoryStream packed;
        if (compressor.Enabled) {
            objects.Seek(0);
            const_cast<TfrCompressor&>(compressor).Compress(objects, packed);
        }
        const std::vector<std::uint8_t>& body = compressor.Enabled ? packed.Data() : objects.Data();
        const std::int64_t end = stream->Position() + kPageHeaderSize + static_cast<std::int64_t>(body.size());
        if (end > INT32_MAX)
            throw StreamError("A prepared-report file cannot grow beyond 2 GB");
        stream->WriteI32(static_cast<std::int32_t>(end));
        stream->WriteI16(page->PaperSize);
        stream->WriteI32(page->PaperWidth);
        stream->WriteI32(page->PaperHeight);
        stream->WriteU8(page->Orientation);
        stream->WriteI32(page->PaperBin);
        stream->WriteU8(page->MarginMode);
        WriteRect(*stream, page->Margins);
        stream->Write(body.data(), body.size());
        objects.Seek(objects.Size());
    }
    stream->WriteU8(Parent ? Parent->InfoMarker : 0);
}
