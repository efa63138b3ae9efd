// The report's template stream: the version byte, the pages section, the end byte and the report
// information with the password; the password prompt of a protected template; the template kept in
// the form resource.
#include "report/template_stream.h"

#include "building/data/dictionary.h"
#include "platform/dataset_components.h"
#include "platform/format.h"
#include "platform/talwick_error.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/locale.h"
#include "report/message_box.h"
#include "report/printer.h"
#include "report/report.h"
#include "report/stream_primitives.h"
#include "report/viewer_services.h"
#include "report/xml_form.h"

#include <QCoreApplication>
#include <QDateTime>
#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr int kErrorCaptionId = 55206;
constexpr int kUntitledTextId = 55209;
constexpr int kBadTemplateTextId = 55345;
// Each binary save and each reset of the report information puts this value into InfoMarker;
// reading takes over whatever byte is stored and compares it with nothing.
constexpr std::uint8_t kInfoMarker = 88;
// The password is stored as two hex digits per character behind a 16-bit length.
constexpr std::size_t kMaxPasswordLength = kMaxStreamTextLength / 2;
// The version number the form resource keeps before the template.
constexpr std::int32_t kReportFormVersion = 25;

// The seven texts of the report information, in stream order.
constexpr std::array<std::string TfrReport::*, 7> kInfoTexts = {
    &TfrReport::ReportComment, &TfrReport::ReportName,     &TfrReport::ReportAuthor, &TfrReport::VersionMajor,
    &TfrReport::VersionMinor,  &TfrReport::VersionRelease, &TfrReport::VersionBuild,
};

// Now as days since 1899-12-30, the time of day as the fraction.
double CurrentDateTime()
{
    // The clock is read once, so the date and the time of day belong together even around
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    // The date gives the whole days and the time the fraction: 1900-01-01 at 18:00 becomes 2 +
    // 0.75 = 2.75.
    return EncodeDate(date.year(), date.month(), date.day()) +
           EncodeTime(time.hour(), time.minute(), time.second(), time.msec());
}

// The texts of the report information have a 16-bit length and no terminator; a longer text keeps
// what fits.
void WriteInfoText(Stream& stream, const std::string& text)
{
    // The cut comes before the length is written, so the length prefix and the bytes behind it
    // agree.
    const std::size_t length = std::min(text.size(), kMaxStreamTextLength);
    stream.WriteU16(static_cast<std::uint16_t>(length));
    stream.Write(text.data(), length);
}

std::string ReadInfoText(Stream& stream, const char* what)
{
    const std::uint16_t length = stream.ReadU16(what);
    return stream.ReadString(length, what);
}

// The fields carry no tags, so their order here is the format and ReadReportInformation must
// follow it step by step.
void WriteReportInformation(Stream& stream, const TfrReport& report)
{
    for (std::string TfrReport::*text : kInfoTexts)
        WriteInfoText(stream, report.*text);
    // The hex form is twice as long as the password. WriteInfoText would silently cut one that is
    // too long, which is why SaveToStream refuses such a password beforehand.
    WriteInfoText(stream, BytesToHex(report.ReportPassword));
    stream.WriteU8(report.InfoMarker);
    stream.WriteU8(report.PasswordProtected);
    stream.WriteDouble(report.ReportCreated);
    stream.WriteDouble(report.ReportLastChange);
}

// Each field goes into the report as soon as it is read. A stream that ends halfway leaves a
// mixture of old and new values, which the caller's TemplateTransaction undoes.
void ReadReportInformation(Stream& stream, TfrReport& report)
{
    for (std::string TfrReport::*text : kInfoTexts)
        report.*text = ReadInfoText(stream, "a text of the report information");
    report.ReportPassword = HexToBytes(ReadInfoText(stream, "the password of the report"));
    report.InfoMarker = stream.ReadU8("the marker of the report information");
    report.PasswordProtected = stream.ReadU8("the password flag of the report");
    report.ReportCreated = stream.ReadDouble("the creation date of the report");
    report.ReportLastChange = stream.ReadDouble("the date of the report's last change");
}

