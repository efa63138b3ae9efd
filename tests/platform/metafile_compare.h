#pragma once
// Comparing what the picture object draws of a metafile with another program's rendering of it:
// the share of pixels whose nearest colour of the drawing's palette differs.
#include "report/engine.h"
#include "report/picture.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <limits>
#include <map>
#include <vector>

namespace metafile_compare {

// The metafile drawn by a picture object at its natural size from the top-left corner of a white
// image of the given size.
inline QImage DrawnByPictureObject(std::vector<std::uint8_t> bytes, QSize size)
{
    TfrGlobals engine;
    Engine().RenderMode = rmPrint;
    TfrPictureView picture;
    picture.SetBounds(0, 0, size.width(), size.height());
    picture.Picture = {GraphicKind::Metafile, std::move(bytes)};
    picture.Flags = 0;
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterCanvas canvas(painter);
    picture.Draw(canvas);
    return image;
}

// The colours of a drawing: those that cover at least a thousandth of the reference image (its
// flat fills and strokes; the blends at their edges cover less).
inline std::vector<QRgb> Palette(const QImage& reference)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < reference.height(); ++y)
        for (int x = 0; x < reference.width(); ++x)
            ++counts[reference.pixel(x, y) & 0xFFFFFF];
    std::vector<QRgb> palette;
    for (const auto& [color, count] : counts)
        if (count * 1000 >= reference.width() * reference.height())
            palette.push_back(color);
    return palette;
}

// The palette colour that covers most of the pixel: an edge pixel that blends two colours belongs
// to the one it holds more of, as a renderer that does not blend would paint it.
inline std::size_t ColourClass(QRgb pixel, const std::vector<QRgb>& palette)
{
    const double p[] = {double(qRed(pixel)), double(qGreen(pixel)), double(qBlue(pixel))};
    std::size_t best = 0;
    double bestDistance = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        for (std::size_t j = i; j < palette.size(); ++j) {
            const double a[] = {double(qRed(palette[i])), double(qGreen(palette[i])), double(qBlue(palette[i]))};
            const double b[] = {double(qRed(palette[j])), double(qGreen(palette[j])), double(qBlue(palette[j]))};
            // The nearest blend of a and b, t of the way from a to b.
            double along = 0;
            double length = 0;
            for (int c = 0; c < 3; ++c) {
                along += (p[c] - a[c]) * (b[c] - a[c]);
                length += (b[c] - a[c]) * (b[c] - a[c]);
            }
            const double t = length > 0 ? std::clamp(along / length, 0.0, 1.0) : 0.0;
            double distance = 0;
            for (int c = 0; c < 3; ++c)
                distance += (p[c] - a[c] - t * (b[c] - a[c])) * (p[c] - a[c] - t * (b[c] - a[c]));
            if (distance < bestDistance) {
                bestDistance = distance;
                best = t < 0.5 ? i : j;
            }
        }
    }
    return best;
}

// The share of the reference's pixels whose nearest palette colour differs in the image.
inline double OtherClassShare(const QImage& image, const QImage& reference)
{
    const std::vector<QRgb> palette = Palette(reference);
    int differing = 0;
    for (int y = 0; y < reference.height(); ++y)
        for (int x = 0; x < reference.width(); ++x)
            differing += ColourClass(image.pixel(x, y), palette) != ColourClass(reference.pixel(x, y), palette);
    return static_cast<double>(differing) / (reference.width() * reference.height());
}

// An image with transparency (a rendering's PNG) over white, opaque.
inline QImage OnWhite(const QImage& png)
{
    QImage opaque(png.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter(&opaque).drawImage(0, 0, png);
    return opaque;
}

} // namespace metafile_compare
