// Picture loading on arbitrary bytes: the kind found by signature, decoded through Qt's readers
// under the allocation limit, then drawn; and the same bytes as a device-independent bitmap the way
// metafile records hold one.
#include "fuzz/leak_suppressions.h"
#include "platform/image.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>

namespace {

QGuiApplication* Application()
{
    static int argc = 1;
    static char name[] = "fuzz_image";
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
    const std::span<const std::uint8_t> bytes(data, size);
    try {
        const Graphic graphic = Graphic::Load(bytes);
        QImage image(32, 32, QImage::Format_RGB32);
        QPainter painter(&image);
        PainterCanvas canvas(painter);
        graphic.Draw(canvas, TRect{0, 0, 32, 32});
        (void)graphic.ToBitmap24();
    } catch (const GraphicError&) {
    }
    const std::size_t header = DibInfoSize(bytes);
    if (header > 0)
        (void)DecodeDib(bytes.first(header), bytes.subspan(header));
    return 0;
}
