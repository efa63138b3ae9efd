#include "report/object_stream.h"

#include "report/design_page.h"
#include "report/engine.h"
#include "report/memo.h"
#include "report/object_draw.h"
#include "report/registry.h"
#include "report/stream_primitives.h"

namespace {

// Sets an object's record form for one read or write and puts the previous one back.
class RecordModeScope {
public:
    RecordModeScope(TfrView& view, bool prepared) : view_(view), previous_(view.PreparedMode)
    {
        view_.PreparedMode = prepared ? 1 : 0;
    }
    // Runs on exceptions too, so a failed read or write does not leave the object in the other
    // form.
    ~RecordModeScope() { view_.PreparedMode = previous_; }
    RecordModeScope(const RecordModeScope&) = delete;
    RecordModeScope& operator=(const RecordModeScope&) = delete;

private:
    TfrView& view_;
    std::uint8_t previous_;
};

} // namespace

std::unique_ptr<TfrView> ReadObject(TfrGlobals& engine, Stream& stream, bool prepared)
{
    const std::int64_t offset = stream.Position();
    const std::uint8_t typeCode = stream.ReadU8("the type code of an object");
    std::string className;
    if (typeCode == tcNamedClass)
        ReadVersionedString(stream, className, engine.LoadedFormatVersion);
    std::unique_ptr<TfrView> view = CreateObjectByType(engine, typeCode, className);
    // Records carry no length, so nothing after an unknown code can be read.
    if (!view)
        throw StreamError("Unknown object type code " + std::to_string(typeCode) + " at offset " +
                          std::to_string(offset));
    RecordModeScope mode(*view, prepared);
    view->LoadFromStream(stream);
    return view;
}

std::unique_ptr<TfrView> ReadObject(Stream& stream, bool prepared)
{
    return ReadObject(Engine(), stream, prepared);
}

void WriteObject(Stream& stream, TfrView& view, bool prepared)
{
    stream.WriteU8(view.ObjectType);
    if (view.ObjectType == tcNamedClass)
        WriteText(stream, view.ClassName());
    RecordModeScope mode(view, prepared);
    view.SaveToStream(stream);
}

void ReadEachPageObject(TfrGlobals& engine, Stream& stream, const std::function<void(std::unique_ptr<TfrView>)>& take)
{
    stream.SeekChecked(0, "the start of a page stream");
    if (stream.Size() == 0)
        return;
    engine.LoadedFormatVersion = stream.ReadU8("the version of a page stream");
    while (stream.Position() < stream.Size())
        take(ReadObject(engine, stream, true));
}

void ReadPageObjects(Stream& stream, TfrPage& page)
{
    ReadEachPageObject(page.Globals(), stream, [&page](std::unique_ptr<TfrView> view) {
        if (view->ObjectType == tcMemoView && (view->Flags & memo_flag::kAutoWidth)) {
            MeasureBitmapCanvas measure(page.Globals());
            view->Draw(measure.Get());
        }
        page.Objects.push_back(std::move(view));
    });
}

void WritePageObjects(Stream& stream, TfrPage& page)
{
    page.Globals().LoadedFormatVersion = kCurrentStreamVersion;
    stream.WriteU8(kCurrentStreamVersion);
    for (const std::unique_ptr<TfrView>& view : page.Objects) {
        // A prepared record stores the evaluated lines; a page read back holds them as its source.
        view->ExpandedMemo = view->Memo;
        WriteObject(stream, *view, true);
    }
}
