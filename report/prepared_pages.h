#pragma once
// A prepared report: its finished pages in order, each keeping its paper, its geometry on the
// current printer and the stream of its placed objects; and reading and writing the file form.
#include "platform/geometry.h"
#include "platform/stream.h"
#include "report/printer.h"
#include "report/running_engine.h"

#include <QPoint>
#include <cstdint>
#include <memory>
#include <vector>

class Canvas;
class TfrGlobals;
class TfrPage;
class TfrReport;

// Frees a page's object stream: one made on its own and handed to the page is deleted as usual, the
// one in the page's record (see TfrPreparedPage) only gives up its bytes.
struct TfrPageStreamDelete {
    TfrPageStreamDelete() = default;
    TfrPageStreamDelete(std::default_delete<MemoryStream>) {}
    void operator()(MemoryStream* stream) const
    {
        if (inRecord)
            (void)stream->TakeData();
        else
            delete stream;
    }
    bool inRecord = false;
};
using TfrPageStream = std::unique_ptr<MemoryStream, TfrPageStreamDelete>;

struct TfrPreparedPage {
    TfrPreparedPage();
    ~TfrPreparedPage();
    TfrPreparedPage(const TfrPreparedPage&) = delete;
    TfrPreparedPage& operator=(const TfrPreparedPage&) = delete;

    // Makes ObjectStream a new, empty stream held in this record. A page read or added thus takes one
    // block of memory for its record and stream besides the bytes, and a long list of them frees with
    // no small blocks among the large ones, which the allocator would otherwise sort out in a second
    // pass over the whole list once the memory has long left the caches.
    MemoryStream& NewObjectStream();

    TRect ScreenRect;             // set by the preview's layout (its pixels); hit tests use it
    std::int16_t PaperSize = 0;   // paper code; 256 is a custom size
    std::int32_t PaperWidth = 0;  // 0.1 mm
    std::int32_t PaperHeight = 0; // 0.1 mm
    std::uint8_t Orientation = 0; // 0 portrait, 1 landscape
    std::int32_t PaperBin = 0;    // -1 the printer's default
    std::uint8_t MarginMode = 0;  // 1: margins measured on the sheet; 0: stretched to the printable area
    TRect Margins;                // left, top, right, bottom in report units
    TfrPrinterGeometry Geometry{};
    std::uint8_t Shown = 0;       // non-zero while on screen or being printed
    TfrPageStream ObjectStream;
    std::unique_ptr<TfrPage> BuiltPage; // the objects built from ObjectStream while the page is in view

private:
    MemoryStream recordStream_; // the stream NewObjectStream hands out
};

// The hook through which page streams could be stored compressed. Nothing switches it on, and a file
// whose pages are stored compressed cannot be read.
class TfrCompressor {
public:
    virtual ~TfrCompressor() = default;
    bool Enabled = false;
    virtual void Compress(Stream& source, Stream& destination) {}
    virtual void Decompress(Stream& source, Stream& destination) {}
};

class TfrEMFPages {
public:
    // The pages keep the engine they are made under (their report's; the running one unless given)
    // and must not outlive it: its printer gives their geometry and its active page follows the page
    // whose objects are built. Pages made with no engine can only be freed.
    explicit TfrEMFPages(TfrReport* parent, TfrGlobals* engine = RunningEngine());
    ~TfrEMFPages();
    TfrEMFPages(const TfrEMFPages&) = delete;
    TfrEMFPages& operator=(const TfrEMFPages&) = delete;

    int Count() const { return static_cast<int>(pages_.size()); }
    // The page record itself, for changing ScreenRect, Shown and BuiltPage in place; raises
    // std::out_of_range for an index outside the list.
    TfrPreparedPage& Items(int index);
    const TfrPreparedPage& Items(int index) const;

    void Clear();
    // A new page with the design page's paper, at index or, for an index past the last, appended.
    void Insert(int index, const TfrPage& page);
    // Insert at the end, then OnBeginPage of the active and the top report.
    void Add(const TfrPage& page);
    void Delete(int index);

    // The pages of a prepared-report file in place of the current ones; a read error raises
    // StreamError with the current pages untouched.
    void LoadFromStream(Stream* stream);
    void SaveToStream(Stream* stream) const;

    // Builds the page's objects from its stream unless they exist.
    void LoadPageObjects(int index);
    // Rewrites the page's stream from its built objects.
    void StorePageObjects(int index);
    // Paints the page's objects fitted to rect, and lets them go again unless the page is on show.
    void Draw(int index, Canvas& canvas, const TRect& rect);
    // Hands every object of the page's stream to the export filter, each read into an object of its
    // own; BuiltPage is neither used nor built (export.cpp).
    void ExportPage(int index);
    // Raises OnObjectClick or OnMouseOverObject for the topmost object under point (report units from
    // the page's top-left corner); true when a handler ran.
    bool DispatchObjectMouse(int index, QPoint point, bool isClick, Qt::CursorShape& cursor);

    // The engine the pages were made under; raises std::logic_error when none was running.
    TfrGlobals& Globals() const;

    TfrReport* Parent = nullptr;

private:
    TfrGlobals* engine_ = nullptr;
    std::vector<std::unique_ptr<TfrPreparedPage>> pages_;
};

// The name and version of the file form, for messages.
constexpr std::uint8_t kPreparedFileVersion = 25;
