// The whole road of a user's file from arbitrary bytes: four bytes of drawing choices, then the file
// (render_road.h says what is done with them).
#include "fuzz/leak_suppressions.h"
#include "fuzz/render_road.h"
#include "start/start.h"

#include <QApplication>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Damaged pictures make Qt's readers talk at every input.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // It lives until the process ends: tearing Qt down from exit handlers is not what is tested.
    PrepareProcessEnvironment();
    new QApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < render_road::kChoiceBytes)
        return 0;
    const std::span<const std::uint8_t> input(data, size);
    render_road::Travel(render_road::ReadChoices(input.first<render_road::kChoiceBytes>()),
                        input.subspan(render_road::kChoiceBytes));
    return 0;
}
