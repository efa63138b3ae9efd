// Prepared-report files from arbitrary bytes, and the objects of their pages built the way the
// program builds them for the preview and printing. A page whose objects were all read is stored and
// built again: the second reading must succeed and store the same bytes.
#include "barcode/barcode_registration.h"
#include "fuzz/leak_suppressions.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/object_stream.h"
#include "report/report.h"
#include "start/start.h"

#include <QApplication>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareProcessEnvironment();
    // Both live until the process ends: tearing Qt down from exit handlers is not what is tested.
    new QApplication(*argc, *argv);
    new StartedEngine({.BuildingEngine = false});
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
    TfrEMFPages& pages = *report.PreparedPages;
    for (int i = 0; i < pages.Count(); ++i) {
        TfrPreparedPage& page = pages.Items(i);
        try {
            pages.LoadPageObjects(i);
        } catch (const std::exception&) {
            continue;
        }
        pages.StorePageObjects(i);
        const std::vector<std::uint8_t> stored = page.ObjectStream->Data();
        report.Globals().ActivePage = nullptr;
        page.BuiltPage.reset();
        pages.LoadPageObjects(i);
        pages.StorePageObjects(i);
        if (page.ObjectStream->Data() != stored)
            std::abort();
    }
    return 0;
}
