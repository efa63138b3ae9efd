// The object factory and registry, and objects in page streams: one object, a whole prepared page
// stream, round trips and damaged streams.
#include "objects_bytes.h"

#include "report/band_view.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/line.h"
#include "report/memo.h"
#include "report/object_stream.h"
#include "report/picture.h"
#include "report/registry.h"
#include "report/subreport.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Creates report objects by type code or by class name and checks that they come through page
// streams unchanged. FillWithEveryKind puts six objects on a page, PageStream turns the page into
// prepared bytes, and the tests read such bytes back, write them again, cut them short or append a
// code that no object has. The factory and the readers report through the TfrGlobals declared at
// the top of a test, which also holds LoadedFormatVersion, so that version must be set before
// ReadObject is called on its own. TestAddInView is known only by its registered name, so
// kTestAddInClass has to be registered before such an object is read.
class TestAddInView : public TfrView {
public:
    std::string ClassName() const override { return "TfrTestAddInView"; }
    void LoadFromStream(Stream& stream) override
    {
        // The base part comes first here and in SaveToStream, so Extra is the last four bytes of
        // the record. The two methods must keep the same order, or fields are read from the wrong
        // offsets.
        TfrView::LoadFromStream(stream);
        Extra = stream.ReadI32("the extra field of a test object");
    }
    void SaveToStream(Stream& stream) override
    {
        TfrView::SaveToStream(stream);
        stream.WriteI32(Extra);
    }
    std::int32_t Extra = 0;
};

const TfrObjectClass kTestAddInClass{"TfrTestAddInView", [](TfrGlobals*) { return std::unique_ptr<TfrView>(new TestAddInView); }};

TfrPage NewPage()
{
    return TfrPage(9, 2100, 2970, -1, 0);
}

// One object of every kind with values away from the defaults.
void FillWithEveryKind(TfrPage& page)
{
    // The order in which objects are added is relied on later: the round-trip test finds the memo
    // at index 0, the picture at 1, the band at 2, the subreport at 3, the line at 4 and the
    // add-in at 5.
    auto memo = std::make_unique<TfrMemoView>();
    memo->Name = "Memo1";
    memo->SetBounds(10, 20, 300, 40);
    memo->Memo = {"\xC8\xF2\xEE\xE3\xEE:", "1 234,50"}; // code page 1251
    memo->Font = {"Times New Roman", 12, font_style::kBold | font_style::kUnderline, 0x0000FF, 204};
    memo->Alignment = frtaRight | frtaMiddle;
    memo->FrameTyp = frftLeft | frftTop;
    memo->FrameWidth = 0.5f;
    memo->Tag = "tag";
    memo->Highlight = {1, 0xFF, 0xFF00};
    // The condition and the script below are what a prepared record leaves out. They are filled so
    // that the prepared round trip can see them gone and the design round trip can see the script
    // kept.
    memo->HighlightCondition = "[x] > 0";
    memo->PrintScript = {"begin", "end"};
    page.Objects.push_back(std::move(memo));
    auto picture = std::make_unique<TfrPictureView>();
    picture->Name = "Picture1";
    // Six bytes are no complete image, which is enough here: the streams are compared by stored
    // bytes and nothing decodes this picture.
    picture->Picture = {GraphicKind::Jpeg, {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10}};
    picture->BlobType = btJPG;
    page.Objects.push_back(std::move(picture));
    auto band = std::make_unique<TfrBandView>();
    band->Name = "MasterData1";
    band->FrameTyp = 5;
    band->FormatText = "Query1";
    band->ChildBand = "Child1";
    band->Master = "";
    band->Columns = 2;
    page.Objects.push_back(std::move(band));
    auto subreport = std::make_unique<TfrSubReportView>();
    subreport->Name = "SubReport1";
    subreport->PageIndex = 1;
    page.Objects.push_back(std::move(subreport));
    auto line = std::make_unique<TfrLineView>();
    line->Name = "Line1";
    line->FrameWidth = 12;
    line->FrameStyle = frame_style::kDouble;
    page.Objects.push_back(std::move(line));
    auto addIn = std::make_unique<TestAddInView>();
    addIn->Name = "Test1";
    // A negative value shows that the sign survives the 32-bit write and read.
    addIn->Extra = -7;
    page.Objects.push_back(std::move(addIn));
}

