// Object records of every class in stream versions 21 to 25, from hand-made byte fixtures.
#include "objects_bytes.h"

#include "report/band_view.h"
#include "report/engine.h"
#include "report/line.h"
#include "report/memo.h"
#include "report/picture.h"
#include "report/subreport.h"

#include <gtest/gtest.h>

namespace {

// The packed 30-byte block: Left 10, Top 20, Width 30, Height 40, the flags, FrameTyp 15, frame
// width 2 (whole units), frame colour 0xFF, style psDash.
RecordBytes Block(RecordBytes bytes = RecordBytes(), int flags = 0x0003)
{
    // The prefix comes in by value, so the block lands after its bytes and the caller's own
    // builder stays as it was; MinimalCommon therefore assigns the result back.
    return bytes.I32(10).I32(20).I32(30).I32(40).U16(flags).U16(15).I32(2).I32(0xFF).U16(1);
}

// A plain common record of a version, flags as given, empty texts, record version 2.minor.
RecordBytes MinimalCommon(int version, bool prepared, int flags = 0, int minor = 0)
{
    RecordBytes bytes;
    // Version 23 stores a name in design records but not in prepared ones; from 24 on both have
    // it.
    if (version >= 24 || (version == 23 && !prepared))
        bytes.Text("Obj");
    if (version >= 24)
        bytes.U8(2).U8(minor);
    bytes = Block(bytes, flags);
    bytes.I32(0x1FFFFFFF);
    // Format code and format text belong to design records alone; a prepared record goes from the
    // fill colour straight to its text lines.
    if (!prepared)
        bytes.I32(0).VersionedText(version, "");
    bytes.VersionedLines(version, {});
    // An empty print script and the visibility word, which design records have from version 23 on.
    if (!prepared && version >= 23)
        bytes.Lines({}).U16(0xFFFF);
    // Restrictions, tag, the two gaps and the band alignment. The alignment byte must be here
    // because the record version written above is 2; a 1.0 record ends after the gaps.
    if (version >= 24)
        bytes.U16(0).Text("").I32(2).I32(1).U8(0);
    return bytes;
}

// Loads one record into the view. LoadFromStream is given just the stream, so the format version
// has to be set in the engine and the prepared mode in the view before the call.
template <typename View>
void ReadRecord(View& view, int version, bool prepared, const RecordBytes& bytes)
{
    Engine().LoadedFormatVersion = static_cast<std::uint8_t>(version);
    view.PreparedMode = prepared ? 1 : 0;
    MemoryStream stream(bytes.Bytes());
    view.LoadFromStream(stream);
    // Catches a reader that stops early, which comparing fields alone would miss when the unread
    // field happens to hold its default.
    EXPECT_EQ(stream.Remaining(), 0) << "the record must end where its fields end";
}

} // namespace