// Nothing in the engine may go on pointing into a page list that is about to be freed.
void ForgetEngineReferencesTo(TfrGlobals& engine, const TfrPages& pages)
{
    for (std::size_t i = 0; i < pages.Count(); ++i) {
        const TfrPage& page = pages.Page(i);
        if (engine.ActivePage == &page)
            engine.ActivePage = nullptr;
        for (const std::unique_ptr<TfrView>& view : page.Objects) {
            if (engine.ActiveObject == view.get())
                engine.ActiveObject = nullptr;
        }
    }
}

// A template read as a transaction: the report reads into new pages and a new dictionary while the
// previous ones, its report information and its printer wait here; they come back unless the read
// is committed.
class TemplateTransaction {
public:
    TemplateTransaction(TfrGlobals& engine, TfrReport& report)
        : engine_(engine), report_(report), printer_(*engine.ReportPrinter), activePage_(engine.ActivePage),
          pages_(std::exchange(report.DesignPages, std::make_unique<TfrPages>(&report))),
          dictionary_(std::exchange(report.DataDictionary, std::make_unique<TfrDataDictionary>())),
          printerIndex_(printer_.PrinterIndex), paperSize_(printer_.PaperSize), paperWidth_(printer_.PaperWidth),
          paperHeight_(printer_.PaperHeight), bin_(printer_.Bin), orientation_(printer_.Orientation)
    {
        report.DataDictionary->Host = dictionary_->Host;
        for (std::size_t i = 0; i < kInfoTexts.size(); ++i)
            texts_[i] = report.*kInfoTexts[i];
        password_ = report.ReportPassword;
        created_ = report.ReportCreated;
        lastChange_ = report.ReportLastChange;
        passwordProtected_ = report.PasswordProtected;
        infoMarker_ = report.InfoMarker;
        keepDefaultPrinter_ = report.KeepDefaultPrinter;
        doublePass_ = report.DoublePassReport;
        storedPrinterName_ = report.StoredPrinterName;
        fileName_ = report.FileName;
    }
    TemplateTransaction(const TemplateTransaction&) = delete;
    TemplateTransaction& operator=(const TemplateTransaction&) = delete;

    ~TemplateTransaction()
    {
        if (committed_) {
            ForgetEngineReferencesTo(engine_, *pages_);
            return;
        }
        ForgetEngineReferencesTo(engine_, *report_.DesignPages);
        report_.DesignPages = std::move(pages_);
        report_.DataDictionary = std::move(dictionary_);
        for (std::size_t i = 0; i < kInfoTexts.size(); ++i)
            report_.*kInfoTexts[i] = std::move(texts_[i]);
        report_.ReportPassword = std::move(password_);
        report_.ReportCreated = created_;
        report_.ReportLastChange = lastChange_;
        report_.PasswordProtected = passwordProtected_;
        report_.InfoMarker = infoMarker_;
        report_.KeepDefaultPrinter = keepDefaultPrinter_;
        report_.DoublePassReport = doublePass_;
        report_.StoredPrinterName = std::move(storedPrinterName_);
        report_.FileName = std::move(fileName_);
        engine_.ActivePage = activePage_;
        // The printer that was current may have gone or failed meanwhile; the pages keep their own geometry.
        if (printerIndex_ >= 0 && printerIndex_ < static_cast<std::int32_t>(printer_.Printers.size())) {
            try {
                printer_.SelectPrinter(printerIndex_);
                printer_.ApplyPaperSettings(paperSize_, paperWidth_, paperHeight_, bin_, orientation_, true);
            } catch (const TalwickError&) {
            }
        }
    }