// The result starts with the version byte, so the first object's type code is at offset 1. Tests
// that walk the objects themselves have to skip that byte.
std::vector<std::uint8_t> PageStream(TfrPage& page)
{
    return Written([&](Stream& s) { WritePageObjects(s, page); });
}

} // namespace

TEST(ObjectFactory, TypeCodes)
{
    TfrGlobals engine;
    const struct {
        std::uint8_t code;
        const char* className;
    } known[] = {
        {tcMemoView, "TfrMemoView"},   {tcPictureView, "TfrPictureView"},       {tcBandView, "TfrBandView"},
        {tcLineView, "TfrLineView"},   {tcSubReportView, "TfrSubReportView"},
    };
    for (const auto& k : known) {
        // The class name is empty because a built-in code alone decides which class is made.
        const std::unique_ptr<TfrView> view = CreateObjectByType(k.code, "");
        ASSERT_TRUE(view);
        EXPECT_EQ(view->ClassName(), k.className);
        EXPECT_EQ(view->ObjectType, k.code);
    }
    // Text is put in beforehand so that a factory that cleared the error text, or added to it,
    // would be noticed.
    engine.ErrorText = "earlier\r";
    // A valid class name goes with each unknown code, so the null result can only come from the
    // code. Unknown codes give null and leave the error state alone, unlike unknown names, which
    // throw and set the flag.
    for (const int code : {5, 7, 9, 11, 255}) {
        EXPECT_EQ(CreateObjectByType(static_cast<std::uint8_t>(code), "TfrMemoView"), nullptr) << code;
        EXPECT_FALSE(engine.LoadErrorFlag);
        EXPECT_EQ(engine.ErrorText, "earlier\r");
    }
}

TEST(ObjectFactory, RegisteredNamesAreExactAndUnknownNamesCollect)
{
    TfrGlobals engine;
    TfrAddInRegistry registry;
    ASSERT_TRUE(registry.Register(&kTestAddInClass, std::nullopt, "Test object"));
    const std::unique_ptr<TfrView> view = CreateObjectByType(tcNamedClass, "TfrTestAddInView", registry);
    ASSERT_TRUE(view);
    EXPECT_NE(dynamic_cast<TestAddInView*>(view.get()), nullptr);
    EXPECT_EQ(view->ObjectType, tcNamedClass);

    try {
        CreateObjectByType(tcNamedClass, "tfrtestaddinview", registry);
        FAIL() << "letter case matters";
    } catch (const EClassNotFound& error) {
        EXPECT_STREQ(error.what(), "tfrtestaddinview\r");
    }
    EXPECT_TRUE(engine.LoadErrorFlag);
    try {
        // The first failed name is still collected at this point, so the second message holds
        // both, each ended by a carriage return.
        CreateObjectByType(tcNamedClass, "TfrOtherView", registry);
        FAIL();
    } catch (const EClassNotFound& error) {
        EXPECT_STREQ(error.what(), "tfrtestaddinview\rTfrOtherView\r") << "the message lists every name so far";
    }
}

TEST(ObjectFactory, RegistryHoldsEachClassOnceAndAtMost64)
{
    TfrAddInRegistry registry;
    QImage first(4, 4, QImage::Format_RGB32);
    EXPECT_TRUE(registry.Register(&kTestAddInClass, first, "first"));
    EXPECT_FALSE(registry.Register(&kTestAddInClass, QImage(8, 8, QImage::Format_RGB32), "second"));
    ASSERT_EQ(registry.Count(), 1u);
    EXPECT_EQ(registry.Entry(0).Hint, "first");
    EXPECT_EQ(registry.Entry(0).Bitmap->size(), QSize(4, 4));

    std::vector<std::string> names;
    for (int i = 0; i < 64; ++i)
        names.push_back("TfrView" + std::to_string(i));
    std::vector<TfrObjectClass> classes;
    for (const std::string& name : names)
        classes.push_back({name.c_str(), [](TfrGlobals* engine) { return std::make_unique<TfrView>(engine); }});
    for (std::size_t i = 0; i + 1 < classes.size(); ++i)
        EXPECT_TRUE(registry.Register(&classes[i], std::nullopt, ""));
    EXPECT_EQ(registry.Count(), 64u);
    EXPECT_FALSE(registry.Register(&classes.back(), std::nullopt, "")) << "a 65th class is refused";
    EXPECT_EQ(registry.Count(), 64u);
    EXPECT_EQ(registry.Find(names.back()), nullptr);
    EXPECT_EQ(registry.Find("TfrView62"), &registry.Entry(63));
}

