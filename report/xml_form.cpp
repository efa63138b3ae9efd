#include "report/xml_form.h"

#include "building/data/data_helpers.h"
#include "building/data/dictionary.h"
#include "platform/codepage.h"
#include "platform/format.h"
#include "platform/rounding.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/object_draw.h"
#include "report/report.h"
#include "report/template_stream.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <algorithm>
#include <functional>

namespace {

constexpr const char* kScriptLanguage = "Pascal";
constexpr std::size_t kPasswordSaltSize = 16;

// Component writer codes of the variables block.
constexpr std::uint8_t kListBegin = 1;
// Closes a single item as well as the whole list, so the two ends follow each other after the last
// variable.
constexpr std::uint8_t kListEnd = 0;
constexpr std::uint8_t kShortString = 6;
constexpr std::uint8_t kLongString = 12;
constexpr std::uint8_t kCollection = 14;

bool IsDroppedByte(unsigned char c)
{
    // Control characters other than tab, line feed and carriage return are not XML characters;
    // 0x98 is no character of code page 1251.
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x98;
}

// Tab, line feed and carriage return are legal in XML, but a parser turns them into spaces inside
// an attribute value; written as references they survive, which keeps multi-line scripts and
// comments whole.
bool IsReferencedByte(unsigned char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == '"' || c == '<' || c == '>' || c == '&';
}

void WriteXmlText(Stream& stream, std::string_view text)
{
    stream.Write(text.data(), text.size());
}

void WriteXmlLine(Stream& stream, std::string_view text)
{
    WriteXmlText(stream, text);
    WriteXmlText(stream, "\r\n");
}

// Counts from 1: index 0 gives "Page1". The page's Name, its event attribute and its procedure in
// the script all use this, so they must be given the same index.
std::string PageNumberName(std::size_t index)
{
    return "Page" + std::to_string(index + 1);
}

// The length takes one byte, so a name may have at most 255 characters; the callers here pass
// short literals.
void WriteShortName(std::vector<std::uint8_t>& out, std::string_view name)
{
    out.push_back(static_cast<std::uint8_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
}

// Up to 255 bytes get a one-byte length, longer text a four-byte length with the low byte first. A
// text of 300 bytes starts with 12, then 2C 01 00 00 in hex.
void WriteValueString(std::vector<std::uint8_t>& out, std::string_view text)
{
    if (text.size() <= 255) {
        out.push_back(kShortString);
        out.push_back(static_cast<std::uint8_t>(text.size()));
    } else {
        out.push_back(kLongString);
        const auto length = static_cast<std::uint32_t>(text.size());
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<std::uint8_t>(length >> shift));
    }
    out.insert(out.end(), text.begin(), text.end());
}

// The procedure that runs script before name prints, in the dialect of the target format.
void AddProcedure(StringList& script, const std::string& name, const StringList& lines)
{
    // No procedure for an empty script. The page elements leave out their event attribute under
    // the same condition, so the two tests have to stay in step.
    if (lines.empty())
        return;
    script.push_back("procedure " + name + "OnBeforePrint(Sender: TfrComponent);");
    script.push_back("begin");
    script.push_back("  with " + name + ", Engine do");
    script.push_back("  begin");
    // Only a first line that is exactly "begin" counts, in lower case and without spaces. Any
    // other first line is taken as a statement of the body.
    const bool ownBlock = lines.front() == "begin";
    if (!ownBlock)
        script.push_back(lines.front());
    // The first and last lines are handled apart. For "begin", "x := 1;", "end" the loop writes
    // only the assignment; then "  end" closes the with block and the script's own "end", given a
    // semicolon, closes the procedure.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i)
        script.push_back(lines[i]);
    if (ownBlock) {
        // The script's own begin ... end closes the procedure.
        script.push_back("  end");
        script.push_back(lines.back() + ";");
    } else {
        // A script of one line was already written above as the first line; without this test it
        // would appear twice.
        if (lines.size() > 1)
            script.push_back(lines.back());
        script.push_back("  end");
        script.push_back("end;");
    }
    script.push_back("");
}

// Goes through the pages in order, each page's own procedure before those of its objects, and ends
// with an empty main block. Pages and objects without a script add nothing.
std::string GeneratedScript(const TfrPages& pages)
{
    StringList script;
    for (std::size_t n = 0; n < pages.Count(); ++n) {
        const TfrPage& page = pages.Page(n);
        AddProcedure(script, PageNumberName(n), page.PageScript);
        for (const std::unique_ptr<TfrView>& view : page.Objects)
            AddProcedure(script, view->Name, view->PrintScript);
    }
    script.push_back("begin");
    script.push_back("");
    script.push_back("end.");
    std::string text;
    for (const std::string& line : script)
        text += line + "\r\n";
    return text;
}

// Names such as DataSet.Field find their datasets among the components of the report's owner.
const QObject* ActiveReportOwner(const TfrGlobals& engine)
{
    const TfrReport* report = engine.ActiveReport;
    return report ? report->parent() : nullptr;
}

// Gathers everything that belongs to the report as a whole. The attributes appear in the document
// in the order in which they are added here.
TfrXmlElement ReportElement(const TfrReport& report)
{
    std::vector<TfrXmlVariable> variables;
    const TfrVariables& dictionary = report.DataDictionary->Variables;
    for (int i = 0; i < dictionary.Count(); ++i)
        variables.push_back({dictionary.GetNameByIndex(i), dictionary.GetValueByIndex(i).ToString()});
    TfrXmlElement element;
    element.Name = "TfrReport";
    element.Add("ScriptLanguage", kScriptLanguage);
    // The line ends inside the script become character references on adding, so the element stays
    // on a single line.
    element.Add("ScriptText.text", GeneratedScript(*report.DesignPages));
    // The block holds bytes such as 0 and 1 that XmlEscape would drop, so it is passed as hex
    // digits.
    element.Add("Propdata", StreamToHex(XmlVariablesBlock(variables)));
    element.Add("ReportOptions.Name", report.ReportName);
    element.Add("ReportOptions.Author", report.ReportAuthor);
    element.Add("ReportOptions.Description.text", report.ReportComment);
    element.Add("ReportOptions.CreateDate", DateTimeToStr(report.ReportCreated));
    element.Add("ReportOptions.LastChange", DateTimeToStr(report.ReportLastChange));
    element.Add("ReportOptions.VersionMajor", report.VersionMajor);
    element.Add("ReportOptions.VersionMinor", report.VersionMinor);
    element.Add("ReportOptions.VersionRelease", report.VersionRelease);
    element.Add("ReportOptions.VersionBuild", report.VersionBuild);
    // A new salt is drawn on each call, so saving the same password-protected report twice gives
    // different documents.
    element.Add("ReportOptions.Password", EncodeXmlPassword(report.ReportPassword));
    return element;
}

TfrXmlElement ReportPageElement(const TfrPage& page, std::size_t index)
{
    TfrXmlElement element;
    element.Name = "TfrReportPage";
    element.Add("Name", PageNumberName(index));
    element.Add("Orientation", page.Orientation == 0 ? "poPortrait" : "poLandscape");
    element.AddInteger("PaperWidth", ReportUnitsToMillimetres(page.Geometry.PaperW));
    element.AddInteger("PaperHeight", ReportUnitsToMillimetres(page.Geometry.PaperH));
    element.AddInteger("PaperSize", page.PaperSize);
    element.AddInteger("LeftMargin", ReportUnitsToMillimetres(page.ContentLeft()));
    // The margin is the distance from the right content edge to the paper edge. Widening to 64
    // bits before subtracting keeps extreme page sizes from overflowing.
    element.AddInteger("RightMargin", ReportUnitsToMillimetres(std::int64_t{page.Geometry.PaperW} - page.ContentRight()));
    element.AddInteger("TopMargin", ReportUnitsToMillimetres(page.ContentTop()));
    element.AddInteger("BottomMargin",
                       ReportUnitsToMillimetres(std::int64_t{page.Geometry.PaperH} - page.ContentBottom()));
    element.AddInteger("Columns", page.Columns);
    element.AddInteger("ColumnWidth", page.ColumnWidth);
    if (page.PrintToPrevPage != 0)
        element.Add("PrintOnPreviousPage", "True");
    if (!page.PageScript.empty())
        element.Add("OnBeforePrint", PageNumberName(index) + "OnBeforePrint");
    return element;
}

// Sizes and positions are written as stored, without the conversion to millimetres that report
// pages get. The event is OnActivate, but the handler keeps the OnBeforePrint ending because
// AddProcedure names all procedures that way.
TfrXmlElement DialogPageElement(const TfrPage& page, std::size_t index)
{
    TfrXmlElement element;
    element.Name = "TfrDialogPage";
    element.Add("Name", PageNumberName(index));
    element.AddInteger("Height", page.Height);
    element.AddInteger("Left", page.Left);
    element.AddInteger("Top", page.Top);
    element.AddInteger("Width", page.Width);
    element.AddInteger("BorderStyle", page.BorderStyle);
    element.Add("Caption", page.Caption);
    element.AddInteger("Color", page.Color);
    element.AddInteger("Position", page.Position);
    if (!page.PageScript.empty())
        element.Add("OnActivate", PageNumberName(index) + "OnBeforePrint");
    return element;
}

// The object's line; on a report page its x is taken from the left content edge for the time of
// the writing.
void WriteObject(Stream& stream, TfrView& view, std::int32_t shift)
{
    // Positions from a file may lie anywhere: the shifted one is bounded, the stored one put back.
    struct Shift {
        TfrView& view;
        std::int32_t left;
        // A destructor does this so that Left is put back even when WriteXml or the stream throws.
        ~Shift() { view.Left = left; }
    } restore{view, view.Left};
    view.Left = ClampToInt(std::int64_t{view.Left} - shift);
    TfrXmlElement element;
    view.WriteXml(element);
    // An object whose WriteXml leaves the name empty has no form in this document and is skipped.
    if (!element.Name.empty())
        WriteXmlLine(stream, element.OpeningText() + "/>");
}

void WritePage(Stream& stream, TfrPage& page, std::size_t index)
{
    const bool dialog = page.PageKind == ptDialog;
    const TfrXmlElement element = dialog ? DialogPageElement(page, index) : ReportPageElement(page, index);
    if (page.Objects.empty()) {
        WriteXmlLine(stream, element.OpeningText() + "/>");
        return;
    }
    WriteXmlLine(stream, element.OpeningText() + ">");
    // Report objects are placed relative to the left content edge: with the edge at 20, an object
    // at 50 is written as 30. Objects on a dialog page keep their position.
    const std::int32_t shift = dialog ? 0 : page.ContentLeft();
    for (const std::unique_ptr<TfrView>& view : page.Objects)
        WriteObject(stream, *view, shift);
    WriteXmlLine(stream, "</" + element.Name + ">");
}

} // namespace

