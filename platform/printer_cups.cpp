/*
 * Presents each CUPS queue as a printer device with Windows-style paper and bin codes. The
 * constructor builds the tables of papers and input slots from Qt's queue information and the
 * queue's PPD, and the layout, sheet and job options are later derived from these tables and the
 * current mode. A document is painted into a temporary PDF, which is handed to CUPS when the
 * document ends. The calls must therefore run from BeginDocument through NewPage to EndDocument or
 * Abort, and the painter is available only in between.
 */
#include "platform/printer_cups.h"

#include "platform/codepage.h"
#include "platform/rounding.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <cups/cups.h>
#include <unistd.h>

// The PPD interface is deprecated in libcups, but it is still the one place where a queue names its
// input slots and the resolution it is set to.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

namespace {

// Windows has no codes above 255 for real sizes; 256 is the custom size, and drivers number their own
// papers and bins from there on.
constexpr int kFirstOwnPaperCode = 257;
// Bins are numbered from here by their position in the PPD, so the third slot has code 258.
constexpr int kFirstOwnBinCode = 256;

// A custom size needs both dimensions, so callers compare against the complete mask rather than
// test for either bit.
constexpr std::uint32_t kCustomSizeFields = kModePaperLength | kModePaperWidth;

// A single destination is freed as an array of one, which is how libcups releases what
// cupsGetNamedDest returns.
struct DestinationDeleter {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using Destination = std::unique_ptr<cups_dest_t, DestinationDeleter>;

// The result is null when CUPS does not find the queue, so callers test it before use.
Destination NamedDestination(const QString& queue)
{
    return Destination(cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.toUtf8().constData(), nullptr));
}

struct PpdDeleter {
    void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};

// PPD texts are in the encoding the file declares; CUPS writes ISOLatin1 or UTF-8.
QString PpdText(const ppd_file_t& ppd, const char* text)
{
    if (ppd.lang_encoding != nullptr && qstricmp(ppd.lang_encoding, "ISOLatin1") == 0)
        return QString::fromLatin1(text);
    return QString::fromUtf8(text);
}

// "300dpi" or "600x300dpi": the first number, which Qt paints at in both directions.
int ParseResolution(const char* choice)
{
    // "600x300dpi" runs through 6, 60 and 600 and stops at the x. Text without leading digits
    // gives 0, which the caller takes as no answer. The limit also keeps the multiplication from
    // overflowing.
    int value = 0;
    for (const char* c = choice; *c >= '0' && *c <= '9'; ++c) {
        value = value * 10 + (*c - '0');
        if (value > 100000)
            return 0;
    }
    return value;
}

// Nothing once the codes a document-settings field can hold are used up.
std::optional<std::int16_t> PaperCodeFor(const QPageSize& size, int& nextOwnCode)
{
    // Sizes that Windows knows keep their code, such as 9 for A4. Others draw the next number from
    // nextOwnCode, which the caller carries from one size to the next so that no number is given
    // twice.
    const int windowsCode = size.windowsId();
    if (windowsCode > 0 && windowsCode < kCustomPaperCode)
        return static_cast<std::int16_t>(windowsCode);
    if (nextOwnCode > INT16_MAX)
        return std::nullopt;
    return static_cast<std::int16_t>(nextOwnCode++);
}

// Paper sizes are kept in the unit of the Windows device mode: 210 mm becomes 2100.
std::int32_t TenthsOfMillimetre(qreal millimetres)
{
    return RoundHalfEven32(millimetres * 10.0);
}

} // namespace

CupsPrinterDevice::CupsPrinterDevice(const QPrinterInfo& queue) : queue_(queue)
{
    if (const Destination dest = NamedDestination(queue_.printerName())) {
        if (const char* uri = cupsGetOption("device-uri", dest->num_options, dest->options))
            port_ = ToProgramText(QString::fromUtf8(uri));
    }
    const QPageSize defaultSize = queue_.defaultPageSize();
    int nextOwnCode = kFirstOwnPaperCode;
    mode_.Fields = kModeOrientation | kModePaperSize | kModeCopies | kModeDefaultSource;
    // Zero marks that the default paper has not been found yet. The loop sets it at the first size
    // equivalent to the queue's default.
    mode_.PaperSize = 0;
    for (const QPageSize& size : queue_.supportedPageSizes()) {
        // A size without a code is left out of both lists. papers_ and pageSizes_ must stay the
        // same length and order, because CurrentPageSize uses an index from one in the other.
        const std::optional<std::int16_t> found = PaperCodeFor(size, nextOwnCode);
        if (!found)
            continue;
        const std::int16_t code = *found;
        const QSizeF millimetres = size.size(QPageSize::Millimeter);
        papers_.push_back({static_cast<std::uint16_t>(code), ToProgramText(size.name()),
                           TenthsOfMillimetre(millimetres.width()), TenthsOfMillimetre(millimetres.height())});
        pageSizes_.push_back(size);
        if (mode_.PaperSize == 0 && size.isEquivalentTo(defaultSize))
            mode_.PaperSize = code;
    }
    // If no size matches the default, the first paper stands in. With no papers at all the code is
    // 9, for which CurrentPageSize finds no entry and falls back to A4.
    if (mode_.PaperSize == 0)
        mode_.PaperSize = papers_.empty() ? std::int16_t{9} : static_cast<std::int16_t>(papers_.front().Code);
    ReadDriverOptions();
}

