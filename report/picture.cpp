#include "report/picture.h"

#include "platform/codepage.h"
#include "report/properties.h"

#include <QFileInfo>
#include <stdexcept>
#include <unordered_map>

namespace {
// Records before version 1.1 carry no blob type.
constexpr int kFirstVersionWithBlobType = 11;
constexpr std::uint8_t kLastGraphicKind = static_cast<std::uint8_t>(GraphicKind::Jpeg);

// The live picture objects by the handle that "PICTURE" gives scripts, so that a stale or made-up
// number is recognised and ignored.
std::unordered_map<std::int32_t, TfrPictureView*>& LivePictures()
{
    static std::unordered_map<std::int32_t, TfrPictureView*> pictures;
    return pictures;
}

std::int32_t NextPictureHandle()
{
    static std::int32_t last = 0;
    return ++last;
}

constexpr NamedFlag kPictureFlagNames[] = {
    {"CENTER", picture_flag::kCenter},
    {"KEEPASPECT", picture_flag::kKeepAspect},
};
} // namespace

TfrPictureView::TfrPictureView() : pictureHandle_(NextPictureHandle())
{
    LivePictures()[pictureHandle_] = this;
    ObjectType = tcPictureView;
    Flags = picture_flag::kStretched | picture_flag::kKeepAspect;
    NamePrefix = "Picture";
}

void TfrPictureView::LoadFromStream(Stream& stream)
{
    TfrView::LoadFromStream(stream);
    const std::uint8_t kind = stream.ReadU8("the graphic kind of a picture");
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
    if (kind != 0 && kind <= kLastGraphicKind) {
        picture.Kind = static_cast<GraphicKind>(kind);
        picture.Data = stream.ReadBytes(static_cast<std::size_t>(end - position), "the graphic of a picture");
    }
    Picture = std::move(picture);
    stream.Seek(end);
}

void TfrPictureView::SaveToStream(Stream& stream)
{
    TfrView::SaveToStream(stream);
    stream.WriteU8(static_cast<std::uint8_t>(Picture.Kind));
    stream.WriteU8(BlobType);
    const std::int64_t endField = stream.Position();
    stream.WriteU32(0);
    if (!Picture.Empty())
        stream.Write(Picture.Data.data(), Picture.Data.size());
    const std::int64_t end = stream.Position();
    if (end > 0xFFFFFFFFLL)
        throw StreamError("Cannot write a picture ending at " + std::to_string(end) +
                          ": its end position has 32 bits");
    stream.Seek(endField);
    stream.WriteU32(static_cast<std::uint32_t>(end));
    stream.Seek(stream.Size());
}

TfrPictureView::~TfrPictureView()
{
    LivePictures().erase(pictureHandle_);
}

void TfrPictureView::BuildPropertyList()
{
    using namespace property_kind;
    TfrView::BuildPropertyList();
    RegisterProperty("Picture", kHasEditor);
    for (const char* name : {"Stretched", "Center", "KeepAspect"})
        RegisterProperty(name, kBoolean);
    RegisterProperty("DataField", kString | kHasEditor | kSingleObject);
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
        const auto found = LivePictures().find(value.ToInteger());
        if (found != LivePictures().end() && found->second != this)
            Picture = found->second->Picture;
    }
}

Variant TfrPictureView::QueryProperty(const std::string& name)
{
    const std::string key = UpperCase1251(name);
    Variant result = TfrView::QueryProperty(key);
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
        LoadPictureFile(EvaluateScriptArgument(p1).ToString());
}

void TfrPictureView::LoadPictureFile(const std::string& fileName)
{
    const QString path = FromProgramText(fileName);
    if (fileName.empty() || !QFileInfo(path).isFile()) {
        Picture = StoredPicture();
        return;
    }
    const std::string suffix = ToProgramText(QFileInfo(path).suffix());
    const std::string extension = LowerCase1251(suffix);
    const struct {
        const char* extension;
        GraphicKind kind;
    } kinds[] = {
        {"bmp", GraphicKind::Bitmap},   {"ico", GraphicKind::Icon}, {"wmf", GraphicKind::Metafile},
        {"emf", GraphicKind::Metafile}, {"jpg", GraphicKind::Jpeg}, {"jpeg", GraphicKind::Jpeg},
    };
    for (const auto& entry : kinds) {
        if (extension == entry.extension) {
            StoredPicture picture;
            picture.Kind = entry.kind;
            picture.Data = ReadWholeFile(path.toStdString());
            Picture = std::move(picture);
            return;
        }
    }
    throw std::runtime_error("Unknown picture file extension (." + suffix + ")");
}