    // Sets the flag only; the previous pages and dictionary live until the transaction leaves its
    // scope. Call it after the last step that can throw, or a failure behind it would keep a
    // half-read report.
    void Commit() { committed_ = true; }

private:
    TfrGlobals& engine_;
    TfrReport& report_;
    TfrPrinter& printer_;
    TfrPage* activePage_;
    std::unique_ptr<TfrPages> pages_;
    std::unique_ptr<TfrDataDictionary> dictionary_;
    std::int32_t printerIndex_, paperSize_, paperWidth_, paperHeight_, bin_;
    std::uint8_t orientation_;
    std::array<std::string, kInfoTexts.size()> texts_;
    std::string password_;
    double created_ = 0;
    double lastChange_ = 0;
    std::uint8_t passwordProtected_ = 0;
    std::uint8_t infoMarker_ = 0;
    bool keepDefaultPrinter_ = false;
    bool doublePass_ = false;
    std::string storedPrinterName_;
    std::string fileName_;
    bool committed_ = false;
};

// The viewer's prompt; the typed text is compared exactly as typed and then overwritten.
bool PasswordGiven(TfrGlobals& engine, const std::string& password)
{
    TfrViewerServices* viewer = engine.ViewerServices.get();
    std::string typed;
    const bool given = viewer && viewer->AskTemplatePassword(typed) && typed == password;
    std::fill(typed.begin(), typed.end(), '\0');
    return given;
}

std::string MissingClassesMessage(std::string names)
{
    // The names are separated by carriage returns, so "A\rB\r" becomes two lines and the closing
    // sentence starts on a third.
    std::replace(names.begin(), names.end(), '\r', '\n');
    return "Report contains the following non-plugged components:\n" + names +
           "You must include these components into your project.";
}

} // namespace

std::string BytesToHex(std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Without the unsigned step a character above 0x7F could be negative and index outside the
        // digits. 0xC5 gives 12 and 5, hence "C5".
        const auto byte = static_cast<unsigned char>(c);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    return hex;
}

std::string HexToBytes(std::string_view hex)
{
    const auto digit = [](char c) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        // 'f' is first raised to 'F', code 70, and gives 70 - 55 = 15; '7' has code 55 and gives
        // 55 - 48 = 7.
        const auto code = static_cast<unsigned char>(c);
        return static_cast<std::uint8_t>(code > '9' ? code - 55 : code - 48);
    };
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    // Testing i + 1 leaves out an odd last character and also copes with empty input, where size()
    // - 1 would wrap around. "4a" gives 4 * 16 = 64, joined with 10 to 74, the letter J.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(static_cast<std::uint8_t>(digit(hex[i]) * 16) | digit(hex[i + 1]));
    return bytes;
}

void TfrReport::ClearReportInfo()
{
    for (std::string TfrReport::*text : kInfoTexts)
        (this->*text).clear();
    ReportPassword.clear();
    ReportCreated = CurrentDateTime();
    // Copied rather than read from the clock again, so a fresh report has two equal dates.
    ReportLastChange = ReportCreated;
    PasswordProtected = 0;
    InfoMarker = kInfoMarker;
}

bool TfrReport::LoadFromStream(Stream& stream)
{
    TfrGlobals& engine = Globals();
    engine.RenderMode = rmDesign;
    while (!engine.PrinterReady)
        QCoreApplication::processEvents();
    TfrJobScope::MakeActive(engine, *this);
    if (stream.Size() == 0) {
        DataDictionary->Clear();
        return false;
    }
    bool missingClasses = false;
    bool refused = false;
    try {
        const std::int64_t start = stream.Position();
        std::uint8_t version = stream.ReadU8("the version of the template");
        // Templates before version 21 have no version byte: it is their first field.
        if (version < kOldestTemplateVersion) {
            version = kOldestTemplateVersion;
            stream.Seek(start);
        }
        engine.LoadedFormatVersion = version;
        engine.LoadErrorFlag = false;
        engine.ErrorText.clear();
        if (version > kNewestTemplateVersion)
            throw TemplateDamage("Template version " + std::to_string(version) + " is newer than this program reads");

        TemplateTransaction transaction(engine, *this);
        try {
            DesignPages->LoadFromStream(stream);
        } catch (const EClassNotFound&) {
            // Classes that are not registered: the rest of the template is there.
            if (!engine.LoadErrorFlag)
                throw;
            missingClasses = true;
        }
        if (stream.Position() < stream.Size())
            ReadReportInformation(stream, *this);
        else
            ClearReportInfo();

        const bool fromMemory = dynamic_cast<const MemoryStream*>(&stream) != nullptr;
        refused = PasswordProtected != 0 && !fromMemory && !PasswordGiven(engine, ReportPassword);
        if (refused) {
            // Nothing of a protected template stays without its password.
            ClearReportInfo();
            FileName = ResourceText(engine, kUntitledTextId);
            ForgetEngineReferencesTo(engine, *DesignPages);
            DesignPages->Clear();
            DesignPages->Add();
            DataDictionary->Clear();
        }
        transaction.Commit();
    } catch (const TalwickError& error) {
        const std::string detail = error.what();
        ReportError(engine, ResourceText(engine, kBadTemplateTextId) + (detail.empty() ? "" : "\n" + detail),
                    ResourceText(engine, kErrorCaptionId));
        return false;
    }
    if (missingClasses)
        ReportError(engine, MissingClassesMessage(engine.ErrorText), ResourceText(engine, kErrorCaptionId));
    return !refused;
}

