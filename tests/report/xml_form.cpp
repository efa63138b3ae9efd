// The XML report form: the document's lines, the generated script, escaping, the attributes of
// pages and of each object class, the variables block and the password. Every document written here
// is read by libxml2's xmllint with the encoding it declares.
#include "report/xml_form.h"

#include "barcode/barcode_view.h"
#include "building/data/dictionary.h"
#include "platform/codepage.h"
#include "platform/dataset_memory.h"
#include "report/band_view.h"
#include "report/engine.h"
#include "report/picture.h"
#include "report/report.h"
#include "report/subreport.h"
#include "tests/report/page_fixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace {

// Builds small reports in memory, saves them as XML and checks the outcome either on the raw CR LF
// lines or through XPath queries answered by xmllint. The fixture's Write saves the report, puts
// the bytes in a temporary file and has xmllint parse them; Read queries that same file, so Write
// comes first and is repeated after a change to the report. AttributesOf leaves the document out
// and asks one view for its attributes, so its values are the escaped ones, where Read gives
// decoded text. Escaping, the variables block and the password digest are also checked by direct
// calls.
std::vector<std::string> Lines(const std::string& document)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = document.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(document.substr(start, end - start));
    // After the last CR LF, start stands just past it, so it equals the size only if nothing
    // follows: "a\r\nb" leaves start at 3 with a size of 4. An empty document passes with no
    // lines.
    EXPECT_EQ(start, document.size()) << "every line ends with CR LF";
    return lines;
}

std::map<std::string, std::string> AttributesOf(TfrView& view)
{
    TfrXmlElement element;
    view.WriteXml(element);
    std::map<std::string, std::string> attributes;
    for (const auto& [name, value] : element.Attributes()) {
        // Checked before the assignment, since the map would silently keep the later of two
        // values; XML allows an attribute name only once in an element.
        EXPECT_FALSE(attributes.count(name)) << name << " written twice";
        attributes[name] = value;
    }
    return attributes;
}

class XmlForm : public ::testing::Test {
protected:
    XmlForm()
    {
        report.SaveAsXml = true;
        // A new report is dated now; the documents here carry the day zero instead.
        report.ReportCreated = 0;
        report.ReportLastChange = 0;
    }

    TfrPage& AddPage()
    {
        return report.DesignPages->Add(page_fixture::NewPage());
    }

    // The document, after xmllint has read it without a complaint.
    std::string Write()
    {
        MemoryStream out;
        report.SaveToStream(out);
        const std::string document(out.Data().begin(), out.Data().end());
        path_ = dir_.filePath(QStringLiteral("report.xml"));
        page_fixture::WriteFile(path_.toStdString(), out.Data());
        QProcess lint;
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path_});
        // Fails when xmllint cannot be started or takes more than 30 seconds, so these tests need
        // it on the path.
        EXPECT_TRUE(lint.waitForFinished(30000));
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
        return document;
    }

    // An XPath string of the last document written, as xmllint decodes it (back in code page 1251).
    std::string Read(const QString& xpath) const
    {
        QProcess lint;
        // string() of a path that matches nothing is empty, the same as an empty attribute, so
        // tests for absence ask for count() and compare with "0".
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), QStringLiteral("string(%1)").arg(xpath), path_});
        EXPECT_TRUE(lint.waitForFinished(30000));
        QString text = QString::fromUtf8(lint.readAllStandardOutput());
        // Takes off just one line feed, the one xmllint ends its output with; a value such as the
        // script, which ends in CR LF itself, keeps its own.
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        return ToProgramText(text);
    }

    // Declared before the report, so the engine is built first and destroyed last.
    TfrGlobals engine;
    TfrReport report;

private:
    QTemporaryDir dir_;
    QString path_;
};

