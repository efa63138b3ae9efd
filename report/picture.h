#pragma once
// TfrPictureView: the picture object. Its record carries the graphic in the graphic's own file form
// (BMP, metafile, ICO, JPEG); this module keeps those bytes whole, decoding is the drawing side's.
#include "report/view.h"

#include <cstdint>
#include <vector>

namespace picture_flag {
constexpr std::uint16_t kStretched = 0x1;
constexpr std::uint16_t kCenter = 0x2;
constexpr std::uint16_t kKeepAspect = 0x4;
} // namespace picture_flag

// The kind of graphic a blob field holds.
enum TfrBlobType : std::uint8_t { btBMP = 0, btJPG = 1, btICO = 2, btWMF = 3 };

// The byte that tells the graphic's class in a record. Note: 2 is a metafile here, an icon in TfrBlobType.
enum class GraphicKind : std::uint8_t { None = 0, Bitmap = 1, Metafile = 2, Icon = 3, Jpeg = 4 };

// One graphic, held as its file bytes.
struct StoredPicture {
    GraphicKind Kind = GraphicKind::None;
    std::vector<std::uint8_t> Data;

    bool Empty() const { return Kind == GraphicKind::None; }
    bool operator==(const StoredPicture&) const = default;
};

class TfrPictureView : public TfrView {
public:
    TfrPictureView();
    ~TfrPictureView() override;

    std::string ClassName() const override { return "TfrPictureView"; }
    void LoadFromStream(Stream& stream) override;
    void SaveToStream(Stream& stream) override;

    void BuildPropertyList() override;
    void AssignProperty(const std::string& name, const Variant& value) override;
    Variant QueryProperty(const std::string& name) override;
    void CallMethod(const std::string& name, const Variant& p1, const Variant& p2, const Variant& p3,
                    Variant& result) override;

    // Loads a picture file, the graphic's class chosen by the file's extension; an empty name or a
    // missing file empties the picture.
    void LoadPictureFile(const std::string& fileName);

    StoredPicture Picture;
    std::uint8_t BlobType = btBMP;

private:
    // What the property "PICTURE" gives scripts: a number naming this object's picture while it lives.
    std::int32_t pictureHandle_;
};