TEST(ObjectRecords, CommonRecordInEveryVersion)
{
    TfrGlobals engine;
    struct Expected {
        std::string name;
        std::uint8_t formatMajor;
        std::int32_t formatCode;
        std::string formatText;
        StringList printScript;
        std::uint16_t visible;
        std::uint16_t restrictions;
        std::string tag;
        std::int32_t gapX, gapY;
        std::uint8_t bandAlign;
    };
    // What a view holds when the record lacks the newer fields: the name View1, record major
    // version 0, visibility 0xFFFF and gaps of 2 and 1.
    const Expected older{"View1", 0, 0x01020300, "#.##", {}, 0xFFFF, 0, "", 2, 1, 0};
    // Without a stored format the view keeps its initial code, 2 * 256 + 44 = 556, and an empty
    // format text.
    const Expected olderPrepared{"View1", 0, 2 * 256 + ',', "", {}, 0xFFFF, 0, "", 2, 1, 0};
    // The rows for stream version 24 show that the record's own version, not the stream's, decides
    // whether a band alignment byte follows the gaps: record 1.0 ends without it, record 2.0 has
    // it.
    const struct {
        const char* comment;
        int version;
        bool prepared;
        RecordBytes bytes;
        Expected expected;
    } cases[] = {
        {"21: zero-ended texts, no name", 21, false,
         Block().I32(0x00FF00).I32(0x01020300).TextZ("#.##").LinesZ({"a", "b"}), older},
        {"22 design: the same", 22, false,
         Block().I32(0x00FF00).I32(0x01020300).TextZ("#.##").LinesZ({"a", "b"}), older},
        {"22 prepared: no format", 22, true, Block().I32(0x00FF00).LinesZ({"a", "b"}), olderPrepared},
        {"23 design: a name, script and visibility", 23, false,
         RecordBytes().Text("Obj").Append(Block())
             .I32(0x00FF00).I32(0x01020300).Text("#.##").Lines({"a", "b"}).Lines({"x := 1"}).U16(0),
         {"Obj", 0, 0x01020300, "#.##", {"x := 1"}, 0, 0, "", 2, 1, 0}},
        {"23 prepared: no name stored", 23, true,
         Block().I32(0x00FF00).Lines({"a", "b"}), olderPrepared},
        {"24 design, record 1.0: ends after the gaps", 24, false,
         RecordBytes().Text("Obj").U8(1).U8(0).Append(Block())
             .I32(0x00FF00).I32(0x01020300).Text("#.##").Lines({"a", "b"}).Lines({}).U16(1)
             .U16(5).Text("t[1]").I32(4).I32(3),
         {"Obj", 1, 0x01020300, "#.##", {}, 1, 5, "t[1]", 4, 3, 0}},
        {"24 prepared, record 2.0: ends with the band alignment", 24, true,
         RecordBytes().Text("Obj").U8(2).U8(0).Append(Block())
             .I32(0x00FF00).Lines({"a", "b"}).U16(5).Text("t").I32(4).I32(3).U8(3),
         {"Obj", 2, 2 * 256 + ',', "", {}, 0xFFFF, 5, "t", 4, 3, 3}},
        {"25 design, record 2.0", 25, false,
         RecordBytes().Text("Obj").U8(2).U8(0).Append(Block())
             .I32(0x00FF00).I32(0x01020300).Text("#.##").Lines({"a", "b"}).Lines({"s"}).U16(0xFFFF)
             .U16(0).Text("").I32(0).I32(0).U8(7),
         {"Obj", 2, 0x01020300, "#.##", {"s"}, 0xFFFF, 0, "", 0, 0, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        // A new view for each row, so that a field missing from the record shows its initial value
        // and not one left by the row before.
        TfrView view;
        ReadRecord(view, c.version, c.prepared, c.bytes);
        const Expected& e = c.expected;
        EXPECT_EQ(view.Name, e.name);
        EXPECT_EQ(view.FormatMajor, e.formatMajor);
        EXPECT_EQ(view.Left, 10);
        EXPECT_EQ(view.Top, 20);
        EXPECT_EQ(view.Width, 30);
        EXPECT_EQ(view.Height, 40);
        EXPECT_EQ(view.Flags, 3);
        EXPECT_EQ(view.FrameTyp, 15);
        EXPECT_EQ(view.FrameWidth, 2.0f);
        EXPECT_EQ(view.FrameColor, 0xFF);
        EXPECT_EQ(view.FrameStyle, 1);
        EXPECT_EQ(view.FillColor, 0x00FF00);
        EXPECT_EQ(view.FormatCode, e.formatCode);
        EXPECT_EQ(view.FormatText, e.formatText);
        EXPECT_EQ(view.Memo, (StringList{"a", "b"})) << "text lines go to Memo in both forms";
        EXPECT_TRUE(view.ExpandedMemo.empty());
        EXPECT_EQ(view.PrintScript, e.printScript);
        EXPECT_EQ(view.Visible, e.visible);
        EXPECT_EQ(view.Restrictions, e.restrictions);
        EXPECT_EQ(view.Tag, e.tag);
        EXPECT_EQ(view.GapX, e.gapX);
        EXPECT_EQ(view.GapY, e.gapY);
        EXPECT_EQ(view.BandAlign, e.bandAlign);
    }
}

// Reads a version 22 record and saves it twice, as a design and as a prepared record. Both come
// out in the current form, with a name, a record version and counted texts, though the engine
// still holds 22 as the loaded version.
TEST(ObjectRecords, WritersWriteTheCurrentFormWhateverWasRead)
{
    TfrGlobals engine;
    TfrView view;
    ReadRecord(view, 22, false, Block().I32(0x00FF00).I32(7).TextZ("f").LinesZ({"a"}));
    // The minor version is set by hand to show that saving keeps it while raising the major
    // version from 0 to 2.
    view.FormatMinor = 3;
    const RecordBytes design = RecordBytes().Text("View1").U8(2).U8(3).Append(Block())
                                   .I32(0x00FF00).I32(7).Text("f").Lines({"a"}).Lines({}).U16(0xFFFF)
                                   .U16(0).Text("").I32(2).I32(1).U8(0);
    EXPECT_EQ(Written([&](Stream& s) { view.SaveToStream(s); }), design.Bytes());
    EXPECT_EQ(view.FormatMajor, 2);
    // The same view saved as prepared leaves out the format, script and visibility, and takes its
    // text lines from ExpandedMemo instead of Memo, so "a" must not appear in the bytes.
    view.PreparedMode = 1;
    view.ExpandedMemo = {"evaluated"};
    const RecordBytes prepared = RecordBytes().Text("View1").U8(2).U8(3).Append(Block())
                                     .I32(0x00FF00).Lines({"evaluated"}).U16(0).Text("").I32(2).I32(1).U8(0);
    EXPECT_EQ(Written([&](Stream& s) { view.SaveToStream(s); }), prepared.Bytes());
}

// Stored values up to 10 are whole units and larger ones are thousandths. So 10 stays 10, but 12
// must be stored as 12000, since a stored 12 would read back as 0.012. Thousandths from 1 to 10
// cannot be told from whole units: 0.004 goes to 0, while 0.008 is nearer to 0.011 and is stored
// as 11. Negative widths are whole units.
TEST(ObjectRecords, FrameWidthCoding)
{
    const struct {
        float width;
        std::int32_t stored;
        float readBack;
    } cases[] = {
        {1, 1, 1},
        {10, 10, 10},
        {0.5f, 500, 0.5f},
        {2.25f, 2250, 2.25f},
        {12, 12000, 12},
        {0.011f, 11, 0.011f},
        {0, 0, 0},
        {-3, -3, -3},
        // Fractions the coding cannot hold are stored as the nearest value it can.
        {0.004f, 0, 0},
        {0.008f, 11, 0.011f},
        {0.0104f, 11, 0.011f},
        {-0.5f, 0, 0},
        {-1.5f, -2, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(TfrView::EncodeFrameWidth(c.width), c.stored);
        // Decodes the expected stored value, not the encoder's result, so an error in one
        // direction cannot hide an error in the other. The comparison allows for rounding, as most
        // thousandths have no exact float.
        EXPECT_FLOAT_EQ(TfrView::DecodeFrameWidth(c.stored), c.readBack);
    }
}

TEST(ObjectRecords, TextTail)
{
    TfrGlobals engine;
    // Versions 21 and 22 ignore the charset word in the record, 238 in these rows, and take this
    // one. From 23 on the low byte of the stored word counts: 0x1EE gives 0xEE, which is 238.
    const int defaultCharset = engine.DefaultCharset;
    // The highlight and its condition are in design records alone, and the two spacings come with
    // version 24; before that they stay at 2 and 0.
    const struct {
        const char* comment;
        int version;
        bool prepared;
        RecordBytes tail;
        std::uint16_t flags;
        int charset;
        TfrHighlight highlight;
        std::string condition;
        std::int32_t lineSpacing, charSpacing;
    } cases[] = {
        {"21: wraps always, the default charset", 21, false,
         RecordBytes().TextZ("Times").I32(12).U16(1).I32(0x80).I32(frtaCenter).U16(238)
             .U16(3).I32(0xFF).I32(0xFF0000).TextZ("[a] > 1"),
         memo_flag::kWordWrap, defaultCharset, {3, 0xFF, 0xFF0000}, "[a] > 1", 2, 0},
        {"22 prepared: no highlight", 22, true,
         RecordBytes().TextZ("Times").I32(12).U16(1).I32(0x80).I32(frtaCenter).U16(238),
         0, defaultCharset, {}, "", 2, 0},
        {"23: the stored charset, no spacing", 23, false,
         RecordBytes().Text("Times").I32(12).U16(1).I32(0x80).I32(frtaCenter).U16(0x1EE)
             .U16(3).I32(0xFF).I32(0xFF0000).Text(""),
         0, 238, {3, 0xFF, 0xFF0000}, "", 2, 0},
        {"24 prepared: spacing", 24, true,
         RecordBytes().Text("Times").I32(12).U16(1).I32(0x80).I32(frtaCenter).U16(0).I32(5).I32(1),
         0, 0, {}, "", 5, 1},
        {"25 design: everything", 25, false,
         RecordBytes().Text("Times").I32(12).U16(1).I32(0x80).I32(frtaCenter).U16(204)
             .U16(1).I32(0).I32(0xFFFFFF).Text("c").I32(-1).I32(3),
         0, 204, {1, 0, 0xFFFFFF}, "c", -1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        TfrMemoView memo;
        // The common part is written with flags 0, so the word wrap expected for version 21 can
        // come from the reader alone.
        ReadRecord(memo, c.version, c.prepared, MinimalCommon(c.version, c.prepared).Append(c.tail));
        EXPECT_EQ(memo.Flags, c.flags);
        EXPECT_EQ(memo.Font.Name, "Times");
        EXPECT_EQ(memo.Font.Size, 12);
        EXPECT_EQ(memo.Font.Style, font_style::kItalic) << "style word 1 is italic";
        EXPECT_EQ(memo.Font.Color, 0x80);
        EXPECT_EQ(memo.Alignment, frtaCenter);
        EXPECT_EQ(memo.Font.Charset, c.charset);
        EXPECT_EQ(memo.Highlight, c.highlight);
        EXPECT_EQ(memo.HighlightCondition, c.condition);
        EXPECT_EQ(memo.LineSpacing, c.lineSpacing);
        EXPECT_EQ(memo.CharSpacing, c.charSpacing);
    }
}

TEST(ObjectRecords, BandTail)
{
    TfrGlobals engine;
    // The tail that version 24 added: child band, column count 2 and column width 300. The last
    // two integers must be read for the record to end correctly, but their values are not
    // compared.
    const RecordBytes columns = RecordBytes().Text("Child1").I32(2).I32(300).I32(10).I32(0);
    // The master's name depends on the record's minor version: at stream version 24, record 2.0
    // stops after the columns and record 2.1 goes on with the master.
    const struct {
        const char* comment;
        int version;
        int minor;
        RecordBytes tail;
        std::string child, master;
        std::int32_t columns, columnWidth;
    } cases[] = {
        {"23: no tail", 23, 0, RecordBytes(), "", "", 1, 200},
        {"24, record 2.0: no master", 24, 0, columns, "Child1", "", 2, 300},
        {"24, record 2.1: the master", 24, 1, RecordBytes().Append(columns).Text("MasterData1"), "Child1",
         "MasterData1", 2, 300},
        {"25, record 2.1", 25, 1, RecordBytes().Append(columns).Text("M"), "Child1", "M", 2, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        TfrBandView band;
        // The minor version has to go into the common part, since that is where the reader learns
        // whether a master follows.
        ReadRecord(band, c.version, false, MinimalCommon(c.version, false, 0, c.minor).Append(c.tail));
        EXPECT_EQ(band.ChildBand, c.child);
        EXPECT_EQ(band.Master, c.master);
        EXPECT_EQ(band.Columns, c.columns);
        EXPECT_EQ(band.ColumnWidth, c.columnWidth);
    }
    // A band that was never loaded, to check its initial values and then what saving it writes.
    TfrBandView band;
    EXPECT_EQ(band.Flags, 0x30);
    EXPECT_EQ(band.FormatCode, 0);
    EXPECT_EQ(band.NewColumnAfter, 1);
    const std::vector<std::uint8_t> written = Written([&](Stream& s) { band.SaveToStream(s); });
    EXPECT_EQ(band.FormatMinor, 1) << "band records are version 2.1";
    // An empty text in the current form is two length bytes and the ending zero, hence three
    // zeros.
    EXPECT_EQ(std::vector<std::uint8_t>(written.end() - 3, written.end()), (std::vector<std::uint8_t>{0, 0, 0}))
        << "a written band ends with its (empty) master";
}

TEST(ObjectRecords, SubreportAndLineRecords)
{
    TfrGlobals engine;
    for (int version = 21; version <= 25; ++version) {
        SCOPED_TRACE(version);
        TfrSubReportView subreport;
        // The page index is one 32-bit number right after the common part, the same in all five
        // versions.
        ReadRecord(subreport, version, false, MinimalCommon(version, false).Append(RecordBytes().I32(3)));
        EXPECT_EQ(subreport.PageIndex, 3);
        TfrLineView line;
        // A line adds nothing to the common record, so ReadRecord's check for leftover bytes is
        // the main test here; the frame sides 15 come from Block.
        ReadRecord(line, version, true, MinimalCommon(version, true));
        EXPECT_EQ(line.FrameTyp, 15);
    }
}

TEST(ObjectRecords, PictureTail)
{
    TfrGlobals engine;
    struct Case {
        const char* comment;
        int version;
        int kind;
        int blobType; // -1: the record has no blob type byte
        std::string data;
        GraphicKind expectedKind;
        std::string expectedData;
    };
    const Case cases[] = {
        {"21: a metafile, no blob type", 21, 2, -1, "WMF1", GraphicKind::Metafile, "WMF1"},
        {"23: a bitmap, no blob type", 23, 1, -1, "BMxx", GraphicKind::Bitmap, "BMxx"},
        {"24: a JPEG and its blob type", 24, 4, 1, "\xFF\xD8jpeg", GraphicKind::Jpeg, "\xFF\xD8jpeg"},
        {"25: no graphic", 25, 0, 2, "", GraphicKind::None, ""},
        {"25: an unknown kind reads no graphic but skips its bytes", 25, 7, 0, "xyz", GraphicKind::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        RecordBytes bytes = MinimalCommon(c.version, true);
        bytes.U8(c.kind);
        if (c.blobType >= 0)
            bytes.U8(c.blobType);
        // The end field holds the position just past the graphic, counted from the start of the
        // record and including the field's own four bytes. For the version 21 metafile that is 36
        // bytes so far + 4 + 4 of data = 44. It lets the reader step over the data of kind 7,
        // which it does not know.
        bytes.I32(static_cast<std::int64_t>(bytes.Size() + 4 + c.data.size())).Raw(c.data);
        TfrPictureView picture;
        ReadRecord(picture, c.version, true, bytes);
        EXPECT_EQ(picture.Picture.Kind, c.expectedKind);
        EXPECT_EQ(std::string(picture.Picture.Data.begin(), picture.Picture.Data.end()), c.expectedData);
        // A record without the byte (-1 here) leaves the blob type at 0, the same as a stored 0.
        EXPECT_EQ(picture.BlobType, c.blobType > 0 ? c.blobType : 0);
    }
    // A new picture writes no graphic and an end right after the end field.
    TfrPictureView empty;
    const std::vector<std::uint8_t> written = Written([&](Stream& s) { empty.SaveToStream(s); });
    // Stops the test if the record is too short, because the indexes below count back from its end
    // and would wrap around.
    ASSERT_GE(written.size(), 6u);
    const std::size_t endField = written.size() - 4;
    EXPECT_EQ(written[endField - 2], 0) << "graphic kind";
    EXPECT_EQ(written[endField - 1], 0) << "blob type";
    // Two bytes of the end field are enough for so short a record. With no data after it, the end
    // equals the record's whole size.
    EXPECT_EQ(written[endField] | written[endField + 1] << 8, static_cast<int>(written.size()));
}

TEST(ObjectRecords, PictureEndOutsideTheStreamIsAnError)
{
    TfrGlobals engine;
    // 0 is a marker, replaced below by the position of the end field itself, which is 61 in this
    // record and so lies before the data. -1 lies before the stream, and 100000 far past its 67
    // bytes.
    for (const std::int64_t end : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{100000}}) {
        RecordBytes bytes = MinimalCommon(25, true);
        bytes.U8(1).U8(0);
        const std::int64_t endField = static_cast<std::int64_t>(bytes.Size());
        bytes.I32(end == 0 ? endField : end).Raw("BM");
        TfrPictureView picture;
        // Sets up the load as ReadRecord does but calls it directly, since a load that throws
        // never reaches the check that the whole record was read.
        Engine().LoadedFormatVersion = 25;
        picture.PreparedMode = 1;
        MemoryStream stream(bytes.Bytes());
        EXPECT_THROW(picture.LoadFromStream(stream), StreamError) << end;
    }
}