TEST_F(XmlForm, OneEmptyPageIsFourLinesAndTheDocumentDeclaresItsEncoding)
{
    AddPage();
    const std::vector<std::string> lines = Lines(Write());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "<?xml version=\"1.0\" encoding=\"windows-1251\"?>");
    // The report has no scripts and no variables, so the script is the bare main block and both
    // lists in Propdata end at once, in the layout the XmlVariables test spells out. The dates are
    // day zero without a time, and so print the day alone.
    EXPECT_EQ(lines[1], "<TfrReport ScriptLanguage=\"Pascal\" ScriptText.text=\"begin&#13;&#10;&#13;&#10;end.&#13;&#10;\" "
                        "Propdata=\"084461746173657473" "0E00" "095661726961626C6573" "0E00\" ReportOptions.Name=\"\" "
                        "ReportOptions.Author=\"\" ReportOptions.Description.text=\"\" "
                        "ReportOptions.CreateDate=\"30.12.1899\" ReportOptions.LastChange=\"30.12.1899\" "
                        "ReportOptions.VersionMajor=\"\" ReportOptions.VersionMinor=\"\" "
                        "ReportOptions.VersionRelease=\"\" ReportOptions.VersionBuild=\"\" ReportOptions.Password=\"\">");
    // Without margins the content edges are the printable area's, 5 mm in on the virtual printer.
    EXPECT_EQ(lines[2], "<TfrReportPage Name=\"Page1\" Orientation=\"poPortrait\" PaperWidth=\"210\" PaperHeight=\"297\" "
                        "PaperSize=\"9\" LeftMargin=\"5\" RightMargin=\"5\" TopMargin=\"5\" BottomMargin=\"5\" "
                        "Columns=\"0\" ColumnWidth=\"0\"/>");
    EXPECT_EQ(lines[3], "</TfrReport>");
}

TEST_F(XmlForm, ReportInformationIsEscapedAndReadBackInItsCodePage)
{
    AddPage();
    report.ReportName = "\xCE\xF2\xF7\xB8\xF2 \"A&B\" <1>"; // "Отчёт"
    report.ReportComment = "line 1\r\nline 2\t\x01\x98!";
    report.ReportCreated = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0);
    report.VersionMajor = "2";
    const std::string document = Write();
    // Looked for in the raw bytes: letters stay single code page bytes, and only the markup
    // characters become decimal references.
    EXPECT_NE(document.find("ReportOptions.Name=\"\xCE\xF2\xF7\xB8\xF2 &#34;A&#38;B&#34; &#60;1&#62;\""), std::string::npos);
    EXPECT_EQ(Read("/TfrReport/@ReportOptions.Name"), report.ReportName);
    // CR, LF and tab survive because they were written as references; a parser turns such
    // characters, when they stand literally in an attribute, into spaces.
    EXPECT_EQ(Read("/TfrReport/@ReportOptions.Description.text"), "line 1\r\nline 2\t!")
        << "control characters XML forbids and the byte 1251 leaves undefined are dropped";
    EXPECT_EQ(Read("/TfrReport/@ReportOptions.CreateDate"), "05.03.2024 14:07:09");
    EXPECT_EQ(Read("/TfrReport/@ReportOptions.VersionMajor"), "2");
}

TEST(XmlEscapeText, ReferencesAndDroppedCharacters)
{
    // The row of control characters passes its length, 4, because its text begins with a zero
    // byte, at which a C string would end. The apostrophe is expected unchanged: attribute values
    // are written between double quotes.
    const struct {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"a&b", "a&#38;b"},
        {"\"<>", "&#34;&#60;&#62;"},
        {"x\r\ny", "x&#13;&#10;y"},
        {"tab\there", "tab&#9;here"},
        {std::string("\x00\x01\x1F\x0B", 4) + "ok", "ok"},
        {"\x98\xC0\xFF'", "\xC0\xFF'"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XmlEscape(c.text), c.escaped) << c.text;
}