// A painter must be ended before its paint device goes away, so an unfinished document is dropped
// here and not sent.
CupsPrinterDevice::~CupsPrinterDevice()
{
    if (painter_.isActive())
        Abort();
}

void CupsPrinterDevice::ReadDriverOptions()
{
    const QByteArray name = queue_.printerName().toUtf8();
    const char* ppdPath = cupsGetPPD2(CUPS_HTTP_DEFAULT, name.constData());
    if (ppdPath == nullptr)
        return;
    // The parsed PPD is held in memory, so the file can go at once. Removing it before the null
    // test means that a failed parse leaves no file behind either.
    std::unique_ptr<ppd_file_t, PpdDeleter> ppd(ppdOpenFile(ppdPath));
    // cupsGetPPD2 hands out a temporary copy (or link) of the queue's PPD.
    unlink(ppdPath);
    if (!ppd)
        return;
    // Marking the defaults resets earlier marks, so it has to come before the saved options. Both
    // must be done before any marked choice is read below.
    ppdMarkDefaults(ppd.get());
    // The queue's saved options (lpoptions) override the PPD's defaults.
    if (const Destination dest = NamedDestination(queue_.printerName()))
        cupsMarkOptions(ppd.get(), dest->num_options, dest->options);
    if (const ppd_option_t* option = ppdFindOption(ppd.get(), "InputSlot")) {
        for (int i = 0; i < option->num_choices && kFirstOwnBinCode + i <= INT16_MAX; ++i) {
            const ppd_choice_t& choice = option->choices[i];
            const auto code = static_cast<std::int16_t>(kFirstOwnBinCode + i);
            // The slot keeps two texts: the keyword that the PPD and JobOptions use, and the
            // readable name for the list of bins.
            slots_.push_back({code, choice.choice, ToProgramText(PpdText(*ppd, choice.text))});
            if (choice.marked)
                mode_.DefaultSource = code;
        }
    }
    if (const ppd_choice_t* choice = ppdFindMarkedChoice(ppd.get(), "Resolution")) {
        // When there is no readable resolution, resolution_ keeps the value it had.
        if (const int dpi = ParseResolution(choice->choice); dpi > 0)
            resolution_ = dpi;
    }
}

#pragma GCC diagnostic pop

std::string CupsPrinterDevice::Name() const
{
    return ToProgramText(queue_.printerName());
}

std::string CupsPrinterDevice::DriverName() const
{
    return ToProgramText(queue_.makeAndModel());
}

// Takes over what the queue can do and otherwise keeps the earlier setting. A refused custom size
// also reaches the search below, finds no paper with that code, and so leaves the paper as it was.
void CupsPrinterDevice::SetDeviceMode(const PrinterDeviceMode& mode)
{
    const bool custom = mode.PaperSize == kCustomPaperCode && (mode.Fields & kCustomSizeFields) == kCustomSizeFields &&
                        mode.PaperWidth > 0 && mode.PaperLength > 0 && queue_.supportsCustomPageSizes();
    if (custom) {
        mode_.PaperSize = kCustomPaperCode;
        mode_.PaperWidth = mode.PaperWidth;
        mode_.PaperLength = mode.PaperLength;
        mode_.Fields |= kCustomSizeFields;
    } else {
        for (const PrinterPaper& paper : papers_) {
            if (static_cast<std::int16_t>(paper.Code) == mode.PaperSize) {
                mode_.PaperSize = mode.PaperSize;
                // Clearing the bits keeps the old custom dimensions from being taken as valid
                // alongside a listed paper.
                mode_.Fields &= ~kCustomSizeFields;
                break;
            }
        }
    }
    if (mode.Orientation == kPortraitMode || mode.Orientation == kLandscapeMode)
        mode_.Orientation = mode.Orientation;
    mode_.Copies = mode.Copies < 1 ? std::int16_t{1} : mode.Copies;
    // The bin is not checked here. For a code without a slot JobOptions sends no InputSlot, which
    // leaves the choice to the queue.
    mode_.DefaultSource = mode.DefaultSource;
}

