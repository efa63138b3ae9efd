// frprender FILE OUTDIR [ZOOM]: draws every page of a prepared-report file onto a white image of
// Round(PaperW × ZOOM) by Round(PaperH × ZOOM) pixels (ZOOM 1 by default), the objects placed as the
// preview places them, and writes OUTDIR/page-1.png, page-2.png, ... Exit status 1 with the error on
// a damaged file, 2 on wrong arguments.
#include "platform/canvas.h"
#include "platform/rounding.h"
#include "platform/stream.h"
#include "report/engine.h"
#include "report/object_draw.h"
#include "report/report.h"
#include "start/start.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <exception>
#include <iostream>

namespace {

// Larger images than this many pixels a side are refused rather than allocated.
constexpr double kMaxSide = 32768;

int Usage()
{
    std::cerr << "usage: frprender FILE OUTDIR [ZOOM]\n";
    return 2;
}

void Render(TfrEMFPages& pages, const QDir& out, double zoom)
{
    for (int i = 0; i < pages.Count(); ++i) {
        TfrPreparedPage& page = pages.Items(i);
        const double width = RoundHalfEvenValue(page.Geometry.PaperW * zoom);
        const double height = RoundHalfEvenValue(page.Geometry.PaperH * zoom);
        if (!(width >= 0 && height >= 0 && width <= kMaxSide && height <= kMaxSide))
            throw std::runtime_error("Page " + std::to_string(i + 1) + " is too large to render at this zoom");
        // A page without paper size gives an empty image; an image needs at least one pixel.
        QImage image(std::max(1, static_cast<int>(width)), std::max(1, static_cast<int>(height)),
                     QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            PainterCanvas canvas(painter);
            const TRect paper{0, 0, static_cast<int>(width), static_cast<int>(height)};
            page.Shown = 1;
            pages.Draw(i, canvas, PageObjectsRect(page, paper, zoom));
            page.Shown = 0;
            pages.Draw(i, canvas, TRect{}); // frees the page's objects
        }
        // Encoded first, then saved whole: a failed write leaves an older picture of the page as it was.
        const QString name = out.filePath(QStringLiteral("page-%1.png").arg(i + 1));
        QByteArray png;
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
            throw std::runtime_error("Cannot encode page " + std::to_string(i + 1) + " as PNG");
        SaveFileAtomically(QFile::encodeName(name).toStdString(),
                           std::vector<std::uint8_t>(png.begin(), png.end()));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4)
        return Usage();
    double zoom = 1;
    if (argc == 4) {
        char* end = nullptr;
        zoom = std::strtod(argv[3], &end);
        if (end == argv[3] || *end != '\0' || !std::isfinite(zoom) || zoom <= 0)
            return Usage();
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareProcessEnvironment();
    QApplication application(argc, argv);
    try {
        StartedEngine engine;
        TfrReport report(engine);
        report.OpenPreparedFile(argv[1]);
        const QDir out(QString::fromLocal8Bit(argv[2]));
        if (!out.mkpath(QStringLiteral(".")))
            throw std::runtime_error(std::string("Cannot create ") + argv[2]);
        Render(*report.PreparedPages, out, zoom);
    } catch (const std::exception& error) {
        std::cerr << "frprender: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
