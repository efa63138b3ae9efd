#pragma once
// The one start-up of the program, the tools, the tests, the benchmarks and the fuzz targets, in its
// fixed order:
//   1. PrepareProcessEnvironment(), then any step of the caller's own that must come before Qt (the
//      program's Russian system locale), then the QApplication;
//   2. a StartedEngine: the engine object over the chosen printers, the viewer's services, the
//      building engine, the barcode object. The modules end in the reverse order as it goes.
#include "platform/process_environment.h"
#include "report/engine.h"

#include <memory>

// What the callers of the start-up differ in.
struct EngineStart {
    // The platform's printers (the program's: CUPS); none gives the virtual printer alone.
    std::unique_ptr<PrinterSystem> Printers;
    // The viewer's preview windows, print dialog, print job, progress window and password dialog.
    bool ViewerServices = false;
    // The function libraries, report values, the report's interpreter and the report builder.
    bool BuildingEngine = true;
    // TfrBarCodeView in the object registry, so that page streams can name it.
    bool Barcode = true;
};

// The engine, started: each module starts after those it relies on, as EngineStart chooses.
class StartedEngine : public TfrGlobals {
public:
    explicit StartedEngine(EngineStart start = {});
};