// Custom dimensions are turned from tenths back into millimetres. ExactMatch keeps Qt from
// replacing them with a standard size that is merely close.
QPageSize CupsPrinterDevice::CurrentPageSize() const
{
    if (mode_.PaperSize == kCustomPaperCode)
        return QPageSize(QSizeF(mode_.PaperWidth / 10.0, mode_.PaperLength / 10.0), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    for (std::size_t i = 0; i < papers_.size(); ++i) {
        if (static_cast<std::int16_t>(papers_[i].Code) == mode_.PaperSize)
            return pageSizes_[i];
    }
    return QPageSize(QPageSize::A4);
}

QPageLayout CupsPrinterDevice::CurrentLayout()
{
    // Created at the first request and then kept, because it serves only to ask the queue for its
    // margins.
    if (!queuePrinter_)
        queuePrinter_ = std::make_unique<QPrinter>(queue_, QPrinter::HighResolution);
    const QPageSize size = CurrentPageSize();
    queuePrinter_->setPageSize(size);
    // Margins are asked for in portrait, which is how the sheet itself lies, and turned
    // afterwards. Sheet margins of left 10, top 20, right 30 and bottom 40 become left 40, top 10,
    // right 20 and bottom 30 on a landscape page.
    queuePrinter_->setPageOrientation(QPageLayout::Portrait);
    const QPageLayout portrait = queuePrinter_->pageLayout();
    QMarginsF margins = portrait.minimumMargins();
    const bool landscape = mode_.Orientation == kLandscapeMode;
    // The queue's unprintable margins belong to the sheet. CUPS turns landscape pages counter-clockwise
    // onto it, so the sheet's bottom margin becomes the page's left one and its left margin the top.
    if (landscape)
        margins = QMarginsF(margins.bottom(), margins.left(), margins.top(), margins.right());
    // The printable area is all the driver allows: no margins of our own.
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, margins, portrait.units());
}

PrinterSheet CupsPrinterDevice::Sheet()
{
    const QPageLayout layout = CurrentLayout();
    const QRect full = layout.fullRectPixels(resolution_);
    const QRect paint = layout.paintRectPixels(resolution_);
    PrinterSheet sheet;
    sheet.PhysicalWidth = full.width();
    sheet.PhysicalHeight = full.height();
    if (mode_.PaperSize == kCustomPaperCode) {
        // Qt keeps page sizes in whole points; the sheet asked for in 0.1 mm is reported as asked, so
        // that reading it back gives the size that was set.
        const auto pixels = [&](std::int16_t tenths) { return RoundHalfEven32(tenths / 254.0 * resolution_); };
        // The mode describes the sheet upright, so landscape exchanges the sides. A side of 2100
        // at 600 dpi is 2100 / 254 * 600 = 4960.6, so 4961 pixels.
        const bool landscape = mode_.Orientation == kLandscapeMode;
        sheet.PhysicalWidth = pixels(landscape ? mode_.PaperLength : mode_.PaperWidth);
        sheet.PhysicalHeight = pixels(landscape ? mode_.PaperWidth : mode_.PaperLength);
    }
    sheet.PhysicalOffsetX = paint.x();
    sheet.PhysicalOffsetY = paint.y();
    sheet.PixelsPerInchX = resolution_;
    sheet.PixelsPerInchY = resolution_;
    // The margins are subtracted from the reported size instead of using the paint width directly.
    // For listed papers both give the same; for custom sizes the margins stay as wide as Qt
    // computed them.
    sheet.PageWidth = sheet.PhysicalWidth - (full.width() - paint.width());
    sheet.PageHeight = sheet.PhysicalHeight - (full.height() - paint.height());
    CheckPrinterSheet(sheet, Name());
    return sheet;
}

std::vector<PrinterBin> CupsPrinterDevice::Bins()
{
    std::vector<PrinterBin> bins;
    bins.reserve(slots_.size());
    for (const Slot& slot : slots_)
        bins.push_back({slot.Code, slot.Name});
    return bins;
}

std::vector<std::pair<std::string, std::string>> CupsPrinterDevice::JobOptions(int copies) const
{
    std::vector<std::pair<std::string, std::string>> options;
    // Custom sizes use the CUPS form with the dimensions in the name: 2100 by 2970 gives
    // "Custom.210x297mm".
    if (mode_.PaperSize == kCustomPaperCode)
        options.emplace_back("PageSize", QStringLiteral("Custom.%1x%2mm")
                                             .arg(mode_.PaperWidth / 10.0)
                                             .arg(mode_.PaperLength / 10.0)
                                             .toStdString());
    else
        options.emplace_back("PageSize", CurrentPageSize().key().toStdString());
    for (const Slot& slot : slots_) {
        if (slot.Code == mode_.DefaultSource)
            options.emplace_back("InputSlot", slot.Keyword);
    }
    // Pages are drawn at the sheet's own scale with the printable area's offset: the spooler must not
    // scale or move them again.
    options.emplace_back("print-scaling", "none");
    options.emplace_back("fit-to-page", "false");
    // Copies the job asks for are whole documents; uncollated copies are sent page by page.
    options.emplace_back("copies", std::to_string(copies));
    if (copies > 1)
        options.emplace_back("collate", "true");
    return options;
}

