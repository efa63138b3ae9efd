#include "platform/printer_cups.h"

#include "platform/codepage.h"
#include "platform/rounding.h"

#include <QPrintEngine>
#include <QPrinter>
#include <cups/cups.h>
#include <unistd.h>

// The PPD interface is deprecated in libcups, but it is still the one place where a queue names its
// input slots and the resolution it is set to.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

namespace {

// Qt's CUPS print engine takes extra job options (name, value, name, value, ...) under this key and
// passes them to the job it submits.
const auto kCupsOptionsProperty = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// Windows has no codes above 255 for real sizes; 256 is the custom size, and drivers number their own
// papers and bins from there on.
constexpr int kFirstOwnPaperCode = 257;
constexpr int kFirstOwnBinCode = 256;

constexpr std::uint32_t kCustomSizeFields = kModePaperLength | kModePaperWidth;

struct DestinationDeleter {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using Destination = std::unique_ptr<cups_dest_t, DestinationDeleter>;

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
    int value = 0;
    for (const char* c = choice; *c >= '0' && *c <= '9'; ++c) {
        value = value * 10 + (*c - '0');
        if (value > 100000)
            return 0;
    }
    return value;
}

std::int16_t PaperCodeFor(const QPageSize& size, int& nextOwnCode)
{
    const int windowsCode = size.windowsId();
    if (windowsCode > 0 && windowsCode < kCustomPaperCode)
        return static_cast<std::int16_t>(windowsCode);
    return static_cast<std::int16_t>(nextOwnCode++);
}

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
    mode_.PaperSize = 0;
    for (const QPageSize& size : queue_.supportedPageSizes()) {
        const QSizeF millimetres = size.size(QPageSize::Millimeter);
        const std::int16_t code = PaperCodeFor(size, nextOwnCode);
        papers_.push_back({static_cast<std::uint16_t>(code), ToProgramText(size.name()),
                           TenthsOfMillimetre(millimetres.width()), TenthsOfMillimetre(millimetres.height())});
        pageSizes_.push_back(size);
        if (mode_.PaperSize == 0 && size.isEquivalentTo(defaultSize))
            mode_.PaperSize = code;
    }
    if (mode_.PaperSize == 0)
        mode_.PaperSize = papers_.empty() ? std::int16_t{9} : static_cast<std::int16_t>(papers_.front().Code);
    ReadDriverOptions();
}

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
    std::unique_ptr<ppd_file_t, PpdDeleter> ppd(ppdOpenFile(ppdPath));
    // cupsGetPPD2 hands out a temporary copy (or link) of the queue's PPD.
    unlink(ppdPath);
    if (!ppd)
        return;
    ppdMarkDefaults(ppd.get());
    // The queue's saved options (lpoptions) override the PPD's defaults.
    if (const Destination dest = NamedDestination(queue_.printerName()))
        cupsMarkOptions(ppd.get(), dest->num_options, dest->options);
    if (const ppd_option_t* option = ppdFindOption(ppd.get(), "InputSlot")) {
        for (int i = 0; i < option->num_choices && kFirstOwnBinCode + i <= INT16_MAX; ++i) {
            const ppd_choice_t& choice = option->choices[i];
            const auto code = static_cast<std::int16_t>(kFirstOwnBinCode + i);
            slots_.push_back({code, choice.choice, ToProgramText(PpdText(*ppd, choice.text))});
            if (choice.marked)
                mode_.DefaultSource = code;
        }
    }
    if (const ppd_choice_t* choice = ppdFindMarkedChoice(ppd.get(), "Resolution")) {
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
                mode_.Fields &= ~kCustomSizeFields;
                break;
            }
        }
    }
    if (mode.Orientation == kPortraitMode || mode.Orientation == kLandscapeMode)
        mode_.Orientation = mode.Orientation;
    mode_.Copies = mode.Copies < 1 ? std::int16_t{1} : mode.Copies;
    mode_.DefaultSource = mode.DefaultSource;
}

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

QPrinter& CupsPrinterDevice::ConfiguredPrinter()
{
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(queue_, QPrinter::HighResolution);
        printer_->setFullPage(false);
    }
    // A document keeps the settings it was begun with.
    if (painter_.isActive())
        return *printer_;
    printer_->setResolution(resolution_);
    printer_->setPageSize(CurrentPageSize());
    printer_->setPageOrientation(mode_.Orientation == kLandscapeMode ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The printable area is what the driver allows: no margins of our own.
    const QPageLayout layout = printer_->pageLayout();
    printer_->setPageMargins(layout.minimumMargins(), layout.units());
    return *printer_;
}

PrinterSheet CupsPrinterDevice::Sheet()
{
    const QPageLayout layout = ConfiguredPrinter().pageLayout();
    const int dpi = printer_->resolution();
    const QRect full = layout.fullRectPixels(dpi);
    const QRect paint = layout.paintRectPixels(dpi);
    PrinterSheet sheet;
    sheet.PhysicalWidth = full.width();
    sheet.PhysicalHeight = full.height();
    sheet.PhysicalOffsetX = paint.x();
    sheet.PhysicalOffsetY = paint.y();
    sheet.PixelsPerInchX = dpi;
    sheet.PixelsPerInchY = dpi;
    sheet.PageWidth = paint.width();
    sheet.PageHeight = paint.height();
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

void CupsPrinterDevice::BeginDocument(const std::string& title, int copies)
{
    QPrinter& printer = ConfiguredPrinter();
    printer.setDocName(FromProgramText(title));
    printer.setCopyCount(copies);
    // Copies the job asks for are whole documents; uncollated copies are sent page by page.
    printer.setCollateCopies(true);
    QStringList options;
    for (const Slot& slot : slots_) {
        if (slot.Code == mode_.DefaultSource)
            options << QStringLiteral("InputSlot") << QString::fromUtf8(slot.Keyword.c_str());
    }
    printer.printEngine()->setProperty(kCupsOptionsProperty, options);
    if (!painter_.begin(&printer))
        throw PrinterError("Cannot start a print job on \"" + Name() + "\"");
}

void CupsPrinterDevice::NewPage()
{
    if (!painter_.isActive() || !printer_->newPage())
        throw PrinterError("Cannot start a new page on \"" + Name() + "\"");
}

void CupsPrinterDevice::EndDocument()
{
    if (!painter_.isActive() || !painter_.end())
        throw PrinterError("The print job on \"" + Name() + "\" could not be sent");
}

void CupsPrinterDevice::Abort()
{
    if (!painter_.isActive())
        return;
    printer_->abort();
    painter_.end();
}

QPainter* CupsPrinterDevice::Painter()
{
    return painter_.isActive() ? &painter_ : nullptr;
}

std::unique_ptr<PrinterSystem> CreateCupsPrinterSystem()
{
    const QString defaultName = QPrinterInfo::defaultPrinterName();
    std::vector<std::unique_ptr<PrinterDevice>> devices;
    int defaultIndex = -1;
    for (const QPrinterInfo& queue : QPrinterInfo::availablePrinters()) {
        if (queue.printerName() == defaultName)
            defaultIndex = static_cast<int>(devices.size());
        devices.push_back(std::make_unique<CupsPrinterDevice>(queue));
    }
    return std::make_unique<PrinterSystem>(std::move(devices), defaultIndex);
}