TEST_F(XmlForm, ScriptsBecomeProceduresAndABeginEndScriptClosesItsOwnProcedure)
{
    TfrPage& page = AddPage();
    page.PageScript = {"x := 1"};
    TfrMemoView& memo = page_fixture::AddMemo(page, 0, 0, 100, 20, {"text"});
    memo.Name = "Memo1";
    // The script's own begin and end are not nested inside the generated ones: of these three
    // lines only the middle one is left in the procedure's block, while all three lines of Memo2
    // are kept.
    memo.PrintScript = {"begin", "  y := 2;", "end"};
    TfrMemoView& other = page_fixture::AddMemo(page, 0, 30, 100, 20, {});
    other.Name = "Memo2";
    other.PrintScript = {"a;", "b;", "c"};
    page_fixture::AddMemo(page, 0, 60, 100, 20, {}).Name = "Memo3"; // no script, no procedure
    Write();
    const std::string expected =
        "procedure Page1OnBeforePrint(Sender: TfrComponent);\r\nbegin\r\n  with Page1, Engine do\r\n  begin\r\n"
        "x := 1\r\n  end\r\nend;\r\n\r\n"
        "procedure Memo1OnBeforePrint(Sender: TfrComponent);\r\nbegin\r\n  with Memo1, Engine do\r\n  begin\r\n"
        "  y := 2;\r\n  end\r\nend;\r\n\r\n"
        "procedure Memo2OnBeforePrint(Sender: TfrComponent);\r\nbegin\r\n  with Memo2, Engine do\r\n  begin\r\n"
        "a;\r\nb;\r\nc\r\n  end\r\nend;\r\n\r\n"
        "begin\r\n\r\nend.\r\n";
    EXPECT_EQ(Read("/TfrReport/@ScriptText.text"), expected);
    EXPECT_EQ(Read("/TfrReport/TfrReportPage/@OnBeforePrint"), "Page1OnBeforePrint");
    // The procedure's name ends in OnBeforePrint although the attribute that refers to it here is
    // OnClick.
    EXPECT_EQ(Read("/TfrReport/TfrReportPage/TfrMemoView[1]/@OnClick"), "Memo1OnBeforePrint");
    EXPECT_EQ(Read("count(/TfrReport/TfrReportPage/TfrMemoView[3]/@OnBeforePrint)"), "0");
}

TEST_F(XmlForm, ObjectsSitAgainstTheLeftMarginAndAreLeftAsTheyWere)
{
    TfrPage& page = AddPage();
    // The first value is the left margin. In the document the memo's x is counted from it, 50 - 36
    // = 14, while its y stays 70.
    page.Margins = {36, 18, 0, 0};
    TfrMemoView& memo = page_fixture::AddMemo(page, 50, 70, 100, 20, {"A&B", "second"});
    memo.Name = "Memo1";
    memo.FrameTyp = frftLeft | frftTop;
    const std::vector<std::string> lines = Lines(Write());
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], "</TfrReportPage>");
    // 36 / 3.77953 x 812/775 = 9.98 mm.
    EXPECT_EQ(Read("/TfrReport/TfrReportPage/@LeftMargin"), "10");
    EXPECT_EQ(Read("/TfrReport/TfrReportPage/@TopMargin"), "5");
    EXPECT_EQ(Read("/TfrReport/TfrReportPage/TfrMemoView/@Left"), "14");
    EXPECT_EQ(Read("/TfrReport/TfrReportPage/TfrMemoView/@Top"), "70");
    EXPECT_EQ(Read("/TfrReport/TfrReportPage/TfrMemoView/@Frame.Typ"), "5");
    EXPECT_NE(lines[3].find("Memo.text=\"A&#38;B&#13;&#10;second&#13;&#10;\""), std::string::npos);
    // The shift is for the document only; if it stayed in the memo, each further save would move
    // it another 36 to the left.
    EXPECT_EQ(memo.Left, 50);

    // A dialog page's objects keep their x.
    TfrPage& dialog = AddPage();
    dialog.PageKind = ptDialog;
    dialog.Margins = {36, 0, 0, 0};
    dialog.Caption = "Form & co";
    page_fixture::AddMemo(dialog, 50, 0, 10, 10, {}).Name = "Memo2";
    Write();
    EXPECT_EQ(Read("/TfrReport/TfrDialogPage/@Name"), "Page2");
    EXPECT_EQ(Read("/TfrReport/TfrDialogPage/@Caption"), "Form & co");
    EXPECT_EQ(Read("/TfrReport/TfrDialogPage/TfrMemoView/@Left"), "50");
}

