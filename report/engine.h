#pragma once
// What the whole engine shares: which report, page, band and object are being worked on right now,
// and the objects made once per run (printer wrapper, parser, caches). One TfrGlobals is created in
// main() after the QApplication (tests create their own); Engine() gives the current one.
#include "building/script/function_library.h"
#include "platform/printer_device.h"
#include "platform/string_list.h"
#include "platform/variant.h"
#include "report/export_registry.h"
#include "report/running_engine.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QImage;
class QWidget;
class TfrAddInRegistry;
class TfrDataHost;
class TfrLocale;
class TfrReportValues;
class TfrRunTimeState;
class TfrBuildState;
class TfrUserDialogs;
class TfrPictureView;
class TfrReportBuilder;
class TfrViewerServices;
class TfrPrinter;
class TfrCompressor;
class TfrParser;
class TfrInterpretator;
class TfrVariables;
class TfrReport;
class TfrPage;
class TfrBandFrame;
class TfrView;

enum TfrRenderMode : std::uint8_t { rmDesign = 0, rmPrint = 1 };

constexpr int kBandKindCount = 23;

class TfrGlobals {
public:
    // Starts the printer wrapper over the given printers (none: only the virtual printer), then creates
    // the start-up objects in their fixed order and fills the localised tables.
    explicit TfrGlobals(std::unique_ptr<PrinterSystem> platformPrinter = nullptr);
    // Frees them in the fixed shut-down order.
    ~TfrGlobals();
    TfrGlobals(const TfrGlobals&) = delete;
    TfrGlobals& operator=(const TfrGlobals&) = delete;

    // Fills the localised tables from the string table.
    void LoadLocalizedTables();

    // Engine-wide variables; none is owned. The top and the active report are written through
    // TfrJobScope only.
    TfrReport* ActiveReport = nullptr;
    TfrReport* TopReport = nullptr;
    TfrPage* ActivePage = nullptr;
    TfrBandFrame* ActiveBand = nullptr; // the run-time band being output
    TfrView* ActiveObject = nullptr;
    TfrRenderMode RenderMode = rmDesign;
    bool SuppressDrawing = false;
    std::uint8_t LoadedFormatVersion = 0;
    bool LoadErrorFlag = false;
    std::string ErrorText;
    std::int32_t PreparedPageNo = 0;
    std::int32_t TotalPageCount = 0;
    bool BuildCancelled = false;
    bool PrinterReady = false;

    // Localised tables.
    int DefaultCharset = 0;
    std::array<std::string, kBandKindCount> BandKindNames;
    std::array<std::string, 4> BooleanFormats;
    std::array<std::string, 4> DateFormats;
    std::array<std::string, 4> TimeFormats;

    // The printer module's globals: the one printer wrapper and the paper size found at start-up.
    std::unique_ptr<TfrPrinter> ReportPrinter;
    std::int32_t DefaultPaperSize = 9;

    // Start-up objects.
    std::unique_ptr<StringList> WrapBuffer;
    std::unique_ptr<QImage> CheckerBitmap;
    std::unique_ptr<QImage> MeasureBitmap;
    // The function catalogue is made before the libraries and freed after them.
    std::unique_ptr<TfrInstalledFunctions> FunctionCatalog;
    TfrLibraryRegistry LibraryRegistry;
    std::unique_ptr<TfrParser> SharedParser;
    // A plain interpreter until the building engine's start-up puts the report's in its place.
    std::unique_ptr<TfrInterpretator> SharedInterpreter;
    std::unique_ptr<TfrVariables> ScriptVariables;
    std::unique_ptr<TfrVariables> BuiltInConstants;
    std::unique_ptr<TfrCompressor> PageCompressor;
    std::unique_ptr<QWidget> DialogForm;

    // Installed by the viewer at start-up; none in a program or test without windows.
    std::unique_ptr<TfrViewerServices> ViewerServices;
    // Installed by the building engine at start-up; none where reports are only shown and printed.
    std::unique_ptr<TfrReportBuilder> ReportBuilder;
    // Installed by the building engine at start-up: the report values the objects ask for, and the
    // report side of the data dictionaries.
    std::unique_ptr<TfrReportValues> ReportValues;
    std::unique_ptr<TfrDataHost> DataHost;
    // Set by the band engine while it builds (not owned).
    TfrRunTimeState* RunTimeState = nullptr;
    // The run-time structures of the design pages being built; set by the building engine for the
    // time of a build (not owned).
    TfrBuildState* BuildState = nullptr;
    // Installed by the viewer at start-up: the questions INPUT and MESSAGEBOX put to the user.
    std::unique_ptr<TfrUserDialogs> UserDialogs;
    // The export filters registered in this run (none in the program itself).
    TfrExportFilters ExportFilters;
    // The add-in object classes registered in this run.
    std::unique_ptr<TfrAddInRegistry> AddInRegistry;
    // Created by the first text request, freed first at shut-down.
    std::unique_ptr<TfrLocale> LocaleObject;
    // The live picture objects by the handle that "PICTURE" gives scripts, so that a stale or made-up
    // number is recognised and ignored.
    std::unordered_map<std::int32_t, TfrPictureView*> LivePictures;
    std::int32_t LastPictureHandle = 0;
    // The one way an error reaches the user (text and caption in the program code page): the viewer
    // installs its error box here at start-up, and its own errors come here too while a test or a
    // program without windows has put its handler in the viewer's place. Unset, errors go to stderr.
    std::function<void(const std::string& text, const std::string& caption)> ErrorBoxHandler;

private:
    friend class TfrJobScope;
    friend bool EngineAlive(const TfrGlobals* engine);

    TfrGlobals* previous_ = nullptr;
    int openJobs_ = 0;
};

// The report a job works on. A build, a print job, an export and the preview open one for their
// report, which becomes the top and the active report. When the outermost job ends both stay set, for
// what follows it (the preview of a built report, printing from the preview); a job opened inside
// another gives the outer one its reports back when it ends.
class TfrJobScope {
public:
    TfrJobScope(TfrGlobals& engine, TfrReport& report);
    ~TfrJobScope();
    TfrJobScope(const TfrJobScope&) = delete;
    TfrJobScope& operator=(const TfrJobScope&) = delete;

    // The report whose template is read, written or built now becomes the active one: a template
    // being loaded or saved, a member of a composite report being built.
    static void MakeActive(TfrGlobals& engine, TfrReport& report) { engine.ActiveReport = &report; }
    // A report being freed is no longer the top or the active one.
    static void Forget(TfrGlobals& engine, const TfrReport& report)
    {
        if (engine.TopReport == &report)
            engine.TopReport = nullptr;
        if (engine.ActiveReport == &report)
            engine.ActiveReport = nullptr;
    }

private:
    TfrGlobals& engine_;
    TfrReport* outerTop_;
    TfrReport* outerActive_;
    bool nested_;
};