TEST(PageStreams, EveryKindRoundTripsByteForByte)
{
    TfrGlobals engine;
    // ReadPageObjects takes no registry argument, so the class is registered through this shared
    // call. Without it the sixth object would raise EClassNotFound.
    RegisterAddInObject(&kTestAddInClass, std::nullopt, "");
    TfrPage page = NewPage();
    FillWithEveryKind(page);
    const std::vector<std::uint8_t> bytes = PageStream(page);
    EXPECT_EQ(bytes.front(), kCurrentStreamVersion);

    TfrPage read = NewPage();
    MemoryStream stream(bytes);
    // Zero is set first so that the 25 checked below must have come from the stream's version
    // byte.
    engine.LoadedFormatVersion = 0;
    ReadPageObjects(stream, read);
    EXPECT_EQ(engine.LoadedFormatVersion, 25);
    ASSERT_EQ(read.Objects.size(), 6u);
    const auto& memo = dynamic_cast<TfrMemoView&>(*read.Objects[0]);
    EXPECT_EQ(memo.Memo, (StringList{"\xC8\xF2\xEE\xE3\xEE:", "1 234,50"}));
    EXPECT_EQ(memo.Font.Style, font_style::kBold | font_style::kUnderline);
    EXPECT_FLOAT_EQ(memo.FrameWidth, 0.5f);
    EXPECT_TRUE(memo.PrintScript.empty()) << "prepared records carry no script";
    EXPECT_EQ(memo.HighlightCondition, "");
    EXPECT_EQ(memo.PreparedMode, 0) << "objects go back to design mode after their record";
    EXPECT_EQ(dynamic_cast<TfrPictureView&>(*read.Objects[1]).Picture.Data.size(), 6u);
    EXPECT_EQ(dynamic_cast<TfrBandView&>(*read.Objects[2]).ChildBand, "Child1");
    EXPECT_EQ(dynamic_cast<TfrSubReportView&>(*read.Objects[3]).PageIndex, 1);
    EXPECT_EQ(dynamic_cast<TestAddInView&>(*read.Objects[5]).Extra, -7);
    // Writing the read page again covers the fields that have no check of their own, among them
    // those of the line at index 4.
    EXPECT_EQ(PageStream(read), bytes);
}

TEST(PageStreams, DesignRecordsRoundTripByteForByte)
{
    TfrGlobals engine;
    RegisterAddInObject(&kTestAddInClass, std::nullopt, "");
    TfrPage page = NewPage();
    FillWithEveryKind(page);
    for (const std::unique_ptr<TfrView>& view : page.Objects) {
        SCOPED_TRACE(view->ClassName());
        const std::vector<std::uint8_t> bytes = Written([&](Stream& s) { WriteObject(s, *view, false); });
        MemoryStream stream(bytes);
        // A single object has no version byte in front of it, so the reader has to be told the
        // version here.
        engine.LoadedFormatVersion = kCurrentStreamVersion;
        const std::unique_ptr<TfrView> read = ReadObject(stream, false);
        // Nothing may be left over: a reader that stopped early would put the next object of a
        // page at a wrong offset.
        EXPECT_EQ(stream.Remaining(), 0);
        EXPECT_EQ(read->PrintScript, view->PrintScript);
        EXPECT_EQ(Written([&](Stream& s) { WriteObject(s, *read, false); }), bytes);
    }
}

TEST(PageStreams, AVersionByteAloneOrNothingIsAnEmptyPage)
{
    TfrGlobals engine;
    TfrPage page = NewPage();
    MemoryStream stream(std::vector<std::uint8_t>{25});
    ReadPageObjects(stream, page);
    EXPECT_TRUE(page.Objects.empty());
    // What a compressed page holds when no compressor gives its bytes back.
    MemoryStream empty;
    // A version other than the current one is set so that the last check can show that an empty
    // stream leaves it alone.
    engine.LoadedFormatVersion = 22;
    ReadPageObjects(empty, page);
    EXPECT_TRUE(page.Objects.empty());
    EXPECT_EQ(engine.LoadedFormatVersion, 22);
}

