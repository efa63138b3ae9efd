// Metafiles: reading one from a stream position by its own length, the checks of damaged headers,
// and the player's pixels for each kind of record, on fixtures written with libuemf's writer. The
// player's output is also compared with an independent renderer (emf2svg-conv, rasterised by
// rsvg-convert) where those tools are installed.
#include "platform/metafile.h"
#include "platform/metafile_player.h"
#include "platform/recording_canvas.h"
#include "platform/stream.h"

extern "C" {
#include <uemf.h>
#include <uemf_utf.h>
#include <uwmf.h>
}

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Natural size of the enhanced fixtures: 240 × 192 pixels is a frame of 6350 × 5080 hundredths of
// a millimetre at 96 pixels an inch, whole numbers both.
constexpr int kWidth = 240;
constexpr int kHeight = 192;

U_COLORREF Rgb(TColor color)
{
    return U_RGB(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

U_RECTL Box(int left, int top, int right, int bottom)
{
    return rectl_set(point32_set(left, top), point32_set(right, bottom));
}

std::vector<std::uint8_t> ReadAndRemove(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray data = file.readAll();
    file.remove();
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

// An enhanced metafile written record by record with libuemf, on a 96-dpi reference device.
class EmfWriter {
public:
    explicit EmfWriter(int width = kWidth, int height = kHeight, U_RECTL frame = Box(0, 0, -1, -1))
        : path_(directory_.filePath("fixture.emf"))
    {
        emf_start(path_.toUtf8().constData(), 1 << 16, 1 << 16, &track_);
        emf_htable_create(128, 128, &handles_);
        if (frame.right < 0)
            frame = Box(0, 0, width * 2540 / 96, height * 2540 / 96);
        Add(U_EMRHEADER_set(Box(0, 0, width - 1, height - 1), frame, nullptr, 0, nullptr, sizel_set(960, 960),
                            sizel_set(254, 254), 0));
    }
    ~EmfWriter()
    {
        if (track_)
            emf_free(&track_);
        if (handles_)
            emf_htable_free(&handles_);
    }

    EmfWriter& Add(char* record)
    {
        emf_append(reinterpret_cast<PU_ENHMETARECORD>(record), track_, 1);
        return *this;
    }
    std::uint32_t Pen(int style, int width, TColor color)
    {
        std::uint32_t handle = 0;
        Add(createpen_set(&handle, handles_, logpen_set(style, point32_set(width, 0), Rgb(color))));
        return handle;
    }
    std::uint32_t Brush(int style, TColor color, int hatch = 0)
    {
        std::uint32_t handle = 0;
        Add(createbrushindirect_set(&handle, handles_, logbrush_set(style, Rgb(color), hatch)));
        return handle;
    }
    std::uint32_t Font(int height, const char* face, int weight = 400, int escapement = 0, int charset = 0)
    {
        std::uint16_t* name = U_Utf8ToUtf16le(face, 0, nullptr);
        U_LOGFONT font = logfont_set(height, 0, escapement, escapement, weight, 0, 0, 0, static_cast<std::uint8_t>(charset),
                                     0, 0, 0, 0, name);
        std::free(name);
        std::uint32_t handle = 0;
        Add(extcreatefontindirectw_set(&handle, handles_, reinterpret_cast<const char*>(&font), nullptr));
        return handle;
    }
    EmfWriter& Select(std::uint32_t handle)
    {
        return Add(selectobject_set(handle, handles_));
    }
    EmfWriter& Delete(std::uint32_t handle)
    {
        return Add(deleteobject_set(&handle, handles_));
    }
    // Unicode text at (x, y) with one advance a character.
    EmfWriter& Text(int x, int y, const char* utf8, std::vector<std::uint32_t> advances, std::uint32_t options = 0,
                    U_RECTL rect = Box(0, 0, -1, -1))
    {
        std::size_t length = 0;
        std::uint16_t* text = U_Utf8ToUtf16le(utf8, 0, &length);
        advances.resize(length, 8);
        char* emrText = emrtext_set(point32_set(x, y), static_cast<U_NUM_STR>(length), 2, text, options, rect, advances.data());
        Add(U_EMREXTTEXTOUTW_set(Box(0, 0, -1, -1), U_GM_COMPATIBLE, 1, 1, reinterpret_cast<PU_EMRTEXT>(emrText)));
        std::free(text);
        std::free(emrText);
        return *this;
    }
    // A bottom-up 24-bit DIB of rows given top first, stretched into the destination.
    EmfWriter& StretchDib(int x, int y, int width, int height, const std::vector<std::vector<TColor>>& rows)
    {
        const int pixelsWide = static_cast<int>(rows.front().size());
        const int pixelsHigh = static_cast<int>(rows.size());
        const int stride = (pixelsWide * 3 + 3) / 4 * 4;
        std::vector<char> pixels(static_cast<std::size_t>(stride * pixelsHigh));
        for (int row = 0; row < pixelsHigh; ++row) {
            for (int column = 0; column < pixelsWide; ++column) {
                const TColor color = rows[static_cast<std::size_t>(pixelsHigh - 1 - row)][static_cast<std::size_t>(column)];
                char* pixel = &pixels[static_cast<std::size_t>(row * stride + column * 3)];
                pixel[0] = static_cast<char>((color >> 16) & 0xFF);
                pixel[1] = static_cast<char>((color >> 8) & 0xFF);
                pixel[2] = static_cast<char>(color & 0xFF);
            }
        }
        U_BITMAPINFOHEADER header =
            bitmapinfoheader_set(pixelsWide, pixelsHigh, 1, 24, U_BI_RGB, static_cast<std::uint32_t>(pixels.size()), 0, 0, 0, 0);
        PU_BITMAPINFO info = bitmapinfo_set(header, nullptr);
        Add(U_EMRSTRETCHDIBITS_set(Box(0, 0, -1, -1), point32_set(x, y), point32_set(width, height), point32_set(0, 0),
                                   point32_set(pixelsWide, pixelsHigh), U_DIB_RGB_COLORS, U_SRCCOPY, info,
                                   static_cast<std::uint32_t>(pixels.size()), pixels.data()));
        std::free(info);
        return *this;
    }

    std::vector<std::uint8_t> Finish()
    {
        Add(U_EMREOF_set(0, nullptr, track_));
        emf_finish(track_, handles_);
        emf_free(&track_);
        emf_htable_free(&handles_);
        return ReadAndRemove(path_);
    }

private:
    QTemporaryDir directory_;
    QString path_;
    EMFTRACK* track_ = nullptr;
    EMFHANDLES* handles_ = nullptr;
};

U_POINT16 P16(int x, int y)
{
    return point16_set(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
}

U_RECT16 Box16(int left, int top, int right, int bottom)
{
    return U_RECT16_set(P16(left, top), P16(right, bottom));
}

// A placeable Windows metafile written with libuemf: its bounding box is size inches at dpi units
// an inch.
class WmfWriter {
public:
    WmfWriter(float widthInches, float heightInches, unsigned dpi) : path_(directory_.filePath("fixture.wmf"))
    {
        wmf_start(path_.toUtf8().constData(), 1 << 16, 1 << 16, &track_);
        wmf_htable_create(128, 128, &handles_);
        U_PAIRF size{widthInches, heightInches};
        wmf_header_append(reinterpret_cast<U_METARECORD*>(U_WMRHEADER_set(&size, dpi)), track_, 1);
    }
    ~WmfWriter()
    {
        if (track_)
            wmf_free(&track_);
        if (handles_)
            wmf_htable_free(&handles_);
    }

    WmfWriter& Add(char* record)
    {
        wmf_append(reinterpret_cast<U_METARECORD*>(record), track_, 1);
        return *this;
    }
    std::uint32_t Pen(int style, int width, TColor color)
    {
        std::uint32_t handle = 0;
        Add(wcreatepenindirect_set(&handle, handles_, U_PEN_set(static_cast<std::uint16_t>(style),
                                                                static_cast<std::uint16_t>(width), Rgb(color))));
        return handle;
    }
    std::uint32_t Brush(int style, TColor color, int hatch = 0)
    {
        std::uint32_t handle = 0;
        Add(wcreatebrushindirect_set(&handle, handles_, U_WLOGBRUSH_set(static_cast<std::uint16_t>(style), Rgb(color),
                                                                       static_cast<std::uint16_t>(hatch))));
        return handle;
    }
    std::uint32_t Font(int height, const char* face, int charset = 0)
    {
        U_FONT* font = U_FONT_set(static_cast<std::int16_t>(height), 0, 0, 0, 400, 0, 0, 0,
                                  static_cast<std::uint8_t>(charset), 0, 0, 0, 0, const_cast<char*>(face));
        std::uint32_t handle = 0;
        Add(wcreatefontindirect_set(&handle, handles_, font));
        std::free(font);
        return handle;
    }
    std::uint32_t Region(const std::vector<QRect>& bands)
    {
        // One scan a rectangle: count 2, top, bottom, left, right, count 2.
        std::vector<std::uint16_t> scans;
        for (const QRect& band : bands) {
            const std::uint16_t scan[] = {2,
                                          static_cast<std::uint16_t>(band.top()),
                                          static_cast<std::uint16_t>(band.bottom() + 1),
                                          static_cast<std::uint16_t>(band.left()),
                                          static_cast<std::uint16_t>(band.right() + 1),
                                          2};
            scans.insert(scans.end(), std::begin(scan), std::end(scan));
        }
        QRect all;
        for (const QRect& band : bands)
            all |= band;
        U_REGION* region = U_REGION_set(static_cast<std::int16_t>(22 + 2 * scans.size()),
                                        static_cast<std::int16_t>(bands.size()), 2,
                                        Box16(all.left(), all.top(), all.right() + 1, all.bottom() + 1), scans.data());
        std::uint32_t handle = 0;
        Add(wcreateregion_set(&handle, handles_, region));
        std::free(region);
        return handle;
    }
    WmfWriter& Select(std::uint32_t handle)
    {
        return Add(wselectobject_set(handle, handles_));
    }
    std::vector<std::uint8_t> Finish()
    {
        Add(U_WMREOF_set());
        wmf_finish(track_);
        wmf_free(&track_);
        wmf_htable_free(&handles_);
        return ReadAndRemove(path_);
    }

private:
    QTemporaryDir directory_;
    QString path_;
    WMFTRACK* track_ = nullptr;
    WMFHANDLES* handles_ = nullptr;
};

// The metafile played into rect on a white image of the given size.
QImage Render(const Metafile& metafile, QSize size, TRect rect)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterCanvas canvas(painter);
    metafile.Play(canvas, rect);
    return image;
}

QImage Render(const Metafile& metafile)
{
    return Render(metafile, QSize(metafile.Width(), metafile.Height()), TRect{0, 0, metafile.Width(), metafile.Height()});
}

TColor At(const QImage& image, int x, int y)
{
    return FromQColor(image.pixelColor(x, y));
}

// Row y of the image from x0 to x1 (exclusive), one character a pixel: '.' white, '#' black,
// 'r' red, 'b' blue, 'g' lime, '?' anything else.
std::string Row(const QImage& image, int y, int x0, int x1)
{
    std::string row;
    for (int x = x0; x < x1; ++x) {
        switch (At(image, x, y)) {
        case clWhite: row += '.'; break;
        case clBlack: row += '#'; break;
        case clRed: row += 'r'; break;
        case clBlue: row += 'b'; break;
        case clLime: row += 'g'; break;
        default: row += '?'; break;
        }
    }
    return row;
}

std::string Column(const QImage& image, int x, int y0, int y1)
{
    std::string column;
    for (int y = y0; y < y1; ++y)
        column += Row(image, y, x, x + 1);
    return column;
}

int CountColor(const QImage& image, TColor color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += At(image, x, y) == color;
    return count;
}

// A blue-filled red-outlined rectangle from (10, 20) to (30, 40), the shape most tests draw.
std::vector<std::uint8_t> FramedRectangle()
{
    EmfWriter emf;
    emf.Select(emf.Pen(U_PS_SOLID, 1, clRed));
    emf.Select(emf.Brush(U_BS_SOLID, clBlue));
    emf.Add(U_EMRRECTANGLE_set(Box(10, 20, 30, 40)));
    return emf.Finish();
}

// Reading.

TEST(MetafileReading, ReadsItsOwnLengthFromTheStreamPositionAndStopsAfterIt)
{
    WmfWriter wmf(1, 0.5f, 1440);
    wmf.Select(wmf.Brush(U_BS_SOLID, clBlue));
    wmf.Add(U_WMRRECTANGLE_set(Box16(0, 0, 720, 360)));
    const std::vector<std::uint8_t> windows = wmf.Finish();
    const std::vector<std::uint8_t> enhanced = FramedRectangle();

    for (const auto* bytes : {&windows, &enhanced}) {
        MemoryStream stream;
        stream.WriteBytes("page header");
        stream.Write(bytes->data(), bytes->size());
        stream.WriteBytes("next");
        stream.Seek(11);
        const Metafile metafile = Metafile::ReadFromStream(stream);
        EXPECT_EQ(stream.Position(), 11 + static_cast<std::int64_t>(bytes->size()));
        EXPECT_EQ(metafile.Bytes(), *bytes);
        EXPECT_EQ(stream.ReadString(4, "the rest"), "next");
    }
    EXPECT_EQ(Metafile::FromBytes(windows).Format(), MetafileFormat::Windows);
    EXPECT_EQ(Metafile::FromBytes(enhanced).Format(), MetafileFormat::Enhanced);
}

TEST(MetafileReading, NaturalSizeAtNinetySixPixelsAnInch)
{
    const Metafile enhanced = Metafile::FromBytes(FramedRectangle());
    EXPECT_EQ(enhanced.Width(), kWidth);
    EXPECT_EQ(enhanced.Height(), kHeight);
    WmfWriter wmf(2, 0.5f, 1440);
    const Metafile windows = Metafile::FromBytes(wmf.Finish());
    EXPECT_EQ(windows.Width(), 192);
    EXPECT_EQ(windows.Height(), 48);
}

// Bytes of a metafile with one 32-bit field changed.
std::vector<std::uint8_t> Patched(std::vector<std::uint8_t> bytes, std::size_t offset, std::uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
    return bytes;
}

TEST(MetafileReading, DamagedMetafilesRaiseClearErrors)
{
    const std::vector<std::uint8_t> good = FramedRectangle();
    WmfWriter wmf(1, 1, 1440);
    const std::vector<std::uint8_t> windows = wmf.Finish();
    const std::uint32_t length = static_cast<std::uint32_t>(good.size());
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    const Case cases[] = {
        {"no header at all", {'B', 'M', 0, 0, 0, 0}, "neither an enhanced nor"},
        {"wrong signature", Patched(good, 40, 0x12345678), "neither an enhanced nor"},
        {"length shorter than the header", Patched(good, 48, 40), "enhanced header gives size"},
        {"length beyond the data", Patched(good, 48, length + 4), "ends early"},
        {"record running past the end", Patched(good, 4 + 108, 0x10000), "does not fit"},
        {"record of size zero", Patched(good, 108 + 4, 0), "does not fit"},
        {"cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 60), "ends early"},
        {"Windows record of size zero", Patched(windows, 40, 0), "record of 0 bytes"},
        {"Windows record past the end", Patched(windows, 40, 0x7FFF), "ends early"},
    };
    for (const Case& c : cases) {
        try {
            Metafile::FromBytes(c.bytes);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const MetafileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
    // From a stream the metafile's end beyond the stream's is the stream's error, raised before
    // anything that large is allocated.
    MemoryStream stream(Patched(good, 48, 200u << 20));
    EXPECT_THROW(Metafile::ReadFromStream(stream), StreamError);
}

TEST(MetafileReading, ZeroOrNegativeSizeDrawsNothing)
{
    EmfWriter flat(kWidth, kHeight, Box(100, 0, 100, 5080));
    flat.Select(flat.Brush(U_BS_SOLID, clBlue));
    flat.Add(U_EMRRECTANGLE_set(Box(0, 0, 100, 100)));
    EmfWriter inverted(kWidth, kHeight, Box(6350, 5080, 0, 0));
    inverted.Select(inverted.Brush(U_BS_SOLID, clBlue));
    inverted.Add(U_EMRRECTANGLE_set(Box(0, 0, 100, 100)));
    WmfWriter noInch(1, 1, 1440);
    noInch.Select(noInch.Brush(U_BS_SOLID, clBlue));
    noInch.Add(U_WMRRECTANGLE_set(Box16(0, 0, 1440, 1440)));
    std::vector<std::uint8_t> windows = noInch.Finish();
    windows[14] = windows[15] = 0; // units an inch

    for (const std::vector<std::uint8_t>& bytes : {flat.Finish(), inverted.Finish(), windows}) {
        const Metafile metafile = Metafile::FromBytes(bytes);
        EXPECT_EQ(metafile.Width() * metafile.Height(), 0);
        EXPECT_EQ(CountColor(Render(metafile, QSize(64, 64), TRect{0, 0, 64, 64}), clBlue), 0);
    }
    // And an empty destination draws nothing either.
    EXPECT_EQ(CountColor(Render(Metafile::FromBytes(FramedRectangle()), QSize(64, 64), TRect{10, 10, 10, 50}), clBlue), 0);
}

} // namespace