void TfrReport::SaveToStream(Stream& stream)
{
    TfrGlobals& engine = Globals();
    TfrJobScope::MakeActive(engine, *this);
    if (SaveAsXml) {
        SaveToXml(*this, stream);
        return;
    }
    if (ReportPassword.size() > kMaxPasswordLength)
        throw StreamError("A template's password has at most " + std::to_string(kMaxPasswordLength) + " characters");
    engine.LoadedFormatVersion = kCurrentStreamVersion;
    stream.WriteU8(kCurrentStreamVersion);
    DesignPages->SaveToStream(stream);
    stream.WriteU8(template_item::kEndOfPages);
    InfoMarker = kInfoMarker;
    ReportLastChange = CurrentDateTime();
    WriteReportInformation(stream, *this);
}

void TfrReport::WriteReportForm(Stream& stream)
{
    stream.WriteI32(kReportFormVersion);
    // Only the version is written in this case. ReadReportForm relies on StoreInDFM having the
    // same value when it decides whether a size and a template follow.
    if (!StoreInDFM)
        return;
    // The size stands before the template, so the template is first written to memory to learn its
    // length.
    MemoryStream reportTemplate;
    SaveToStream(reportTemplate);
    if (reportTemplate.Size() > INT32_MAX)
        throw StreamError("A template kept in the form resource cannot grow beyond 2 GB");
    stream.WriteI32(static_cast<std::int32_t>(reportTemplate.Size()));
    stream.Write(reportTemplate.Data().data(), reportTemplate.Data().size());
}

void TfrReport::ReadReportForm(Stream& stream)
{
    // Read to move past it; the value is not used.
    stream.ReadI32("the version of the report form");
    if (!StoreInDFM)
        return;
    const std::int64_t offset = stream.Position();
    const std::int32_t size = stream.ReadI32("the size of the report form's template");
    // Checked before copying, so a damaged size cannot ask for more than is there: a claim of 100
    // bytes with 40 left is refused.
    if (size < 0 || size > stream.Remaining())
        throw StreamError("The report form's template at offset " + std::to_string(offset) + " claims " +
                          std::to_string(size) + " bytes, but " + std::to_string(stream.Remaining()) + " follow");
    // The template needs a stream of its own, because LoadFromStream takes anything between the
    // end of the pages and the end of the stream as report information. PendingTemplate is set
    // only once the copy is complete.
    auto pending = std::make_unique<MemoryStream>();
    pending->CopyFrom(stream, size, "the report form's template");
    pending->Seek(0);
    PendingTemplate = std::move(pending);
}

void TfrReport::Loaded()
{
    if (!StoreInDFM || !PendingTemplate)
        return;
    // Moved out first, so the template is loaded once and its memory is freed on return, whatever
    // the outcome.
    const std::unique_ptr<MemoryStream> pending = std::move(PendingTemplate);
    LoadFromStream(*pending);
}