// Works in a single pass over the input, so the "&" of a reference it has just produced is not
// escaped again. Escaping a text twice would change it.
std::string XmlEscape(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative; without the cast they would pass
        // the test for control characters and Cyrillic letters would be dropped.
        const auto byte = static_cast<unsigned char>(c);
        if (IsDroppedByte(byte))
            continue;
        if (IsReferencedByte(byte))
            escaped += "&#" + std::to_string(byte) + ";";
        else
            escaped += c;
    }
    return escaped;
}

std::string StreamToHex(const std::vector<std::uint8_t>& bytes)
{
    return BytesToHex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Each variable is a begin mark, its Name and Value pairs and an end mark; one more end mark
// closes the collection. With no variables the collection is just its code and the end mark, the
// same form as the dataset list in front of it.
std::vector<std::uint8_t> XmlVariablesBlock(const std::vector<TfrXmlVariable>& variables)
{
    std::vector<std::uint8_t> block;
    WriteShortName(block, "Datasets");
    block.push_back(kCollection);
    block.push_back(kListEnd);
    WriteShortName(block, "Variables");
    block.push_back(kCollection);
    for (const TfrXmlVariable& variable : variables) {
        block.push_back(kListBegin);
        WriteShortName(block, "Name");
        WriteValueString(block, variable.Name);
        WriteShortName(block, "Value");
        WriteValueString(block, variable.Value);
        block.push_back(kListEnd);
    }
    block.push_back(kListEnd);
    return block;
}

// The first digest covers the salt and the block number, each later one covers the digest before
// it, and all of them are combined by exclusive or. An iterations value of 1 or less gives the
// first digest alone.
std::vector<std::uint8_t> Pbkdf2Sha256(std::string_view password, const std::vector<std::uint8_t>& salt,
                                       int iterations)
{
    const QByteArray key(password.data(), static_cast<qsizetype>(password.size()));
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, key);
    QByteArray message(reinterpret_cast<const char*>(salt.data()), static_cast<qsizetype>(salt.size()));
    // The length is given because the text starts with zero bytes and would otherwise be taken as
    // empty. The block number is four bytes, high byte first.
    message.append(QByteArray("\0\0\0\1", 4)); // the number of the first block
    mac.addData(message);
    QByteArray block = mac.result();
    QByteArray result = block;
    for (int i = 1; i < iterations; ++i) {
        // Drops the message but keeps the key, so the key need not be set again for each round.
        mac.reset();
        mac.addData(block);
        block = mac.result();
        for (qsizetype k = 0; k < result.size(); ++k)
            result[k] = static_cast<char>(result[k] ^ block[k]);
    }
    return {result.begin(), result.end()};
}

