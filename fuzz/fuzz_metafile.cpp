// The metafile reader and player on arbitrary bytes: a metafile that loads is played onto a
// recording canvas (no pixels, every record's geometry kept) and onto a small image (the painter's
// paths, clipping and the cut of shapes far outside it). The corpus holds every kind of record the
// player draws: shapes and polygon sets, paths with their fills, strokes, widening and clipping,
// world transforms, gradients and blends, text and bitmaps, and metafiles a drawing program wrote.
#include "fuzz/leak_suppressions.h"
#include "platform/metafile.h"
#include "platform/recording_canvas.h"
#include "platform/stream.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>

namespace {

QGuiApplication* Application()
{
    static int argc = 1;
    static char name[] = "fuzz_metafile";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* application = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QGuiApplication(argc, argv);
    }();
    return application;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Application();
    try {
        MemoryStream stream(data, size);
        const Metafile metafile = Metafile::ReadFromStream(stream);
        RecordingCanvas recording;
        metafile.Play(recording, TRect{0, 0, 300, 200});
        QImage image(48, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        PainterCanvas canvas(painter);
        canvas.IntersectClipRect(TRect{2, 2, 46, 38});
        metafile.Play(canvas, TRect{-20, -10, 60, 50});
    } catch (const MetafileError&) {
    } catch (const StreamError&) {
    }
    return 0;
}
