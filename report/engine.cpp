#include "report/engine.h"

#include "building/data/data_host.h"
#include "building/script/interpreter.h"
#include "building/script/parser.h"
#include "building/script/variables.h"
#include "platform/format.h"
#include "report/builtin_constants.h"
#include "report/locale.h"
#include "report/prepared_pages.h"
#include "report/printer.h"
#include "report/registry.h"
#include "report/report_builder.h"
#include "report/report_values.h"
#include "report/user_dialogs.h"
#include "report/viewer_services.h"

#include <QImage>
#include <QString>
#include <QWidget>
#include <stdexcept>

namespace {

// Not owned. Null before the first instance is made, which is when Engine() raises.
TfrGlobals* currentEngine = nullptr;

constexpr int kDefaultCharsetId = 55337;
constexpr int kFirstBandKindNameId = 55077;
constexpr int kFirstBooleanFormatId = 55170;
constexpr int kFirstDateFormatId = 55175;
constexpr int kFirstTimeFormatId = 55179;

// The texts of a table have consecutive ids: with firstId 55175 the four date formats take 55175
// to 55178, just before the time formats. An id without a text leaves an empty entry.
template <std::size_t N>
void LoadTexts(std::array<std::string, N>& table, int firstId)
{
    for (std::size_t i = 0; i < N; ++i)
        table[i] = ResourceText(firstId + static_cast<int>(i));
}

std::unique_ptr<TfrVariables> MakeBuiltInConstants()
{
    auto constants = std::make_unique<TfrVariables>();
    constants->SetSortedNames(true);
    for (const BuiltInConstant& constant : BuiltInConstantTable()) {
        switch (constant.ValueKind) {
        // A table value of 0x80000005, for example, is stored as -2147483643.
        case BuiltInConstant::Kind::Integer:
            // Colours above 0x7FFFFFFF are the system colours, negative as 32-bit values.
            constants->SetValueByName(constant.Name, Variant(static_cast<std::int32_t>(constant.Integer)));
            break;
        case BuiltInConstant::Kind::Text:
            constants->SetValueByName(constant.Name, Variant(constant.Text));
            break;
        case BuiltInConstant::Kind::Null:
            constants->SetValueByName(constant.Name, Variant::Null());
            break;
        }
    }
    return constants;
}

QImage MakeCheckerBitmap()
{
    QImage bitmap(8, 8, QImage::Format_RGB32);
    // An even sum of coordinates gives white, so (0, 0) is white and (1, 0) grey. The even side
    // lets copies placed edge to edge continue the pattern.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            bitmap.setPixel(x, y, (x + y) % 2 == 0 ? 0xFFFFFFFFu : 0xFFC0C0C0u);
    return bitmap;
}

} // namespace

void TfrGlobals::LoadLocalizedTables()
{
    const std::string charset = ResourceText(kDefaultCharsetId);
    try {
        DefaultCharset = std::stoi(charset);
    } catch (const std::invalid_argument&) {
        throw ConvertError("'" + charset + "' is not a valid integer value");
    } catch (const std::out_of_range&) {
        throw ConvertError("'" + charset + "' is not a valid integer value");
    }
    LoadTexts(BandKindNames, kFirstBandKindNameId);
    LoadTexts(BooleanFormats, kFirstBooleanFormatId);
    LoadTexts(DateFormats, kFirstDateFormatId);
    LoadTexts(TimeFormats, kFirstTimeFormatId);
}

TfrGlobals::TfrGlobals(std::unique_ptr<PrinterSystem> platformPrinter)
{
    previous_ = currentEngine;
    currentEngine = this;
    try {
        AddInRegistry = std::make_unique<TfrAddInRegistry>();
        ReportPrinter = StartReportPrinter(std::move(platformPrinter), DefaultPaperSize);
        PrinterReady = true;
        LoadLocalizedTables();
        WrapBuffer = std::make_unique<StringList>();
        CheckerBitmap = std::make_unique<QImage>(MakeCheckerBitmap());
        MeasureBitmap = std::make_unique<QImage>(8, 8, QImage::Format_RGB32);
        // A new QImage has uninitialised pixels.
        MeasureBitmap->fill(Qt::white);
        // The building engine's start-up registers the function libraries into it.
        FunctionCatalog = std::make_unique<TfrInstalledFunctions>();
        SharedParser = std::make_unique<TfrParser>();
        SharedInterpreter = std::make_unique<TfrInterpretator>();
        ScriptVariables = std::make_unique<TfrVariables>();
        ScriptVariables->SetSortedNames(true);
        BuiltInConstants = MakeBuiltInConstants();
        PageCompressor = std::make_unique<TfrCompressor>();
        // A hidden form off screen that hosts the controls of dialog pages.
        DialogForm = std::make_unique<QWidget>();
        DialogForm->setObjectName(QStringLiteral("DialogForm"));
        DialogForm->setGeometry(-100, -100, 10, 10);
    } catch (...) {
        // No destructor runs for an object whose constructor threw, so the pointer must be put
        // back here or Engine() would return a dead object. Members already made are freed by the
        // language.
        currentEngine = previous_;
        throw;
    }
}

TfrGlobals::~TfrGlobals()
{
    LocaleObject.reset();
    CheckerBitmap.reset();
    MeasureBitmap.reset();
    WrapBuffer.reset();
    // The viewer's services hold the progress window.
    ViewerServices.reset();
    DialogForm.reset();
    LibraryRegistry.Clear(FunctionCatalog.get());
    SharedParser.reset();
    SharedInterpreter.reset();
    ScriptVariables.reset();
    BuiltInConstants.reset();
    PageCompressor.reset();
    FunctionCatalog.reset();
    ReportBuilder.reset();
    ReportValues.reset();
    DataHost.reset();
    UserDialogs.reset();
    ReportPrinter.reset();
    AddInRegistry.reset();
    if (currentEngine == this)
        currentEngine = previous_;
}

TfrJobScope::TfrJobScope(TfrGlobals& engine, TfrReport& report)
    : engine_(engine), outerTop_(engine.TopReport), outerActive_(engine.ActiveReport), nested_(engine.openJobs_ > 0)
{
    ++engine.openJobs_;
    engine.TopReport = &report;
    engine.ActiveReport = &report;
}

TfrJobScope::~TfrJobScope()
{
    --engine_.openJobs_;
    if (!nested_)
        return;
    engine_.TopReport = outerTop_;
    engine_.ActiveReport = outerActive_;
}

TfrGlobals& Engine()
{
    if (!currentEngine)
        throw std::logic_error("The report engine has not been started");
    return *currentEngine;
}

bool EngineStarted()
{
    // Lets callers that can do without an engine avoid the exception: ResourceText falls back on
    // the plain string table.
    return currentEngine != nullptr;
}

TfrGlobals* RunningEngine()
{
    return currentEngine;
}

TfrGlobals& EngineMadeUnder(TfrGlobals* engine, const char* what)
{
    if (engine == nullptr)
        throw std::logic_error(std::string(what) + " was made with no engine running");
    return *engine;
}

bool EngineAlive(const TfrGlobals* engine)
{
    for (const TfrGlobals* running = currentEngine; running != nullptr; running = running->previous_) {
        if (running == engine)
            return true;
    }
    return false;
}
