#pragma once
// Metafile fixtures written record by record with libuemf's writer, for the metafile tests: an
// enhanced metafile on a 96-dpi reference device whose logical units are its pixels, and a
// placeable Windows metafile of a given size and units an inch.
#include "platform/color.h"

extern "C" {
#include <uemf.h>
#include <uemf_utf.h>
#include <uwmf.h>
}

#include <QFile>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <gtest/gtest.h>
#include <vector>

namespace metafile_fixtures {

// Natural size of the enhanced fixtures: 240 × 192 pixels is a frame of 6350 × 5080 hundredths of
// a millimetre at 96 pixels an inch, whole numbers both.
constexpr int kWidth = 240;
constexpr int kHeight = 192;

// TColor keeps red in the lowest byte, so 0xFF8000 splits into red 0x00, green 0x80 and blue 0xFF;
// whatever lies above bit 23 is dropped.
inline U_COLORREF Rgb(TColor color)
{
    return U_RGB(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

inline U_RECTL Box(int left, int top, int right, int bottom)
{
    return rectl_set(point32_set(left, top), point32_set(right, bottom));
}

inline std::vector<std::uint8_t> ReadAndRemove(const QString& path)
{
    QFile file(path);
    // EXPECT rather than ASSERT, since a fatal assertion needs a function that returns void. A
    // file that can't be opened fails the test and gives an empty vector.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray data = file.readAll();
    file.remove();
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

// A device-independent bitmap for the bitmap records: its BITMAPINFO (with the colour table) and
// its rows, bottom-up.
struct Dib {
    std::vector<char> info;
    std::vector<char> pixels;
    PU_BITMAPINFO Info() { return reinterpret_cast<PU_BITMAPINFO>(info.data()); }
    std::uint32_t Size() const { return static_cast<std::uint32_t>(pixels.size()); }
};

inline Dib MakeDib(int width, int height, int bitCount, std::vector<char> pixels, std::vector<U_RGBQUAD> colours)
{
    U_BITMAPINFOHEADER header = bitmapinfoheader_set(width, height, 1, static_cast<std::uint16_t>(bitCount), U_BI_RGB,
                                                     static_cast<std::uint32_t>(pixels.size()),
                                                     0, 0, static_cast<std::uint32_t>(colours.size()), 0);
    PU_BITMAPINFO info = bitmapinfo_set(header, colours.empty() ? nullptr : colours.data());
    const std::size_t size = sizeof(U_BITMAPINFOHEADER) + 4 * colours.size();
    Dib dib{std::vector<char>(reinterpret_cast<char*>(info), reinterpret_cast<char*>(info) + size), std::move(pixels)};
    std::free(info);
    return dib;
}

// A 24-bit DIB of rows given top first.
inline Dib Dib24(const std::vector<std::vector<TColor>>& rows)
{
    const int width = static_cast<int>(rows.front().size());
    const int height = static_cast<int>(rows.size());
    const int stride = (width * 3 + 3) / 4 * 4;
    std::vector<char> pixels(static_cast<std::size_t>(stride * height));
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const TColor color = rows[static_cast<std::size_t>(height - 1 - row)][static_cast<std::size_t>(column)];
            char* pixel = &pixels[static_cast<std::size_t>(row * stride + column * 3)];
            pixel[0] = static_cast<char>((color >> 16) & 0xFF);
            pixel[1] = static_cast<char>((color >> 8) & 0xFF);
            pixel[2] = static_cast<char>(color & 0xFF);
        }
    }
    return MakeDib(width, height, 24, std::move(pixels), {});
}

// A monochrome DIB of rows given top first (true: the 1 bits, white in its colour table).
inline Dib Dib1(const std::vector<std::vector<bool>>& rows)
{
    const int width = static_cast<int>(rows.front().size());
    const int height = static_cast<int>(rows.size());
    const int stride = (width + 31) / 32 * 4;
    std::vector<char> pixels(static_cast<std::size_t>(stride * height));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            if (rows[static_cast<std::size_t>(height - 1 - row)][static_cast<std::size_t>(column)])
                pixels[static_cast<std::size_t>(row * stride + column / 8)] |= static_cast<char>(0x80 >> (column % 8));
    return MakeDib(width, height, 1, std::move(pixels), {rgbquad_set(0, 0, 0, 0), rgbquad_set(255, 255, 255, 0)});
}

// Rectangles as a RGNDATA (left, top, right, bottom each, the right and bottom edges left out);
// free it with std::free.
inline PU_RGNDATA RegionData(const std::vector<U_RECTL>& rects)
{
    U_RECTL bounds = rects.front();
    for (const U_RECTL& rect : rects) {
        bounds.left = std::min(bounds.left, rect.left);
        bounds.top = std::min(bounds.top, rect.top);
        bounds.right = std::max(bounds.right, rect.right);
        bounds.bottom = std::max(bounds.bottom, rect.bottom);
    }
    return rgndata_set(rgndataheader_set(static_cast<U_NUM_RECTL>(rects.size()), bounds), const_cast<PU_RECTL>(rects.data()));
}

// An enhanced metafile written record by record with libuemf, on a 96-dpi reference device.
class EmfWriter {
public:
    explicit EmfWriter(int width = kWidth, int height = kHeight, U_RECTL frame = Box(0, 0, -1, -1))
        : path_(directory_.filePath("fixture.emf"))
    {
        emf_start(path_.toUtf8().constData(), 1 << 16, 1 << 16, &track_);
        emf_htable_create(128, 128, &handles_);
        // A negative right edge, as in the default, asks for a frame computed from the pixel size:
        // 240 * 2540 / 96 = 6350. Uneven results are cut to a whole hundredth of a millimetre.
        if (frame.right < 0)
            frame = Box(0, 0, width * 2540 / 96, height * 2540 / 96);
        // The device is 960 pixels over 254 mm, which is ten inches and so gives 96 dpi. Bounds
        // include their last pixel, hence width - 1, while the frame takes the full size.
        Add(U_EMRHEADER_set(Box(0, 0, width - 1, height - 1), frame, nullptr, 0, nullptr, sizel_set(960, 960),
                            sizel_set(254, 254), 0));
    }
    ~EmfWriter()
    {
        // libuemf's free functions clear the pointers they are given, so after Finish there is
        // nothing left to release here.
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
    // A pen of ExtCreatePen: style with its type, end cap and join bits, and the entries of a user
    // style; statedCount, when given, is written as their number in place of the true one.
    std::uint32_t ExtPen(std::uint32_t style, int width, TColor color, std::vector<std::uint32_t> entries = {},
                         std::optional<std::uint32_t> statedCount = std::nullopt)
    {
        PU_EXTLOGPEN pen = extlogpen_set(style, static_cast<std::uint32_t>(width), U_BS_SOLID, Rgb(color), 0,
                                         static_cast<U_NUM_STYLEENTRY>(entries.size()), entries.empty() ? nullptr : entries.data());
        std::uint32_t handle = 0;
        char* record = extcreatepen_set(&handle, handles_, nullptr, 0, nullptr, pen);
        if (statedCount)
            reinterpret_cast<PU_EMREXTCREATEPEN>(record)->elp.elpNumEntries = *statedCount;
        Add(record);
        std::free(pen);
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
        Dib dib = Dib24(rows);
        const int pixelsWide = static_cast<int>(rows.front().size());
        const int pixelsHigh = static_cast<int>(rows.size());
        return Add(U_EMRSTRETCHDIBITS_set(Box(0, 0, -1, -1), point32_set(x, y), point32_set(width, height), point32_set(0, 0),
                                          point32_set(pixelsWide, pixelsHigh), U_DIB_RGB_COLORS, U_SRCCOPY, dib.Info(),
                                          dib.Size(), dib.pixels.data()));
    }

    std::vector<std::uint8_t> Finish()
    {
        // The end record must go in before emf_finish, which completes the header and writes the
        // file. That call still needs the track and the handle table, so both are freed only
        // afterwards.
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

inline U_POINT16 P16(int x, int y)
{
    return point16_set(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
}

inline U_RECT16 Box16(int left, int top, int right, int bottom)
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
    // A region of one scan a rectangle, written by hand: libuemf's region writer leaves out two
    // bytes of the object count that the record format has.
    std::uint32_t Region(const std::vector<QRect>& bands)
    {
        // Size, function; next in chain, object type 6, object count, region size, scans, most points a scan.
        std::vector<std::uint16_t> words = {0, 0, 0x06FF, 0, 6, 0, 0, 0, static_cast<std::uint16_t>(bands.size()), 2};
        QRect all;
        for (const QRect& band : bands)
            all |= band;
        // QRect's right and bottom are the last pixels inside, while the region stores the edges
        // just past them: a band at x 10 with width 20 has right() 29 and writes 30.
        for (int value : {all.left(), all.top(), all.right() + 1, all.bottom() + 1})
            words.push_back(static_cast<std::uint16_t>(value));
        for (const QRect& band : bands) {
            // A scan is its count of x values, top, bottom, left and right, then the count again.
            for (int value : {2, band.top(), band.bottom() + 1, band.left(), band.right() + 1, 2})
                words.push_back(static_cast<std::uint16_t>(value));
        }
        // The three words of the record header don't count here. One band gives 10 + 4 + 6 = 20
        // words, so the region is 34 bytes and the record 20 words.
        words[7] = static_cast<std::uint16_t>(2 * (words.size() - 3)); // the region's size in bytes
        words[0] = static_cast<std::uint16_t>(words.size());
        // Add has the library free the record, so it needs a malloc block of its own and can't
        // point into the vector.
        char* record = static_cast<char*>(std::malloc(2 * words.size()));
        std::memcpy(record, words.data(), 2 * words.size());
        Add(record);
        std::uint32_t handle = 0;
        // No library call makes this record, so its slot is claimed by hand; otherwise the next
        // object would get the number that belongs to this region.
        wmf_htable_insert(&handle, handles_); // the slot the player gives it, counted from 1 here
        return handle - 1;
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

} // namespace metafile_fixtures