std::string EncodeXmlPassword(const std::string& password, const std::vector<std::uint8_t>& salt)
{
    // An empty password gives empty text rather than the digest of nothing, so a report without a
    // password can be told from one that has it.
    if (password.empty())
        return {};
    return "pbkdf2-sha256:" + std::to_string(kXmlPasswordIterations) + ":" + StreamToHex(salt) + ":" +
           StreamToHex(Pbkdf2Sha256(password, salt, kXmlPasswordIterations));
}

std::string EncodeXmlPassword(const std::string& password)
{
    if (password.empty())
        return {};
    std::vector<std::uint8_t> salt(kPasswordSaltSize);
    // The system generator draws on the operating system's random source; bounded(256) gives 0 to
    // 255, so each salt byte can take any value.
    QRandomGenerator* random = QRandomGenerator::system();
    std::generate(salt.begin(), salt.end(), [random] { return static_cast<std::uint8_t>(random->bounded(256)); });
    return EncodeXmlPassword(password, salt);
}

// For example, 1000 units are 264.58 mm by the pixel factor alone and 277.21 mm after the 812/775
// step, which gives 277.
std::int64_t ReportUnitsToMillimetres(std::int64_t units)
{
    // 812/775 is a 96-dpi pixel in report units, 3.77953 pixels make a millimetre.
    const long double millimetres = static_cast<long double>(units) / 3.77953L * 812.0L / 775.0L;
    return RoundHalfEven(static_cast<double>(millimetres));
}

