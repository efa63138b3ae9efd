#include "report/picture.h"

#include "building/script/variables.h"
#include "platform/codepage.h"
#include "platform/rounding.h"
#include "report/engine.h"
#include "report/locale.h"
#include "report/object_draw.h"
#include "report/properties.h"

#include <QFileInfo>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace {
// Records before version 1.1 carry no blob type.
constexpr int kFirstVersionWithBlobType = 11;
// The loader treats a kind above this as unknown and keeps no bytes for it, so Jpeg has to remain
// the highest kind.
constexpr std::uint8_t kLastGraphicKind = static_cast<std::uint8_t>(GraphicKind::Jpeg);

// The pictures are registered with the engine they were made under. A picture made with no engine
// running has no handle, and scripts cannot name it.
std::int32_t RegisterLivePicture(TfrGlobals* engine, TfrPictureView* picture)
{
    if (!engine)
        return 0;
    const std::int32_t handle = ++engine->LastPictureHandle;
    engine->LivePictures[handle] = picture;
    return handle;
}

void UnregisterLivePicture(TfrGlobals& engine, std::int32_t handle, const TfrPictureView* picture)
{
    if (handle == 0)
        return;
    auto& pictures = engine.LivePictures;
    const auto found = pictures.find(handle);
    if (found != pictures.end() && found->second == picture)
        pictures.erase(found);
}

TfrPictureView* LivePicture(const TfrGlobals* engine, std::int32_t handle)
{
    if (handle == 0 || !engine)
        return nullptr;
    const auto& pictures = engine->LivePictures;
    const auto found = pictures.find(handle);
    return found == pictures.end() ? nullptr : found->second;
}

// The text an empty picture shows in a designer; the string table has none, so only the fill shows.
constexpr int kEmptyPictureText = 55228;

// The header some databases put before a BMP file in a blob field: 16-bit 1, 16-bit 256, then the
// 32-bit count of the bytes after the header.
constexpr std::size_t kBlobBitmapHeaderSize = 8;

constexpr struct {
    const char* name;
    TfrBlobType value;
} kBlobTypeConstants[] = {{"btBMP", btBMP}, {"btJPG", btJPG}, {"btICO", btICO}, {"btWMF", btWMF}};

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int Round(double value)
{
    return RoundHalfEven32(value);
}

// For comparison in memory only: std::hash may give other values in another build, so the result
// must not be stored in a file.
std::size_t HashOf(const std::vector<std::uint8_t>& bytes)
{
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The result is a view into the caller's bytes and is valid only as long as they are. A header
// announcing 1000 bytes is removed only from a field of exactly 1008.
std::span<const std::uint8_t> WithoutBlobBitmapHeader(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kBlobBitmapHeaderSize)
        return bytes;
    // The low byte comes first, so the bytes 0 and 1 read as 256.
    const auto u16 = [&](std::size_t at) { return bytes[at] | bytes[at + 1] << 8; };
    const std::uint32_t length = static_cast<std::uint32_t>(u16(4)) | static_cast<std::uint32_t>(u16(6)) << 16;
    // All three fields must match. A plain BMP file begins with the letters BM, which do not read
    // as 1, so it is returned whole.
    if (u16(0) == 1 && u16(2) == 256 && length == bytes.size() - kBlobBitmapHeaderSize)
        return bytes.subspan(kBlobBitmapHeaderSize);
    return bytes;
}

constexpr NamedFlag kPictureFlagNames[] = {
    {"CENTER", picture_flag::kCenter},
    {"KEEPASPECT", picture_flag::kKeepAspect},
};
} // namespace

TfrPictureView::TfrPictureView(TfrGlobals* engine) : TfrView(engine), pictureHandle_(RegisterLivePicture(engine, this))
{
    ObjectType = tcPictureView;
    Flags = picture_flag::kStretched | picture_flag::kKeepAspect;
    NamePrefix = "Picture";
    // Scripts and expressions name the blob types by these constants.
    if (TfrVariables* constants = engine ? engine->BuiltInConstants.get() : nullptr) {
        for (const auto& constant : kBlobTypeConstants)
            constants->SetValueByName(constant.name, Variant(static_cast<std::int32_t>(constant.value)));
    }
}

void TfrPictureView::LoadFromStream(Stream& stream)
{
    TfrView::LoadFromStream(stream);
    const std::uint8_t kind = stream.ReadU8("the graphic kind of a picture");
    // An older record leaves BlobType as it was, which is btBMP in a new object.
    if (RecordVersion() >= kFirstVersionWithBlobType)
        BlobType = stream.ReadU8("the blob type of a picture");
    const std::int64_t dataStart = stream.Position();
    const std::uint32_t end = stream.ReadU32("the end position of a picture");
    const std::int64_t position = stream.Position();
    // The end lies within the stream and after the field: a position before it would read the
    // same records again.
    if (end < position || end > stream.Size())
        throw StreamError("Picture data at offset " + std::to_string(dataStart) + " ends at " +
                          std::to_string(end) + ", outside " + std::to_string(position) + " to " +
                          std::to_string(stream.Size()));
    StoredPicture picture;
    // Kind 0 and unknown kinds leave the picture empty; their data is passed over by the seek at
    // the end.
    if (kind != 0 && kind <= kLastGraphicKind) {
        picture.Kind = static_cast<GraphicKind>(kind);
        picture.Data = stream.ReadBytes(static_cast<std::size_t>(end - position), "the graphic of a picture");
    }
    // Assigned only once the bytes are in, so a failed read leaves the previous picture in place.
    Picture = std::move(picture);
    stream.Seek(end);
}

