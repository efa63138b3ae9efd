// Program entry: the modules start in their order, the main window runs until it closes, and the
// modules end in the reverse order as the objects of main() go.
#include "app/about_box.h"
#include "app/main_window.h"
#include "app/qt_translations.h"
#include "barcode/barcode_registration.h"
#include "building/engine_start.h"
#include "platform/printer_cups.h"
#include "report/engine.h"
#include "viewer/viewer_services.h"
#include "viewer/window_placement.h"

#include <QApplication>

int main(int argc, char** argv)
{
    PrepareRussianSystemLocale();
    QApplication application(argc, argv);
    InstallQtRussian(application);
    WindowPlacementScope placement;
    TfrGlobals engine(CreateCupsPrinterSystem());
    InstallViewerServices(engine);
    StartBuildingEngine(engine);
    // The barcode module starts after the report engine's objects exist.
    RegisterBarcodeObject();
    TForm1 mainWindow;
    // Created at start-up like the main window and never shown; the about button makes its own.
    TAboutBoxForm aboutBox;
    mainWindow.show();
    return application.exec();
}