TEST(PageStreams, UnknownTypeCodeStopsThePageWithAnError)
{
    TfrGlobals engine;
    TfrPage source = NewPage();
    source.Objects.push_back(std::make_unique<TfrLineView>());
    std::vector<std::uint8_t> bytes = PageStream(source);
    // Taken before the code is appended, so it is the offset of the code byte itself, which is
    // what the message must name.
    const std::size_t codeOffset = bytes.size();
    bytes.push_back(7);
    // The zeros give the reader enough bytes to go on with, so the error must come from the code
    // and not from the end of the stream.
    bytes.insert(bytes.end(), 40, 0);
    TfrPage page = NewPage();
    MemoryStream stream(bytes);
    try {
        ReadPageObjects(stream, page);
        FAIL();
    } catch (const StreamError& error) {
        EXPECT_EQ(std::string(error.what()), "Unknown object type code 7 at offset " + std::to_string(codeOffset));
    }
    ASSERT_EQ(page.Objects.size(), 1u) << "the object before the unknown code stays with the page";
    EXPECT_EQ(page.Objects[0]->ClassName(), "TfrLineView");
}

TEST(PageStreams, UnregisteredClassRaisesClassNotFound)
{
    TfrGlobals engine;
    RecordBytes bytes;
    // The bytes end right after the class name, so the exception has to come from looking up the
    // name, before any field of the object is read.
    bytes.U8(25).U8(tcNamedClass).Text("TfrNoSuchView");
    MemoryStream stream(bytes.Bytes());
    TfrPage page = NewPage();
    EXPECT_THROW(ReadPageObjects(stream, page), EClassNotFound);
    EXPECT_TRUE(engine.LoadErrorFlag);
}

TEST(PageStreams, CutAtEveryOffsetIsAnErrorAfterTheWholeObjects)
{
    TfrGlobals engine;
    RegisterAddInObject(&kTestAddInClass, std::nullopt, "");
    TfrPage page = NewPage();
    FillWithEveryKind(page);
    const std::vector<std::uint8_t> bytes = PageStream(page);
    // Where each object ends: a stream cut there is a shorter, sound page.
    std::vector<std::size_t> ends;
    {
        MemoryStream stream(bytes);
        stream.Seek(1);
        engine.LoadedFormatVersion = kCurrentStreamVersion;
        while (stream.Remaining() > 0) {
            // The object is dropped, as only the position after it matters. The flag asks for
            // prepared records, the form PageStream wrote.
            ReadObject(stream, true);
            ends.push_back(static_cast<std::size_t>(stream.Position()));
        }
    }
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        MemoryStream stream(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        TfrPage read = NewPage();
        // An object counts only if it ends at or before the cut. With ends at 50 and 90, a cut at
        // 60 leaves one whole object.
        const auto whole = static_cast<std::size_t>(
            std::count_if(ends.begin(), ends.end(), [cut](std::size_t end) { return end <= cut; }));
        // A cut at 0 leaves nothing and a cut at 1 only the version byte, and both read as an
        // empty page. Otherwise only a cut exactly between two objects is sound.
        const bool sound = cut <= 1 || std::find(ends.begin(), ends.end(), cut) != ends.end();
        if (sound)
            ReadPageObjects(stream, read);
        else
            EXPECT_THROW(ReadPageObjects(stream, read), StreamError);
        EXPECT_EQ(read.Objects.size(), whole) << "the objects before a cut stay with the page";
    }
}

TEST(PageStreams, OlderDesignRecordsCutAtEveryOffsetAreErrors)
{
    TfrGlobals engine;
    // A version 22 text record: common part, then the tail with zero-ended texts.
    RecordBytes record;
    record.U8(tcMemoView).I32(1).I32(2).I32(3).I32(4).U16(3).U16(0).I32(1).I32(0).U16(0).I32(0x1FFFFFFF)
        .I32(0).TextZ("").LinesZ({"a", "b"}).TextZ("Arial").I32(10).U16(0).I32(0).I32(0).U16(204)
        .U16(2).I32(0).I32(0xFFFFFF).TextZ("");
    // The loop includes the full size, where the record must read. A cut at 0 is an error here,
    // although ReadPageObjects accepts an empty stream: a caller of ReadObject expects an object
    // to be there.
    for (std::size_t cut = 0; cut <= record.Size(); ++cut) {
        SCOPED_TRACE(cut);
        MemoryStream stream(std::vector<std::uint8_t>(record.Bytes().begin(), record.Bytes().begin() + static_cast<std::ptrdiff_t>(cut)));
        engine.LoadedFormatVersion = 22;
        if (cut == record.Size())
            EXPECT_EQ(ReadObject(stream, false)->Memo, (StringList{"a", "b"}));
        else
            EXPECT_THROW(ReadObject(stream, false), StreamError);
    }
}