// Everything that can fail early works on local objects, so an exception there leaves the members
// as they were. The mode is read once, for layout and job options, so later changes to it do not
// reach a document already begun.
void CupsPrinterDevice::BeginDocument(const std::string& title, int copies)
{
    if (painter_.isActive())
        throw PrinterError("A document is already being printed on \"" + Name() + "\"");
    const QPageLayout layout = CurrentLayout();
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/talwick-job-XXXXXX.pdf"));
    if (!file->open())
        throw PrinterError("Cannot create the spool file for \"" + Name() + "\": " + file->errorString().toStdString());
    // Opening creates the file and its unique name. It is closed again because QPrinter writes by
    // name, and it stays on disk until the QTemporaryFile object is destroyed.
    file->close();
    auto document = std::make_unique<QPrinter>(QPrinter::HighResolution);
    document->setOutputFormat(QPrinter::PdfFormat);
    document->setOutputFileName(file->fileName());
    // The same resolution as in Sheet(), so positions computed from the sheet match the painter's
    // pixels.
    document->setResolution(resolution_);
    document->setDocName(FromProgramText(title));
    // With full page off, the painter's origin is the corner of the printable area, not of the
    // paper.
    document->setFullPage(false);
    document->setPageLayout(layout);
    document_ = std::move(document);
    documentFile_ = std::move(file);
    title_ = title;
    jobOptions_ = JobOptions(copies < 1 ? 1 : copies);
    if (!painter_.begin(document_.get())) {
        document_.reset();
        documentFile_.reset();
        throw PrinterError("Cannot start a print job on \"" + Name() + "\"");
    }
}

void CupsPrinterDevice::NewPage()
{
    // The painter is tested first because document_ is null outside a document.
    if (!painter_.isActive() || !document_->newPage())
        throw PrinterError("Cannot start a new page on \"" + Name() + "\"");
}

void CupsPrinterDevice::EndDocument()
{
    if (!painter_.isActive())
        throw PrinterError("Nothing is being printed on \"" + Name() + "\"");
    // Ending the painter and destroying the printer completes the PDF, so both come before it is
    // sent. The temporary file has to last until CUPS has taken it and is then removed, on success
    // and on failure alike.
    const bool painted = painter_.end();
    document_.reset();
    try {
        if (!painted)
            throw PrinterError("The document for \"" + Name() + "\" could not be written");
        SubmitDocument();
    } catch (...) {
        documentFile_.reset();
        throw;
    }
    documentFile_.reset();
}

void CupsPrinterDevice::SubmitDocument()
{
    int optionCount = 0;
    cups_option_t* options = nullptr;
    // cupsAddOption may move the array as it grows, so both the pointer and the returned count are
    // carried along.
    for (const auto& [name, value] : jobOptions_)
        optionCount = cupsAddOption(name.c_str(), value.c_str(), optionCount, &options);
    const QByteArray path = QFile::encodeName(documentFile_->fileName());
    const QByteArray title = FromProgramText(title_).toUtf8();
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue_.printerName().toUtf8().constData(), path.constData(),
                                   title.constData(), optionCount, options);
    // The options are freed before the result is looked at, so the exception below cannot leak
    // them. CUPS reports failure as job number 0.
    cupsFreeOptions(optionCount, options);
    if (job == 0)
        throw PrinterError("The print job on \"" + Name() + "\" could not be sent: " + cupsLastErrorString());
}

// Ends without sending anything; releasing the temporary file deletes what was painted. It may
// also be called when no document is open.
void CupsPrinterDevice::Abort()
{
    if (painter_.isActive())
        painter_.end();
    document_.reset();
    documentFile_.reset();
}

QPainter* CupsPrinterDevice::Painter()
{
    return painter_.isActive() ? &painter_ : nullptr;
}

std::unique_ptr<PrinterSystem> CreateCupsPrinterSystem()
{
    const QString defaultName = QPrinterInfo::defaultPrinterName();
    std::vector<std::unique_ptr<PrinterDevice>> devices;
    // Stays -1 when none of the queues is the default. Otherwise it is the number of devices
    // before the push, which is the index the new one gets.
    int defaultIndex = -1;
    for (const QPrinterInfo& queue : QPrinterInfo::availablePrinters()) {
        if (queue.printerName() == defaultName)
            defaultIndex = static_cast<int>(devices.size());
        devices.push_back(std::make_unique<CupsPrinterDevice>(queue));
    }
    return std::make_unique<PrinterSystem>(std::move(devices), defaultIndex);
}
