// Program entry: the modules start in their order, the main window runs until it closes, and the
// modules end in the reverse order as the objects of main() go.
#include "app/about_box.h"
#include "app/main_window.h"
#include "app/qt_translations.h"
#include "platform/printer_cups.h"
#include "start/start.h"
#include "viewer/window_placement.h"

#include <QApplication>

int main(int argc, char** argv)
{
    PrepareProcessEnvironment();
    PrepareRussianSystemLocale();
    QApplication application(argc, argv);
    InstallQtRussian(application);
    WindowPlacementScope placement;
    StartedEngine engine({.Printers = CreateCupsPrinterSystem(), .ViewerServices = true});
    TForm1 mainWindow(engine);
    // Created at start-up like the main window and never shown; the about button makes its own.
    TAboutBoxForm aboutBox;
    mainWindow.show();
    return application.exec();
}