void TfrPictureView::SaveToStream(Stream& stream)
{
    TfrView::SaveToStream(stream);
    stream.WriteU8(static_cast<std::uint8_t>(Picture.Kind));
    stream.WriteU8(BlobType);
    // The end is known only after the data is written, so a zero holds its place and is
    // overwritten later. With the field at 100 and 50 bytes of data, the data starts at 104 and
    // the field receives 154.
    const std::int64_t endField = stream.Position();
    stream.WriteU32(0);
    // The kind decides: a picture of kind None writes no data, even if Data holds bytes.
    if (!Picture.Empty())
        stream.Write(Picture.Data.data(), Picture.Data.size());
    const std::int64_t end = stream.Position();
    if (end > 0xFFFFFFFFLL)
        throw StreamError("Cannot write a picture ending at " + std::to_string(end) +
                          ": its end position has 32 bits");
    stream.Seek(endField);
    stream.WriteU32(static_cast<std::uint32_t>(end));
    // Back behind the data, or the next record would overwrite it.
    stream.Seek(end);
}

TfrPictureView::~TfrPictureView()
{
    // A picture that outlives its engine has no table to leave: it went with the engine.
    if (GlobalsStillRunning())
        UnregisterLivePicture(Globals(), pictureHandle_, this);
}

void TfrPictureView::BuildPropertyList()
{
    using namespace property_kind;
    TfrView::BuildPropertyList();
    RegisterProperty("Picture", kHasEditor);
    for (const char* name : {"Stretched", "Center", "KeepAspect"})
        RegisterProperty(name, kBoolean);
    RegisterProperty("DataField", kString | kHasEditor | kSingleObject);
    // Names and values pair up by position, so both lists must keep the same order.
    RegisterEnumProperty("BlobType", "btBMP;btJPG;btICO;btWMF",
                         {Variant(btBMP), Variant(btJPG), Variant(btICO), Variant(btWMF)});
}

void TfrPictureView::AssignProperty(const std::string& name, const Variant& value)
{
    TfrView::AssignProperty(name, value);
    const std::string key = UpperCase1251(name);
    AssignNamedFlag(kPictureFlagNames, key, value);
    if (key == "BLOBTYPE") {
        BlobType = static_cast<std::uint8_t>(value.ToInteger());
    } else if (key == "PICTURE") {
        const TfrPictureView* source = LivePicture(GlobalsIfAny(), value.ToInteger());
        if (source && source != this)
            Picture = source->Picture;
    }
}

Variant TfrPictureView::QueryProperty(const std::string& name)
{
    const std::string key = UpperCase1251(name);
    Variant result = TfrView::QueryProperty(key);
    // The base class answers first, and null means it does not know the name, so the search goes
    // on to the flags and then to this class's own properties.
    if (!result.IsNull())
        return result;
    result = QueryNamedFlag(kPictureFlagNames, key);
    if (!result.IsNull())
        return result;
    if (key == "BLOBTYPE")
        return Variant(static_cast<std::int32_t>(BlobType));
    if (key == "PICTURE")
        return Variant(pictureHandle_);
    return Variant::Null();
}

void TfrPictureView::CallMethod(const std::string& name, const Variant& p1, const Variant& p2,
                                const Variant& p3, Variant& result)
{
    TfrView::CallMethod(name, p1, p2, p3, result);
    if (name == "LOADFROMFILE")
        LoadPictureFile(EvaluateScriptArgument(Globals(), p1).ToString());
}

void TfrPictureView::LoadPictureFile(const std::string& fileName)
{
    const QString path = FromProgramText(fileName);
    if (fileName.empty() || !QFileInfo(path).isFile()) {
        Picture = StoredPicture();
        return;
    }
    // The suffix is the part after the last dot, without the dot: "a.b.bmp" gives "bmp".
    const std::string suffix = ToProgramText(QFileInfo(path).suffix());
    // Only the extension is looked at here. A file whose content does not match is still stored
    // and shows as an empty picture when drawn. An unknown extension raises an error and leaves
    // the old picture in place.
    if (const std::optional<GraphicKind> kind = Graphic::KindForExtension(suffix)) {
        StoredPicture picture;
        picture.Kind = *kind;
        picture.Data = ReadWholeFile(path.toStdString());
        Picture = std::move(picture);
        return;
    }
    throw GraphicError("Unknown picture file extension (." + suffix + ")");
}