// Found by the template fuzz target: a position and a font size from a file at the ends of their range.
TEST_F(XmlForm, PositionsAndFontSizesAtTheEndsOfTheirRangeAreBounded)
{
    TfrPage& page = AddPage();
    page.Margins = {36, 0, 0, 0};
    constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
    // One above the lowest value, so the stored and the written position differ: less the margin
    // of 36 it would fall below the 32-bit range, and is held at the lowest value instead.
    TfrMemoView& memo = page_fixture::AddMemo(page, kLowest + 1, 0, 10, 10, {});
    // The height has the opposite sign to the size, as 10 giving -13 shows in a later test, so
    // this size asks for at least 2147483648 and is held at 2147483647.
    memo.Font.Size = kLowest;
    Write();
    EXPECT_EQ(Read("/TfrReport/TfrReportPage/TfrMemoView/@Left"), std::to_string(kLowest));
    EXPECT_EQ(Read("/TfrReport/TfrReportPage/TfrMemoView/@Font.Height"),
              std::to_string(std::numeric_limits<std::int32_t>::max()));
    EXPECT_EQ(memo.Left, kLowest + 1) << "the stored position is put back";
}

TEST_F(XmlForm, BandsOfKindsWithoutAnElementWriteNoLine)
{
    TfrPage& page = AddPage();
    auto band = [&](int kind, const char* name) -> TfrBandView& {
        TfrBandView& view = page_fixture::Add<TfrBandView>(page, 0, 0, 700, 40);
        // A band keeps its kind in the field where a memo keeps its frame edges.
        view.FrameTyp = static_cast<std::uint16_t>(kind);
        view.Name = name;
        return view;
    };
    // Of the four kinds here 13 and 18 have no element, so the document goes straight from the
    // page to kind 5 and then to kind 16.
    band(13, "Overlay1");
    TfrBandView& master = band(5, "MasterData1");
    // The same field is written as DataSet for this band and as Condition for the group header.
    master.FormatText = "Table\"1\"";
    master.Flags |= band_flag::kRepeatHeader;
    master.Flags &= ~band_flag::kOnFirstPage;
    band(18, "Cross1");
    band(16, "Group1").FormatText = "[a] > 1";
    const std::vector<std::string> lines = Lines(Write());
    ASSERT_EQ(lines.size(), 7u) << "declaration, report, page, two bands, two closing lines";
    EXPECT_EQ(lines[3].rfind("<TfrMasterData Name=\"MasterData1\"", 0), 0u);
    EXPECT_EQ(lines[4].rfind("<TfrGroupHeader Name=\"Group1\"", 0), 0u);
    EXPECT_EQ(Read("/TfrReport/TfrReportPage/TfrMasterData/@DataSet"), "Table\"1\"");
    EXPECT_EQ(Read("/TfrReport/TfrReportPage/TfrGroupHeader/@Condition"), "[a] > 1");
    EXPECT_EQ(Read("count(/TfrReport/TfrReportPage/TfrMasterData/@ReprintOnNewPage)"), "1");

    const auto attributes = AttributesOf(master);
    EXPECT_EQ(attributes.at("ReprintOnNewPage"), "True");
    EXPECT_EQ(attributes.at("PrintOnFirstPage"), "False");
    EXPECT_EQ(attributes.count("PrintOnLastPage"), 0u);
    EXPECT_EQ(attributes.count("Condition"), 0u);
}

