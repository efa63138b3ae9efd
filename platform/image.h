#pragma once
// The graphics a picture holds: a bitmap (BMP file), a metafile (enhanced, or Windows with the
// placeable header), an icon (ICO file) or a JPEG image. A graphic keeps the bytes it was loaded
// from and writes exactly those back, so a picture read from a page stream is stored again
// unchanged. Raster kinds are decoded once, through Qt's image readers (the JPEG one runs on
// libjpeg), with a limit on the decoded size; metafiles are played onto the canvas when drawn.
#include "platform/canvas.h"
#include "platform/metafile.h"
#include "platform/talwick_error.h"

#include <QImage>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class Stream;

// Raised when bytes cannot be read as the graphic they should be.
class GraphicError : public TalwickError {
public:
    using TalwickError::TalwickError;
};

// The class of a graphic, numbered as picture records store it.
enum class GraphicKind : std::uint8_t {
    None = 0,
    Bitmap = 1,
    Metafile = 2,
    Icon = 3,
    Jpeg = 4,
};

// The most a decoded image may take, in megabytes (4 bytes a pixel): about 8,000 × 8,000 pixels.
constexpr int kImageAllocationLimitMegabytes = 256;

// Decodes a device-independent bitmap as metafile records and pattern brushes hold it: the header
// (BITMAPCOREHEADER, BITMAPINFOHEADER or a later one, with masks and colour table) and the pixel
// rows, which may follow the header at once or lie elsewhere. Uncompressed and RLE rows are read;
// a damaged or unsupported bitmap gives a null image.
QImage DecodeDib(std::span<const std::uint8_t> header, std::span<const std::uint8_t> pixels);
// The bytes of a packed DIB before its rows: header, masks and colour table of RGB entries; 0 when
// the header is not one of the known forms.
std::size_t DibInfoSize(std::span<const std::uint8_t> dib);

class Graphic {
public:
    // No graphic.
    Graphic() = default;

    // The graphic of the stated kind in bytes (a BMP, ICO or JPEG file, or a metafile); raises
    // GraphicError when they do not hold one. None gives the empty graphic.
    static Graphic Load(std::span<const std::uint8_t> bytes, GraphicKind kind);
    // The kind found in the bytes' signature: BMP "BM", ICO 0 0 1 0, JPEG FF D8, an enhanced or
    // placeable metafile header; None when no signature fits.
    static GraphicKind DetectKind(std::span<const std::uint8_t> bytes);
    // Load with the detected kind; raises GraphicError when none fits.
    static Graphic Load(std::span<const std::uint8_t> bytes);
    // A metafile from the stream's position; the stream is left just after it (MetafileError).
    static Graphic ReadMetafile(Stream& stream);
    // The file at path (UTF-8); its extension picks the kind (KindForExtension: bmp, ico, wmf/emf,
    // jpg/jpeg, any case), not its bytes. An unlisted extension raises GraphicError "Unknown picture
    // file extension (.ext)"; a file that cannot be read raises StreamError.
    static Graphic LoadFromFile(const std::string& path);
    // The kind for a file's extension, as LoadFromFile chooses it; nullopt when there is none.
    static std::optional<GraphicKind> KindForExtension(std::string_view extension);

    GraphicKind Kind() const { return data_ ? data_->kind : GraphicKind::None; }
    // True without a graphic, and for a graphic with no pixels (a metafile whose size is zero or
    // negative): there is nothing to draw.
    bool IsEmpty() const { return Width() <= 0 || Height() <= 0; }
    // Natural size in pixels: an image's own, a metafile's at 96 pixels an inch.
    int Width() const;
    int Height() const;

    // The bytes the graphic was loaded from; SaveToStream writes them.
    std::span<const std::uint8_t> Bytes() const;
    void SaveToStream(Stream& stream) const;

    // The decoded image of a bitmap, icon or JPEG image (an icon with its transparency); null for a
    // metafile and without a graphic.
    const QImage& Image() const;
    // The metafile; null for the other kinds.
    const Metafile* AsMetafile() const { return data_ && data_->metafile ? &*data_->metafile : nullptr; }
    // A raster graphic drawn at (0, 0) on a white 24-bit bitmap of its size, the form printers get.
    QImage ToBitmap24() const;

    // Scaled into rect: an image is stretched, a metafile played into it. Nothing for an empty one.
    void Draw(Canvas& canvas, const TRect& rect) const;

    bool operator==(const Graphic& other) const;

private:
    struct Data {
        GraphicKind kind = GraphicKind::None;
        std::vector<std::uint8_t> bytes;
        QImage image;
        std::optional<Metafile> metafile;
    };

    explicit Graphic(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

    std::shared_ptr<const Data> data_;
};
