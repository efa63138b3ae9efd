#pragma once
// TfrPictureView: the picture object. Its record carries the graphic in the graphic's own file form
// (BMP, metafile, ICO, JPEG); the record keeps those bytes whole, so a page stores its pictures
// again unchanged, and they are decoded when the picture is first drawn.
#include "platform/image.h"
#include "report/view.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace picture_flag {
constexpr std::uint16_t kStretched = 0x1;
constexpr std::uint16_t kCenter = 0x2;
constexpr std::uint16_t kKeepAspect = 0x4;
} // namespace picture_flag

// The kind of graphic a blob field holds.
enum TfrBlobType : std::uint8_t { btBMP = 0, btJPG = 1, btICO = 2, btWMF = 3 };

// One graphic kept as the bytes of its file, with its class as records number it (GraphicKind).
// Beware: 2 means a metafile there but an icon in TfrBlobType.
struct StoredPicture {
    GraphicKind Kind = GraphicKind::None;
    std::vector<std::uint8_t> Data;

    bool Empty() const { return Kind == GraphicKind::None; }
    bool operator==(const StoredPicture&) const = default;
};

class TfrPictureView : public TfrView {
public:
    explicit TfrPictureView(TfrGlobals* engine = RunningEngine());
    ~TfrPictureView() override;

    std::string ClassName() const override { return "TfrPictureView"; }
    void LoadFromStream(Stream& stream) override;
    void SaveToStream(Stream& stream) override;
    void WriteXml(TfrXmlElement& element) override;

    void BuildPropertyList() override;
    void AssignProperty(const std::string& name, const Variant& value) override;
    Variant QueryProperty(const std::string& name) override;
    void CallMethod(const std::string& name, const Variant& p1, const Variant& p2, const Variant& p3,
                    Variant& result) override;

    // Loads a picture file, the graphic's class chosen by the file's extension; an empty name or a
    // missing file empties the picture.
    void LoadPictureFile(const std::string& fileName);
    // The bytes of a blob field (nullopt for a null field) as the graphic BlobType names. A bitmap
    // may carry the 8-byte header that blob fields put before BMP files; it is skipped.
    void LoadFromBlob(const std::optional<std::vector<std::uint8_t>>& field);

    // Fill, the graphic placed by the flags (stretched, aspect kept, centred) and the frame. On a
    // printer bitmaps and JPEG images go as 24-bit bitmaps and icons are left out.
    void Draw(Canvas& canvas) override;
    // The graphic scaled into rect, as the canvas's device takes it.
    void DrawGraphic(Canvas& canvas, const TRect& rect, const Graphic& graphic);

    // Picture decoded, kept until Picture changes; empty when there is no graphic or its bytes do not
    // hold the graphic its kind names.
    const Graphic& DecodedPicture() const;

    StoredPicture Picture;
    std::uint8_t BlobType = btBMP;

private:
    // What the property "PICTURE" gives scripts: a number naming this object's picture while it lives.
    std::int32_t pictureHandle_;

    // The decoded graphic and what it was decoded from (the kind, the size and a hash of the bytes).
    struct DecodedCache {
        bool valid = false;
        GraphicKind kind = GraphicKind::None;
        std::size_t size = 0;
        std::size_t hash = 0;
        Graphic graphic;
    };
    mutable DecodedCache decoded_;
};