TEST_F(XmlForm, EachClassAddsItsAttributes)
{
    TfrMemoView memo;
    memo.Name = "Memo1";
    memo.Flags = memo_flag::kAutoWidth | memo_flag::kTextOnly;
    // The expected -13 agrees with 10 x 96 / 72 = 13.3, cut to a whole number and negated.
    memo.Font.Size = 10;
    memo.Font.Style = font_style::kBold | font_style::kUnderline;
    // One word holds three settings, which the writer splits into HAlign 2, VAlign 2 and Rotation
    // 90.
    memo.Alignment = frtaCenter | frtaDown | frtaVertical;
    memo.BandAlign = baRest;
    // The stored 34 is expected as 5: the bits are renumbered for the document, not copied.
    memo.Restrictions = 2 | 32;
    memo.FrameWidth = 1.5f;
    memo.Visible = 0;
    auto m = AttributesOf(memo);
    const std::map<std::string, std::string> expectedMemo = {
        {"WordWrap", "False"},   {"AutoWidth", "True"}, {"AllowExpressions", "False"}, {"Font.Height", "-13"},
        {"Font.Style", "5"},     {"HAlign", "2"},       {"VAlign", "2"},               {"Rotation", "90"},
        {"Align", "4"},          {"Restrictions", "5"}, {"Frame.Width", "1,5"},        {"Visible", "False"},
        {"Font.Name", "Arial"},  {"Highlight.Font.Style", "2"}};
    // The index operator adds an empty value for an absent name, so a missing attribute fails the
    // comparison instead of throwing as at() would.
    for (const auto& [name, value] : expectedMemo)
        EXPECT_EQ(m[name], value) << name;
    EXPECT_EQ(m.count("StretchMode"), 0u);

    TfrSubReportView subreport;
    // Counted from 0, while page names count from 1, so 2 becomes Page3.
    subreport.PageIndex = 2;
    EXPECT_EQ(AttributesOf(subreport).at("Page"), "Page3");

    TfrLineView line;
    line.Flags = 0;
    EXPECT_EQ(AttributesOf(line).at("Stretched"), "False");

    TfrPictureView picture;
    picture.Flags = picture_flag::kCenter;
    picture.Picture = StoredPicture{GraphicKind::Bitmap, {0x42, 0x4D, 0x0F}};
    const auto p = AttributesOf(picture);
    EXPECT_EQ(p.at("Picture.Propdata"), "424D0F");
    EXPECT_EQ(p.at("Center"), "True");
    EXPECT_EQ(p.at("KeepAspectRatio"), "False");
    EXPECT_EQ(p.at("Stretched"), "False");

    TfrBarCodeView barcode;
    barcode.Memo = {"12<34", "ignored"};
    barcode.Params.BarType = bcCode128B;
    barcode.Params.Rotation = 90;
    barcode.Params.Zoom = 1.25;
    barcode.Params.CalcCheckSum = false;
    const auto b = AttributesOf(barcode);
    EXPECT_EQ(b.at("Text"), "12&#60;34");
    EXPECT_EQ(b.at("BarType"), std::to_string(bcCode128B));
    EXPECT_EQ(b.at("CalcCheckSum"), "0");
    EXPECT_EQ(b.at("Rotation"), "90");
    EXPECT_EQ(b.at("ShowText"), "1");
    EXPECT_EQ(b.at("Zoom"), "1,25");
}

TEST(XmlVariables, ShortAndLongValueStrings)
{
    const std::string longValue(300, 'v');
    const std::vector<std::uint8_t> block = XmlVariablesBlock({{"N", "12"}, {" Cat", longValue}});
    // Each entry runs from a 1 to a 0. A short string is a 6, one length byte and the text; 300
    // does not fit a byte, so the long one is a 12 and a four-byte length, lowest byte first: 44 +
    // 1 x 256 = 300. The leading space of the name is kept.
    std::vector<std::uint8_t> expected = {8, 'D', 'a', 't', 'a', 's', 'e', 't', 's', 14, 0,
                                          9, 'V', 'a', 'r', 'i', 'a', 'b', 'l', 'e', 's', 14,
                                          1, 4, 'N', 'a', 'm', 'e', 6, 1, 'N', 5, 'V', 'a', 'l', 'u', 'e', 6, 2, '1', '2', 0,
                                          1, 4, 'N', 'a', 'm', 'e', 6, 4, ' ', 'C', 'a', 't', 5, 'V', 'a', 'l', 'u', 'e',
                                          12, 44, 1, 0, 0};
    expected.resize(expected.size() + longValue.size(), 'v');
    expected.push_back(0); // the entry's list end
    expected.push_back(0); // the variables' list end
    EXPECT_EQ(block, expected);
}