void TfrPictureView::LoadFromBlob(const std::optional<std::vector<std::uint8_t>>& field)
{
    // Indexed by TfrBlobType, so the order must follow that enumeration: btICO, 2, picks Icon.
    constexpr GraphicKind kKindByBlobType[] = {GraphicKind::Bitmap, GraphicKind::Jpeg, GraphicKind::Icon,
                                               GraphicKind::Metafile};
    StoredPicture picture;
    // A null field or a blob type beyond the table, such as 7, empties the picture instead of
    // keeping the previous one.
    if (field && BlobType < std::size(kKindByBlobType)) {
        picture.Kind = kKindByBlobType[BlobType];
        const std::span<const std::uint8_t> bytes =
            picture.Kind == GraphicKind::Bitmap ? WithoutBlobBitmapHeader(*field) : std::span<const std::uint8_t>(*field);
        picture.Data.assign(bytes.begin(), bytes.end());
    }
    Picture = std::move(picture);
}

const Graphic& TfrPictureView::DecodedPicture() const
{
    // Picture is a public field that can change without notice, so its bytes are hashed on each
    // call; that costs a pass over the data but spares the far dearer decoding.
    const std::size_t hash = HashOf(Picture.Data);
    if (decoded_.valid && decoded_.kind == Picture.Kind && decoded_.size == Picture.Data.size() &&
        decoded_.hash == hash)
        return decoded_.graphic;
    // The cache is marked valid before decoding, so damaged bytes are tried once and the empty
    // graphic is returned from then on.
    decoded_ = DecodedCache{true, Picture.Kind, Picture.Data.size(), hash, Graphic()};
    try {
        decoded_.graphic = Graphic::Load(Picture.Data, Picture.Kind);
    } catch (const GraphicError&) {
        // Kept as bytes and written back unchanged; drawn as an empty picture.
    } catch (const MetafileError&) {
    }
    return decoded_.graphic;
}

void TfrPictureView::Draw(Canvas& canvas)
{
    PrepareDraw(canvas);
    ApplyScale();
    FillBackground();
    const TfrGlobals& engine = Globals();
    const Graphic& graphic = DecodedPicture();
    if (engine.SuppressDrawing) {
        // Nothing is painted.
    } else if (graphic.IsEmpty()) {
        if (engine.RenderMode == rmDesign) {
            Font font;
            font.name = "Arial";
            font.size = 8;
            font.charset = engine.DefaultCharset;
            canvas.SetFont(font);
            canvas.TextRect(DrawRect, ClampToInt(std::int64_t{Left} + 20), ClampToInt(std::int64_t{Top} + 3),
                            ResourceText(kEmptyPictureText));
            // The designer's empty-picture bitmap would follow at (Left + 1, Top + 2); the program has none.
        }
    } else {
        const double pw = graphic.Width();
        const double ph = graphic.Height();
        const std::int64_t drawWidth = std::int64_t{DrawRect.Right} - DrawRect.Left;
        const std::int64_t drawHeight = std::int64_t{DrawRect.Bottom} - DrawRect.Top;
        std::int64_t left = DrawRect.Left, top = DrawRect.Top, right = DrawRect.Right, bottom = DrawRect.Bottom;
        if (Flags & picture_flag::kStretched) {
            if (Flags & picture_flag::kKeepAspect) {
                const double kx = Width / pw;
                const double ky = Height / ph;
                if (kx < ky)
                    bottom = top + Round(ph * kx);
                else
                    right = left + Round(pw * ky);
                if (Flags & picture_flag::kCenter) {
                    const std::int64_t dx = (drawWidth - (right - left)) / 2;
                    const std::int64_t dy = (drawHeight - (bottom - top)) / 2;
                    left += dx;
                    right += dx;
                    top += dy;
                    bottom += dy;
                }
            }
        } else {
            // The natural size at the drawing's scale, not clipped to the object.
            const std::int64_t naturalWidth = Round(pw * ZoomX);
            const std::int64_t naturalHeight = Round(ph * ZoomY);
            if (Flags & picture_flag::kCenter) {
                left += (drawWidth - naturalWidth) / 2;
                top += (drawHeight - naturalHeight) / 2;
            }
            right = left + naturalWidth;
            bottom = top + naturalHeight;
        }
        DrawGraphic(canvas, TRect{ClampToInt(left), ClampToInt(top), ClampToInt(right), ClampToInt(bottom)}, graphic);
    }
    DrawBorder();
    RestoreGeometry();
}

void TfrPictureView::DrawGraphic(Canvas& canvas, const TRect& rect, const Graphic& graphic)
{
    // Metafiles are drawn directly on printers too, which keeps them as drawing commands instead
    // of turning them into pixels.
    if (!ToPrinter || graphic.Kind() == GraphicKind::Metafile) {
        graphic.Draw(canvas, rect);
        return;
    }
    // Printer drivers get device-independent 24-bit pixels rather than the decoded image; icons
    // are not printed.
    if (graphic.Kind() == GraphicKind::Bitmap || graphic.Kind() == GraphicKind::Jpeg) {
        const QImage bitmap = graphic.ToBitmap24();
        if (!bitmap.isNull())
            canvas.StretchDraw(rect, bitmap);
    }
}