// Only the value is escaped; the attribute name goes in as given and must already be a valid XML
// name. Adding the same name twice gives two attributes, which XML does not allow, so callers add
// each one once.
void TfrXmlElement::Add(std::string_view attribute, std::string_view value)
{
    attributes_.emplace_back(std::string(attribute), XmlEscape(value));
}

void TfrXmlElement::AddInteger(std::string_view attribute, std::int64_t value)
{
    Add(attribute, std::to_string(value));
}

void TfrXmlElement::AddNumber(std::string_view attribute, double value)
{
    Add(attribute, FloatToStr(value));
}

std::string TfrXmlElement::OpeningText() const
{
    std::string text = "<" + Name;
    // The values were escaped when added, so they are joined as they are.
    for (const auto& [attribute, value] : attributes_)
        text += " " + attribute + "=\"" + value + "\"";
    return text;
}

void AddDataFieldAttributes(const TfrGlobals& engine, TfrXmlElement& element, const StringList& memo)
{
    if (memo.empty())
        return;
    TDataSet* dataSet = nullptr;
    std::string fieldName;
    ResolveDataField(ActiveReportOwner(engine), memo.front(), dataSet, fieldName);
    if (!dataSet || fieldName.empty())
        return;
    const QObject* owner = dataSet->parent();
    element.Add("DataSet", (owner ? ToProgramText(owner->objectName()) : std::string()) + "." + dataSet->Name());
    element.Add("DataField", fieldName);
}

bool FieldIsNull(std::string_view text)
{
    TDataSet* dataSet = nullptr;
    std::string fieldName;
    ResolveDataField(ActiveReportOwner(Engine()), text, dataSet, fieldName);
    return !dataSet || dataSet->FieldByName(fieldName).IsNull();
}

// Pages are written in the order GeneratedScript uses, so the index gives the same page name in
// both places. The report element is left open by its ">" and closed after the last page.
void SaveToXml(TfrReport& report, Stream& stream)
{
    WriteXmlLine(stream, std::string("<?xml version=\"1.0\" encoding=\"") + kXmlEncoding + "\"?>");
    WriteXmlLine(stream, ReportElement(report).OpeningText() + ">");
    TfrPages& pages = *report.DesignPages;
    for (std::size_t i = 0; i < pages.Count(); ++i)
        WritePage(stream, pages.Page(i), i);
    WriteXmlLine(stream, "</TfrReport>");
}
