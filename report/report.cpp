#include "report/report.h"

#include "platform/codepage.h"
#include "report/engine.h"
#include "report/locale.h"

#include <QCoreApplication>

namespace {

constexpr int kUntitledTextId = 55209;
constexpr int kOfTextId = 55199;

} // namespace

TfrReport::TfrReport(QObject* owner) : QObject(owner), PreparedPages(std::make_unique<TfrEMFPages>(this))
{
    FileName = ResourceText(kUntitledTextId);
}

TfrReport::~TfrReport() = default;

void TfrReport::OpenPreparedFile(const std::string& fileName)
{
    // The file is released whether or not it could be read.
    FileStream file(fileName, FileStream::Mode::Read);
    PreparedPages->LoadFromStream(&file);
    BuiltFromTemplate = false;
}

void TfrReport::WritePreparedFile(const std::string& fileName)
{
    MemoryStream bytes;
    PreparedPages->SaveToStream(&bytes);
    SaveFileAtomically(fileName, bytes.Data());
}

void TfrReport::SelectPrinterByName(const std::string& name)
{
    TfrPrinter& printer = *Engine().ReportPrinter;
    if (!KeepDefaultPrinter) {
        for (std::size_t i = 0; i < printer.Printers.size(); ++i) {
            if (SameText1251(printer.Printers[i], name)) {
                printer.SelectPrinter(static_cast<std::int32_t>(i));
                break;
            }
        }
    }
    StoredPrinterName = name;
}

std::unique_ptr<TfrEMFPages> TfrReport::TakePreparedPages()
{
    auto pages = std::move(PreparedPages);
    PreparedPages = std::make_unique<TfrEMFPages>(this);
    return pages;
}

void TfrReport::SetPreparedPages(std::unique_ptr<TfrEMFPages> pages)
{
    PreparedPages = pages ? std::move(pages) : std::make_unique<TfrEMFPages>(this);
    PreparedPages->Parent = this;
}

void TfrReport::DoProgress(int n)
{
    if (OnProgress) {
        OnProgress(n);
        return;
    }
    if (!ShowProgress)
        return;
    TfrGlobals& engine = Engine();
    std::string text = ProgressPrefix + "  " + std::to_string(n);
    const bool totalKnown =
        (engine.TopReport && engine.TopReport->DoublePassReport && engine.TopReport->FinalPass) || ExportRunning;
    if (totalKnown)
        text += " " + ResourceText(kOfTextId) + " " + std::to_string(engine.TotalPageCount);
    ProgressText = text;
    if (OnProgressText)
        OnProgressText(text);
    QCoreApplication::processEvents();
}
