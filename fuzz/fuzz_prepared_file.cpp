// Prepared-report files and the object records of their pages, from arbitrary bytes.
#include "barcode/barcode_registration.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/object_stream.h"
#include "report/report.h"

#include <QApplication>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Both live until the process ends: tearing Qt down from exit handlers is not what is tested.
    new QApplication(*argc, *argv);
    new TfrGlobals();
    RegisterBarcodeObject();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TfrReport report;
    MemoryStream file(data, size);
    try {
        report.PreparedPages->LoadFromStream(&file);
    } catch (const std::exception&) {
        return 0;
    }
    for (int i = 0; i < report.PreparedPages->Count(); ++i) {
        const TfrPreparedPage& page = report.PreparedPages->Items(i);
        try {
            TfrPage objects(page.PaperSize, page.PaperWidth, page.PaperHeight, page.PaperBin, page.Orientation);
            ReadPageObjects(*page.ObjectStream, objects);
            MemoryStream rewritten;
            WritePageObjects(rewritten, objects);
        } catch (const std::exception&) {
        }
    }
    return 0;
}
