#include "platform/image.h"

#include "platform/metafile_reader.h"
#include "platform/stream.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cctype>

namespace {

// The most pixels a decoded image may have: the allocation limit at four bytes a pixel.
constexpr std::int64_t kMaxPixels = static_cast<std::int64_t>(kImageAllocationLimitMegabytes) * 1024 * 1024 / 4;

// Decodes bytes in one format only; a null image and the reader's reason when they do not hold it.
QImage ReadImage(std::span<const std::uint8_t> bytes, const char* format, QString& error)
{
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
    reader.setAllocationLimit(kImageAllocationLimitMegabytes);
    const QSize size = reader.size();
    if (size.isValid() && static_cast<std::int64_t>(size.width()) * size.height() > kMaxPixels) {
        error = QStringLiteral("%1 × %2 pixels is more than an image may have").arg(size.width()).arg(size.height());
        return QImage();
    }
    QImage image;
    if (!reader.read(&image)) {
        error = reader.errorString();
        return QImage();
    }
    // Qt keeps the indices a colour table shorter than the depth leaves without a colour, and reads
    // past the table when it converts or draws them: the table is completed with black.
    const int colours = image.format() == QImage::Format_Indexed8 ? 256
                        : image.depth() == 1                      ? 2
                                                                  : 0;
    if (colours > 0 && image.colorCount() < colours) {
        QList<QRgb> table = image.colorTable();
        table.resize(colours, qRgb(0, 0, 0));
        image.setColorTable(table);
    }
    return image;
}

// Low byte first, whatever the machine's byte order: the value 0x1234 in 4 bytes is appended as 34
// 12 00 00.
void Append(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The sizes of header Qt's reader takes besides the core one: the first and the last.
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kLargestInfoHeaderSize = 124;

// The bytes of a core header with its colour table of three bytes an entry.
std::size_t CoreInfoSize(std::uint16_t bitCount)
{
    return kCoreHeaderSize + (bitCount <= 8 ? (std::size_t{1} << bitCount) * 3 : 0);
}

// The colour masks behind the first info header, whose fields have no room for them.
std::size_t MaskBytes(std::uint32_t headerSize, std::uint32_t compression)
{
    constexpr std::uint32_t kBitfields = 3;
    constexpr std::uint32_t kAlphaBitfields = 6;
    if (headerSize != kInfoHeaderSize)
        return 0;
    return compression == kBitfields ? 12 : compression == kAlphaBitfields ? 16 : 0;
}

std::string Lower(std::string_view text)
{
    std::string result(text);
    // The parameter is unsigned because std::tolower is undefined for negative values, which plain
    // char may give for the bytes of UTF-8 text.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

} // namespace

std::size_t DibInfoSize(std::span<const std::uint8_t> dib)
{
    RecordReader reader(dib);
    const std::uint32_t headerSize = reader.U32();
    if (!reader.Ok())
        return 0;
    if (headerSize == kCoreHeaderSize) {
        reader.Seek(10);
        const std::size_t total = CoreInfoSize(reader.U16());
        return reader.Ok() && total <= dib.size() ? total : 0;
    }
    if (headerSize < kInfoHeaderSize || headerSize > dib.size())
        return 0;
    reader.Seek(14);
    const std::uint16_t bitCount = reader.U16();
    const std::uint32_t compression = reader.U32();
    reader.Seek(32);
    const std::uint64_t used = reader.U32();
    if (!reader.Ok())
        return 0;
    const std::uint64_t colours = used != 0 ? used : (bitCount <= 8 ? std::uint64_t{1} << bitCount : 0);
    const std::uint64_t total = headerSize + MaskBytes(headerSize, compression) + 4 * colours;
    return total <= dib.size() ? static_cast<std::size_t>(total) : 0;
}

namespace {

constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;

// Bytes of one row, rounded up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, so (120 +
// 31) / 32 = 4 words, 16 bytes.
std::uint64_t Stride(std::uint64_t width, std::uint32_t bitCount)
{
    return (width * bitCount + 31) / 32 * 4;
}

// How many bytes of header, masks and colour table Qt's reader takes, as the header states them (the
// header is whole: as many bytes as its first field says, at least). Unlike a packed DIB's layout,
// only paletted pictures count their table, and no more than 256 colours of it.
std::size_t InfoExtent(std::span<const std::uint8_t> header)
{
    RecordReader reader(header);
    const std::uint32_t headerSize = reader.U32();
    if (headerSize == kCoreHeaderSize) {
        reader.Seek(10);
        return CoreInfoSize(reader.U16());
    }
    reader.Seek(14);
    const std::uint16_t bitCount = reader.U16();
    const std::uint32_t compression = reader.U32();
    reader.Seek(32);
    const std::uint32_t used = reader.U32();
    const std::size_t colours =
        bitCount > 8 ? 0 : (used != 0 ? std::min<std::uint32_t>(used, 256) : std::size_t{1} << bitCount);
    return headerSize + MaskBytes(headerSize, compression) + 4 * colours;
}

// Overwrites four bytes of an existing header in place, low byte first, where Append adds to the
// end.
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// RLE8 or RLE4 rows expanded into bottom-up rows of 8 or 4 bits, index 0 where the runs skip.
std::vector<std::uint8_t> ExpandRunLengths(std::span<const std::uint8_t> encoded, std::uint32_t width,
                                           std::uint32_t height, bool fourBits, std::uint64_t stride)
{
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(stride * height), 0);
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    // Stores one pixel and moves right. Pixels outside the picture are dropped, but x still
    // advances, so a run too long does not spill into the next row. With 4 bits the even x takes
    // the high half: x = 3 is the low half of byte 1.
    auto put = [&](std::uint8_t index) {
        if (x < width && y < height) {
            std::uint8_t& byte = rows[static_cast<std::size_t>(y * stride + (fourBits ? x / 2 : x))];
            if (!fourBits)
                byte = index;
            else if (x % 2 == 0)
                byte = static_cast<std::uint8_t>((byte & 0x0F) | (index << 4));
            else
                byte = static_cast<std::uint8_t>((byte & 0xF0) | (index & 0x0F));
        }
        ++x;
    };
    std::size_t at = 0;
    while (at + 1 < encoded.size() && y < height) {
        const std::uint8_t count = encoded[at];
        const std::uint8_t value = encoded[at + 1];
        at += 2;
        if (count > 0) {
            // RLE4 runs alternate between the two halves of the byte: a count of 5 with 0x12
            // paints 1 2 1 2 1. The test of x ends the run at the right edge.
            for (std::uint8_t i = 0; i < count && x < width; ++i)
                put(fourBits ? static_cast<std::uint8_t>(i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // move right and up
            if (at + 1 >= encoded.size())
                break;
            // The move may land outside the picture: put then stores nothing, and the outer loop
            // ends once y reaches the height.
            x += encoded[at];
            y += encoded[at + 1];
            at += 2;
        } else { // value pixels as they are, padded to 16 bits
            // Five RLE4 pixels take 3 bytes, and the step after the loop moves on by 4 to the next
            // 16-bit boundary. If the padding is missing at the very end, the outer loop simply
            // stops.
            const std::size_t bytes = fourBits ? (value + 1u) / 2 : value;
            if (at + bytes > encoded.size())
                break;
            for (std::uint8_t i = 0; i < value; ++i) {
                const std::uint8_t byte = encoded[at + (fourBits ? i / 2 : i)];
                put(fourBits ? static_cast<std::uint8_t>(i % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte);
            }
            at += (bytes + 1) / 2 * 2;
        }
    }
    return rows;
}

} // namespace

QImage DecodeDib(std::span<const std::uint8_t> header, std::span<const std::uint8_t> pixels)
{
    if (header.size() < 12 || header.size() > kMetafileMaxBytes || pixels.size() > kMetafileMaxBytes)
        return QImage();
    // Qt's reader leaves rows it cannot read, and pixels that runs skip, as the memory held them:
    // the rows are given to it complete and uncompressed, what runs skip and a missing last row
    // black. It reads as much header, masks and colour table as the header states, however few bytes
    // came: what is missing of them (a pixel offset or a record that cuts them short) is zero here.
    const std::uint32_t headerSize = RecordReader(header).U32();
    if (headerSize != kCoreHeaderSize && (headerSize < kInfoHeaderSize || headerSize > kLargestInfoHeaderSize))
        return QImage();
    std::vector<std::uint8_t> info(header.begin(), header.end());
    info.resize(std::max<std::size_t>(info.size(), headerSize), 0);
    info.resize(std::max(info.size(), InfoExtent(info)), 0);
    RecordReader reader(info);
    reader.Skip(4);
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bitCount = 0;
    std::uint32_t compression = 0;
    if (headerSize == kCoreHeaderSize) {
        width = reader.U16();
        height = reader.U16();
        reader.Skip(2);
        bitCount = reader.U16();
    } else {
        width = reader.I32();
        height = reader.I32();
        reader.Skip(2);
        bitCount = reader.U16();
        compression = reader.U32();
    }
    const std::int64_t rowsCount = height < 0 ? -height : height;
    if (!reader.Ok() || width <= 0 || rowsCount == 0 || width * rowsCount > kMaxPixels || bitCount == 0 ||
        bitCount > 32)
        return QImage();
    const std::uint64_t stride = Stride(static_cast<std::uint64_t>(width), bitCount);
    const std::uint64_t rowsSize = stride * static_cast<std::uint64_t>(rowsCount);
    std::vector<std::uint8_t> rows;
    if ((compression == kRle8 && bitCount == 8) || (compression == kRle4 && bitCount == 4)) {
        // Runs may skip whole rows in a few bytes; a picture far larger than its runs could paint
        // is taken for damage, so that decoding costs no more than a bounded amount a byte.
        constexpr std::uint64_t kPixelsPerRunByte = 1024;
        if (height < 0 || static_cast<std::uint64_t>(width * rowsCount) > (pixels.size() + 256) * kPixelsPerRunByte)
            return QImage(); // run lengths are bottom-up only
        rows = ExpandRunLengths(pixels, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                                compression == kRle4, stride);
        PutU32(info, 16, 0); // uncompressed now
        PutU32(info, 20, 0);
    } else {
        // Writers that leave out the last row's padding are common; a bitmap shorter than that is damaged.
        if (pixels.size() + stride < rowsSize)
            return QImage();
        rows.assign(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(pixels.size(), rowsSize)));
        rows.resize(static_cast<std::size_t>(rowsSize), 0);
    }
    // A BMP file is the DIB behind a 14-byte file header that says where the rows begin.
    std::vector<std::uint8_t> file{'B', 'M'};
    const std::uint32_t offset = 14 + static_cast<std::uint32_t>(info.size());
    Append(file, offset + static_cast<std::uint32_t>(rows.size()), 4);
    Append(file, 0, 4);
    Append(file, offset, 4);
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), rows.begin(), rows.end());
    QString error;
    return ReadImage(file, "bmp", error);
}

namespace {

// A BMP file: the DIB after its 14-byte file header, its rows where the header says.
QImage DecodeBitmapFile(std::span<const std::uint8_t> bytes)
{
    constexpr std::size_t kFileHeader = 14;
    RecordReader reader(bytes, 10);
    const std::uint32_t rowsOffset = reader.U32();
    if (!reader.Ok() || bytes.size() < kFileHeader || bytes[0] != 'B' || bytes[1] != 'M')
        return QImage();
    const std::span<const std::uint8_t> dib = bytes.subspan(kFileHeader);
    std::size_t infoSize = DibInfoSize(dib);
    // Files whose colour table is shorter than its header says put their rows after what they hold.
    if (rowsOffset > kFileHeader && rowsOffset - kFileHeader < infoSize && rowsOffset - kFileHeader >= 12)
        infoSize = rowsOffset - kFileHeader;
    // The shortening above cannot give a size to a header that has none, since no offset is less
    // than 0.
    if (infoSize == 0)
        return QImage();
    // Skips a gap between colour table and rows: an offset of 62 less the 14-byte file header is
    // 48, eight bytes past a 40-byte header. An offset inside the file header counts as none, and
    // the rows follow the table.
    const std::size_t rowsStart = std::max<std::size_t>(infoSize, rowsOffset >= kFileHeader ? rowsOffset - kFileHeader : 0);
    // As rowsStart is never below infoSize, this also ensures that both parts taken from dib lie
    // within it.
    if (rowsStart > dib.size())
        return QImage();
    return DecodeDib(dib.first(infoSize), dib.subspan(rowsStart));
}

} // namespace

// Graphic.

GraphicKind Graphic::DetectKind(std::span<const std::uint8_t> bytes)
{
    auto startsWith = [&](std::initializer_list<std::uint8_t> prefix) {
        return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
    };
    if (startsWith({'B', 'M'}))
        return GraphicKind::Bitmap;
    if (startsWith({0, 0, 1, 0}))
        return GraphicKind::Icon;
    if (startsWith({0xFF, 0xD8}))
        return GraphicKind::Jpeg;
    // The order of these tests does not matter, as no two of the signatures share a first byte.
    if (Metafile::HasSignature(bytes))
        return GraphicKind::Metafile;
    return GraphicKind::None;
}

Graphic Graphic::Load(std::span<const std::uint8_t> bytes)
{
    // Looks at the signature only: data that begins well but is damaged further on raises its
    // error in the decoder instead.
    const GraphicKind kind = DetectKind(bytes);
    if (kind == GraphicKind::None)
        throw GraphicError("Unknown picture format: the data is no bitmap, icon, JPEG image or metafile");
    return Load(bytes, kind);
}

Graphic Graphic::Load(std::span<const std::uint8_t> bytes, GraphicKind kind)
{
    auto data = std::make_shared<Data>();
    data->kind = kind;
    QString error;
    switch (kind) {
    case GraphicKind::None: return Graphic();
    case GraphicKind::Metafile:
        // The metafile holds its own bytes, so this branch returns without filling data->bytes.
        // Its error is rethrown as a GraphicError, so that a caller of Load meets one type for
        // damaged data of whichever kind.
        try {
            data->metafile = Metafile::FromBytes(bytes);
        } catch (const MetafileError& e) {
            throw GraphicError(e.what());
        }
        return Graphic(std::move(data));
    case GraphicKind::Bitmap:
        data->image = DecodeBitmapFile(bytes);
        if (data->image.isNull())
            throw GraphicError("Bitmap image is not valid: no BMP file of a size a picture may have");
        break;
    case GraphicKind::Icon:
        data->image = ReadImage(bytes, "ico", error);
        if (data->image.isNull())
            throw GraphicError("Icon image is not valid: " + error.toStdString());
        break;
    case GraphicKind::Jpeg:
        data->image = ReadImage(bytes, "jpeg", error);
        if (data->image.isNull())
            throw GraphicError("JPEG image is not valid: " + error.toStdString());
        break;
    // Reached when a number outside the enumeration was cast to GraphicKind.
    default: throw GraphicError("Unknown graphic kind " + std::to_string(static_cast<int>(kind)));
    }
    // The whole input is kept, with any bytes behind the image, so that saving gives back exactly
    // what was loaded.
    data->bytes.assign(bytes.begin(), bytes.end());
    return Graphic(std::move(data));
}

Graphic Graphic::ReadMetafile(Stream& stream)
{
    auto data = std::make_shared<Data>();
    data->kind = GraphicKind::Metafile;
    // Errors pass through as Metafile raises them, unlike in Load.
    data->metafile = Metafile::ReadFromStream(stream);
    return Graphic(std::move(data));
}

std::optional<GraphicKind> Graphic::KindForExtension(std::string_view extension)
{
    const std::string lower = Lower(extension);
    if (lower == "bmp")
        return GraphicKind::Bitmap;
    if (lower == "ico")
        return GraphicKind::Icon;
    if (lower == "wmf" || lower == "emf")
        return GraphicKind::Metafile;
    if (lower == "jpg" || lower == "jpeg")
        return GraphicKind::Jpeg;
    return std::nullopt;
}

Graphic Graphic::LoadFromFile(const std::string& path)
{
    // A dot counts only after the last slash: "a.b/readme" has no extension, "a.b/x.BMP" has
    // "BMP". An unknown extension is refused before the file is opened.
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    const std::string extension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(dot + 1) : std::string();
    const std::optional<GraphicKind> kind = KindForExtension(extension);
    if (!kind)
        throw GraphicError("Unknown picture file extension (." + extension + ")");
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    return Load(bytes, *kind);
}

int Graphic::Width() const
{
    if (!data_)
        return 0;
    return data_->metafile ? data_->metafile->Width() : data_->image.width();
}

int Graphic::Height() const
{
    if (!data_)
        return 0;
    return data_->metafile ? data_->metafile->Height() : data_->image.height();
}

// The span points into the shared data and is valid only while some Graphic still holds it.
std::span<const std::uint8_t> Graphic::Bytes() const
{
    if (!data_)
        return {};
    if (data_->metafile)
        return data_->metafile->Bytes();
    return data_->bytes;
}

void Graphic::SaveToStream(Stream& stream) const
{
    const std::span<const std::uint8_t> bytes = Bytes();
    if (!bytes.empty())
        stream.Write(bytes.data(), bytes.size());
}

const QImage& Graphic::Image() const
{
    // Static, so that the reference returned without a graphic stays valid.
    static const QImage kNone;
    return data_ ? data_->image : kNone;
}

QImage Graphic::ToBitmap24() const
{
    const QImage& image = Image();
    if (image.isNull())
        return QImage();
    QImage bitmap(image.size(), QImage::Format_RGB888);
    // Transparent pixels of an icon are blended over this white; without the fill the new bitmap's
    // memory would be undefined.
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    painter.drawImage(0, 0, image);
    return bitmap;
}

void Graphic::Draw(Canvas& canvas, const TRect& rect) const
{
    // Without data the size is 0, so this test also guards the uses of data_ below.
    if (IsEmpty())
        return;
    if (data_->metafile)
        data_->metafile->Play(canvas, rect);
    else
        canvas.StretchDraw(rect, data_->image);
}

// Compares the stored bytes, not the pixels: the same picture encoded in two ways is unequal,
// while two empty graphics are equal.
bool Graphic::operator==(const Graphic& other) const
{
    if (Kind() != other.Kind())
        return false;
    const std::span<const std::uint8_t> a = Bytes();
    const std::span<const std::uint8_t> b = other.Bytes();
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}