TEST_F(XmlForm, ThePasswordIsStoredAsASaltedDigestOnly)
{
    // RFC 7914's first PBKDF2-HMAC-SHA-256 vector.
    EXPECT_EQ(StreamToHex(Pbkdf2Sha256("passwd", {'s', 'a', 'l', 't'}, 1)).substr(0, 32), "5584F433547DCB6A88F875F77B443203");

    AddPage();
    report.ReportPassword = "secret";
    Write();
    const std::string stored = Read("/TfrReport/@ReportOptions.Password");
    EXPECT_EQ(stored.find("secret"), std::string::npos);
    ASSERT_EQ(stored.rfind("pbkdf2-sha256:100000:", 0), 0u) << stored;
    // The prefix is 14 + 7 = 21 characters long; the 32 hex digits after it are a salt of 16
    // bytes.
    const std::string saltHex = stored.substr(21, 32);
    std::vector<std::uint8_t> salt;
    for (std::size_t i = 0; i < saltHex.size(); i += 2)
        salt.push_back(static_cast<std::uint8_t>(std::stoi(saltHex.substr(i, 2), nullptr, 16)));
    // With the salt taken from the document the whole text comes out again, so password and salt
    // alone decide it.
    EXPECT_EQ(EncodeXmlPassword("secret", salt), stored);
    EXPECT_NE(EncodeXmlPassword("secret"), stored) << "each document draws its own salt";
}

TEST_F(XmlForm, WrittenInPlaceOfTheTemplateStream)
{
    AddPage();
    MemoryStream xml;
    report.SaveToStream(xml);
    EXPECT_EQ(std::string(xml.Data().begin(), xml.Data().begin() + 5), "<?xml") << "no version byte before it";
    EXPECT_EQ(xml.Data().back(), '\n') << "no report information after it";
    report.SaveAsXml = false;
    MemoryStream stream;
    report.SaveToStream(stream);
    EXPECT_EQ(stream.Data().front(), 25) << "the template stream's version";
}

TEST_F(XmlForm, DictionaryVariablesAndDataFields)
{
    AddPage();
    report.DataDictionary->Variables.SetValueByName(" Totals", Variant(""));
    report.DataDictionary->Variables.SetValueByName("Sum", Variant("Orders.Amount"));
    Write();
    const std::vector<std::uint8_t> block = XmlVariablesBlock({{" Totals", ""}, {"Sum", "Orders.Amount"}});
    EXPECT_EQ(Read("/TfrReport/@Propdata"), StreamToHex(block));

    // Fields named by the first line of a picture or barcode, found among the report owner's
    // components; a name that resolves to no field adds nothing.
    QObject form;
    form.setObjectName(QStringLiteral("Form1"));
    TfrReport owned(&form);
    // The picture and the barcode below lie on no page, so the owner whose components are searched
    // is found through the active report.
    engine.ActiveReport = &owned;
    auto* orders = new TMemoryTable(&form);
    orders->setObjectName(QStringLiteral("Orders"));
    orders->AddFieldDef("Photo", ftGraphic);
    orders->AddFieldDef("Code", ftString);
    orders->AppendRow({Variant::Null(), Variant("4600000000003")});
    TfrPictureView picture;
    picture.Memo = {"Orders.\"Photo\"", "ignored"};
    auto p = AttributesOf(picture);
    EXPECT_EQ(p["DataSet"], "Form1.Orders");
    EXPECT_EQ(p["DataField"], "Photo");
    TfrBarCodeView barcode;
    barcode.Memo = {"Orders.code"};
    auto b = AttributesOf(barcode);
    EXPECT_EQ(b["DataSet"], "Form1.Orders");
    EXPECT_EQ(b["DataField"], "code") << "as written";
    for (const char* unresolved : {"Orders.Missing", "Nothing.Code", "[Orders.Code]"}) {
        barcode.Memo = {unresolved};
        EXPECT_EQ(AttributesOf(barcode).count("DataSet"), 0u) << unresolved;
    }

    // The attributes above were found before the table was open; FieldIsNull looks at the row,
    // where Photo is null and Code has text.
    orders->Open();
    EXPECT_TRUE(FieldIsNull("Orders.Photo"));
    EXPECT_FALSE(FieldIsNull("Orders.\"Code\""));
    EXPECT_TRUE(FieldIsNull("Nothing.Code")) << "no dataset: true";
    // An unknown field of a known dataset is an error, unlike the unknown dataset above, which
    // counts as null.
    EXPECT_THROW(FieldIsNull("Orders.Missing"), EDSError);
}

} // namespace
