#include "barcode/barcode_registration.h"
#include "building/engine_start.h"
#include "start/start.h"
#include "viewer/viewer_services.h"

#include <utility>

StartedEngine::StartedEngine(EngineStart start) : TfrGlobals(std::move(start.Printers))
{
    // The building engine starts once the viewer's services exist (its PROGRESS texts go to their window).
    if (start.ViewerServices)
        InstallViewerServices(*this);
    if (start.BuildingEngine)
        StartBuildingEngine(*this);
    // The barcode module starts after the report engine's objects exist.
    if (start.Barcode)
        RegisterBarcodeObject(*this);
}
