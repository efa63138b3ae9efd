#include "report/older_prepared_form.h"

#include "platform/metafile.h"
#include "report/engine.h"
#include "report/object_stream.h"
#include "report/picture.h"
#include "report/printer.h"
#include "report/report.h"
#include "report/stream_primitives.h"

#include <algorithm>
#include <string>

namespace {

// End position, paper size, width, height, orientation and margin mode.
constexpr std::int64_t kPageHeaderSize = 4 + 2 + 4 + 4 + 1 + 1;

std::string At(std::int64_t offset)
{
    return " at offset " + std::to_string(offset);
}

} // namespace

std::vector<std::unique_ptr<TfrPreparedPage>> ReadOlderPreparedForm(TfrGlobals& engine, Stream& stream,
                                                                    TfrReport* parent)
{
    TfrPrinter& printer = *engine.ReportPrinter;
    stream.SeekChecked(0, "the start of the file");
    StringList& header = *engine.WrapBuffer;
    ReadLinesZ(stream, header);
    if (!header.empty() && parent)
        parent->SelectPrinterByName(header.front());

    const std::int64_t countOffset = stream.Position();
    const std::int32_t count = stream.ReadI32("the page count");
    // Every page needs its header at least, so a count the rest of the file cannot hold is damage
    // rather than a reason to reserve memory.
    if (count > 0 && std::int64_t{count} * kPageHeaderSize > stream.Remaining())
        throw StreamError("The file holds " + std::to_string(stream.Remaining()) + " bytes after the page count" +
                          At(countOffset) + ", too few for its " + std::to_string(count) + " pages");

    std::vector<std::unique_ptr<TfrPreparedPage>> pages;
    pages.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int64_t headerStart = stream.Position();
        const std::int64_t end = stream.ReadI32("a page's end position");
        auto page = std::make_unique<TfrPreparedPage>();
        page->PaperSize = stream.ReadI16("a page's paper size");
        page->PaperWidth = stream.ReadI32("a page's paper width");
        page->PaperHeight = stream.ReadI32("a page's paper height");
        page->Orientation = stream.ReadU8("a page's orientation");
        page->MarginMode = stream.ReadU8("a page's margin mode");
        page->PaperBin = -1;
        const std::int64_t metafileStart = stream.Position();
        // The end lies after the header and within the file, so the next page never starts again
        // where this one did.
        if (end < metafileStart || end > stream.Size())
            throw StreamError("Page " + std::to_string(i + 1) + At(headerStart) + " ends at " + std::to_string(end) +
                              ", outside its data (" + std::to_string(metafileStart) + " to " +
                              std::to_string(stream.Size()) + ")");

        printer.ApplyPaperSettings(page->PaperSize, page->PaperWidth, page->PaperHeight, -1, page->Orientation,
                                   false);
        printer.GetGeometry(page->Geometry);

        TfrPictureView picture(&engine);
        picture.SetBounds(0, 0, page->Geometry.PaperW, page->Geometry.PaperH);
        try {
            picture.Picture = {GraphicKind::Metafile, Metafile::ReadFromStream(stream).Bytes()};
        } catch (const MetafileError& error) {
            throw StreamError("The metafile of page " + std::to_string(i + 1) + At(metafileStart) +
                              " is damaged: " + error.what());
        }
        page->ObjectStream = std::make_unique<MemoryStream>();
        page->ObjectStream->WriteU8(kCurrentStreamVersion);
        WriteObject(*page->ObjectStream, picture, true);
        page->ObjectStream->Seek(0);

        stream.Seek(end);
        pages.push_back(std::move(page));
    }
    return pages;
}
