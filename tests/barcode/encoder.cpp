// The encoder's settings, element widths, check digits, errors and painting.
#include "barcode/barcode_encoder.h"
#include "platform/format.h"
#include "barcode/symbology_ean_upc.h"
#include "barcode/symbology_msi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Checks the barcode encoder from its setters through encoding and measuring to painting. A
// painter that records its calls stands in for a real drawing surface, so polygons, captions and
// the pairing of saved and restored states can be compared as plain data. Make prepares a barcode,
// and ErrorOf turns a failed encoding into its message. Encoding may rewrite the text and
// measuring may change the ratio, so several tests read these back after the call. OnChange
// handlers are attached after the setup where only later changes should be counted.
struct Polygon {
    std::array<BarcodePoint, 4> corners;
    BarcodeColor color;
};

struct TextCall {
    BarcodePoint origin;
    std::string text;
    int angle;
};

// Keeps what is painted; every character of text is 7 pixels wide.
class RecordingPainter : public BarcodePainter {
public:
    void SaveState() override { ++saves; }
    void RestoreState() override { ++restores; }
    void FillPolygon(const std::array<BarcodePoint, 4>& corners, BarcodeColor color) override
    {
        polygons.push_back({corners, color});
    }
    int TextWidth(std::string_view text) override { return 7 * static_cast<int>(text.size()); }
    void DrawText(BarcodePoint origin, std::string_view text, int angle) override
    {
        // The text is copied, since a view is only sure to be valid during the call.
        texts.push_back({origin, std::string(text), angle});
    }

    // The smallest box holding every corner, as left, top, right, bottom (all included).
    std::array<int, 4> Extent() const
    {
        // Starts inside out, so the first corner replaces all four sides. Without polygons this
        // inverted box is returned as it is.
        std::array<int, 4> box{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
        for (const Polygon& polygon : polygons) {
            for (const BarcodePoint& p : polygon.corners) {
                box[0] = std::min(box[0], p.x);
                box[1] = std::min(box[1], p.y);
                box[2] = std::max(box[2], p.x);
                box[3] = std::max(box[3], p.y);
            }
        }
        return box;
    }

    int saves = 0;
    int restores = 0;
    std::vector<Polygon> polygons;
    std::vector<TextCall> texts;
};

// The setters run before a test can attach OnChange, so this setup is never counted as a change.
TfrBarcode Make(TfrBarcodeType type, const std::string& text, bool checksum = false)
{
    TfrBarcode barcode;
    barcode.SetTyp(type);
    barcode.SetText(text);
    barcode.SetChecksum(checksum);
    return barcode;
}

// An empty string means that encoding succeeded. Exceptions other than BarcodeError pass through.
// The barcode is not const because EncodeText may rewrite its text.
std::string ErrorOf(TfrBarcode& barcode)
{
    try {
        barcode.EncodeText();
    } catch (const BarcodeError& error) {
        return error.what();
    }
    return "";
}

} // namespace

TEST(BarcodeEncoder, DefaultsAndSetters)
{
    TfrBarcode barcode;
    EXPECT_EQ(barcode.Height(), 0);
    EXPECT_EQ(barcode.Text(), "");
    EXPECT_EQ(barcode.Modul(), 1);
    EXPECT_EQ(barcode.Ratio(), 2.0);
    EXPECT_EQ(barcode.Typ(), bcCodeEAN13);
    EXPECT_FALSE(barcode.Checksum());
    EXPECT_EQ(barcode.CheckSumMethod(), csmModulo10);
    EXPECT_EQ(barcode.Angle(), 0);
    EXPECT_EQ(barcode.Color(), 0xFFFFFF);
    EXPECT_EQ(barcode.ColorBar(), 0x000000);

    int changes = 0;
    barcode.OnChange = [&](TfrBarcode& sender) {
        EXPECT_EQ(&sender, &barcode);
        ++changes;
    };
    barcode.SetHeight(0);
    EXPECT_EQ(changes, 0) << "an unchanged value fires nothing";
    barcode.SetHeight(-20);
    barcode.SetText("1");
    barcode.SetAngle(90);
    // One change each for height, text and angle.
    EXPECT_EQ(changes, 3);
    barcode.SetModul(0);
    barcode.SetModul(50);
    EXPECT_EQ(barcode.Modul(), 1) << "0 and 50 are ignored";
    EXPECT_EQ(changes, 3);
    // Both calls count, which takes the total from 3 to 5, although the second sets the value
    // already there.
    barcode.SetModul(49);
    barcode.SetModul(49);
    EXPECT_EQ(barcode.Modul(), 49);
    EXPECT_EQ(changes, 5) << "an accepted modul fires even when unchanged";
    barcode.SetColor(0x123456);
    barcode.SetCheckSumMethod(csmNone);
    EXPECT_EQ(changes, 5) << "plain fields";
}

TEST(BarcodeEncoder, AssignCopiesFieldsWithoutFiring)
{
    TfrBarcode source = Make(bcCode39, "ABC", true);
    source.SetHeight(30);
    source.SetLeft(4);
    source.SetTop(5);
    source.SetModul(3);
    source.SetRatio(2.5);
    source.SetAngle(270);
    source.SetColor(0x00FF00);
    source.SetColorBar(0x0000FF);
    source.SetCheckSumMethod(csmNone);
    int sourceChanges = 0;
    source.OnChange = [&](TfrBarcode&) { ++sourceChanges; };

    TfrBarcode target;
    int targetChanges = 0;
    target.OnChange = [&](TfrBarcode&) { ++targetChanges; };
    // Both handlers are attached before the copy, so a notification from either object would be
    // counted.
    target.Assign(source);
    EXPECT_EQ(targetChanges, 0);
    EXPECT_EQ(sourceChanges, 0);
    EXPECT_EQ(target.Typ(), bcCode39);
    EXPECT_EQ(target.Text(), "ABC");
    EXPECT_TRUE(target.Checksum());
    EXPECT_EQ(target.Height(), 30);
    EXPECT_EQ(target.Left(), 4);
    EXPECT_EQ(target.Top(), 5);
    EXPECT_EQ(target.Modul(), 3);
    EXPECT_EQ(target.Ratio(), 2.5);
    EXPECT_EQ(target.Angle(), 270);
    EXPECT_EQ(target.Color(), 0x00FF00);
    EXPECT_EQ(target.ColorBar(), 0x0000FF);
    EXPECT_EQ(target.CheckSumMethod(), csmNone);
    // Height goes from 30 to 1, a real change. It is counted by the source's handler because
    // Assign has overwritten the target's own.
    target.SetHeight(1);
    EXPECT_EQ(sourceChanges, 1) << "OnChange is copied too";
}

TEST(BarcodeEncoder, ElementWidths)
{
    const struct {
        int modul;
        double ratio;
        std::array<int, 4> widths;
    } cases[] = {
        {1, 2.0, {1, 2, 3, 4}},
        {1, 2.5, {1, 2, 3, 4}}, // 2.5 rounds to even
        {1, 2.75, {1, 3, 4, 6}},
        {1, 3.5, {1, 4, 6, 8}},
        {2, 2.25, {2, 4, 6, 8}}, // 4.5 rounds to even
        {3, 2.5, {3, 8, 12, 16}}, // 7.5 rounds to even
        {2, 3.0, {2, 6, 9, 12}},
        {49, 3.0, {49, 147, 220, 294}}, // past 8 bits
    };
    // The narrow width is the modul and the second is modul x ratio, rounded. The other two come
    // from the rounded second width: 3 x w2 div 2 and 2 x w2. For modul 3 and ratio 2.5, 7.5
    // rounds to 8, which gives 12 and 16.
    for (const auto& c : cases)
        EXPECT_EQ(ComputeModuleWidths(c.modul, c.ratio).w, c.widths) << c.modul << " x " << c.ratio;
}

TEST(BarcodeEncoder, WidthAtModulsAndRatios)
{
    // Code 39 "A" is start, A and stop with two gaps: 20 narrow and 9 wide elements. EAN-13 is 95
    // modules.
    const struct {
        TfrBarcodeType type;
        const char* text;
        int modul;
        double ratio;
        // For Code 128 this is start, three characters and a check symbol of 11 modules each, plus
        // a stop of 13: 68 in all.
        int width;
        // The ratio after measuring. Code 39 is held to 2 to 3, so 1.5 becomes 2.0 and 3.5 becomes
        // 3.0; the matrix code raises 2.0 to 2.25.
        double ratioAfter;
    } cases[] = {
        {bcCode39, "A", 1, 2.0, 20 + 9 * 2, 2.0},
        {bcCode39, "A", 1, 3.0, 20 + 9 * 3, 3.0},
        {bcCode39, "A", 2, 2.5, 20 * 2 + 9 * 5, 2.5},
        {bcCode39, "A", 1, 1.5, 20 + 9 * 2, 2.0},
        {bcCode39, "A", 1, 3.5, 20 + 9 * 3, 3.0},
        {bcCode_2_5_matrix, "", 1, 2.0, 8 + 7, 2.25}, // "705050" "70505": w2 = 3 x 2 div 2
        {bcCodeEAN13, "400638133393", 1, 2.0, 95, 2.0},
        {bcCodeEAN13, "400638133393", 2, 2.0, 190, 2.0},
        {bcCode128B, "a,b", 1, 1.5, 11 * 5 + 13, 1.5}, // not held to 2 to 3; 1.5 rounds to 2
    };
    for (const auto& c : cases) {
        // EAN-13 is given 12 digits here, so its checksum is switched on to supply the thirteenth.
        TfrBarcode barcode = Make(c.type, c.text, c.type == bcCodeEAN13);
        barcode.SetModul(c.modul);
        barcode.SetRatio(c.ratio);
        int changes = 0;
        barcode.OnChange = [&](TfrBarcode&) { ++changes; };
        // Must come before the ratio is read, because measuring is what adjusts it. The handler is
        // attached just above so that it sees nothing but this call.
        const int width = barcode.Width();
        SCOPED_TRACE(std::string(c.text) + " modul " + std::to_string(c.modul) + " ratio " + std::to_string(c.ratio));
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(barcode.Ratio(), c.ratioAfter);
        EXPECT_EQ(changes, c.ratio == c.ratioAfter ? 0 : 1) << "a held ratio goes through the setter";
    }
}

TEST(BarcodeEncoder, SetWidthScalesTheModul)
{
    TfrBarcode barcode = Make(bcCodeEAN13, "400638133393", true);
    ASSERT_EQ(barcode.Width(), 95);
    // The new modul is the old one times the wanted width, divided by the present width: 1 x 300
    // div 95 = 3. The barcode then measures 3 x 95 = 285, not the 300 asked for.
    barcode.SetWidth(300);
    EXPECT_EQ(barcode.Modul(), 3);
    EXPECT_EQ(barcode.Width(), 285);
    barcode.SetWidth(50);
    EXPECT_EQ(barcode.Modul(), 3) << "3 x 50 div 285 = 0 is ignored";
}

TEST(BarcodeEncoder, CheckDigitsOfTheExamples)
{
    EXPECT_EQ(Modulo10CheckDigit("400638133393"), "4006381333931");
    EXPECT_EQ(Modulo10CheckDigit("03600029145"), "036000291452");
    // Weights 3 and 1 alternate from the right: 21 + 6 + 15 + 4 + 9 + 2 + 3 = 60, already a
    // multiple of ten, so the check digit is 0.
    EXPECT_EQ(Modulo10CheckDigit("1234567"), "12345670");
    // An empty text has the sum 0 and still gets a digit.
    EXPECT_EQ(Modulo10CheckDigit(""), "0");
    EXPECT_EQ(AppendCheckDigit("123", csmNone), "123");
    EXPECT_EQ(Supp5CheckDigit("524950"), "524951");
    // The last character is a placeholder that is replaced, not followed, by the check digit. The
    // others are weighted 3 and 9 from the right: 4 x 3 + 3 x 9 = 39 gives 9.
    EXPECT_EQ(Supp5CheckDigit("340"), "349");
    // Returns the digit alone, not the text with it appended. Every second digit from the right
    // forms 24, doubled to 48 with digit sum 12; the rest add 1 + 3, and 16 needs 4 to reach 20.
    EXPECT_EQ(MsiCheckDigit("1234"), '4');
    EXPECT_EQ(MsiCheckDigit(std::string(40, '9')), '0') << "no number is formed, however long";
    // The digit is that of the expanded number: 123456 in system 0 stands for 01234500006, whose
    // weighted sum is 3 x 12 + 9 = 45, so 5 is missing to 50.
    EXPECT_EQ(UpcECheckDigit("123456", 0), '5');
    EXPECT_EQ(UpcECheckDigit("100015", 1), '0');
    EXPECT_EQ(DigitSum(1234), 10);
    EXPECT_EQ(DigitSum(0), 0);
    EXPECT_EQ(DigitSum(-5), 0);
    EXPECT_EQ(PadText("123", 5), "00123");
    // A text that is too long is cut at its end, keeping the first characters; a short one is
    // filled with zeros in front.
    EXPECT_EQ(PadText("123456", 5), "12345");
    // Bars become the digits from 5 up and spaces those from 0 up: widths 1 and 3 turn into 5 and
    // 7, widths 2 and 4 into 1 and 3.
    EXPECT_EQ(WidthsToModules("1234"), "5173") << "bars on odd places, spaces on even";
    // A character that is no digit raises ConvertError here, while the digits-only types report a
    // BarcodeError from EncodeText.
    try {
        Modulo10CheckDigit("1x2");
        ADD_FAILURE() << "no error";
    } catch (const ConvertError& error) {
        EXPECT_STREQ(error.what(), "'x' is not a valid integer value");
    }
}

TEST(BarcodeEncoder, TypesAndDigitsOnlyText)
{
    EXPECT_EQ(BarcodeTypeFromNumber(22), bcCodeEAN128C);
    EXPECT_EQ(BarcodeTypeFromNumber(23), std::nullopt);
    EXPECT_EQ(BarcodeTypeFromNumber(-1), std::nullopt);
    EXPECT_EQ(BarcodeTypeInfoOf(bcCodeCodabar).displayName, "Codebar");
    EXPECT_EQ(BarcodeTypeInfoOf(bcCodeUPC_Supp5).displayName, "UPC Supp5");
    int digitsOnly = 0;
    for (int type = 0; type < kBarcodeTypeCount; ++type)
        digitsOnly += BarcodeTypeInfoOf(static_cast<TfrBarcodeType>(type)).digitsOnly;
    EXPECT_EQ(digitsOnly, 14);

    // The setter accepts a number outside the enumeration; only encoding rejects it.
    TfrBarcode wrongType = Make(static_cast<TfrBarcodeType>(200), "1");
    EXPECT_EQ(ErrorOf(wrongType), "TfrBarcode: wrong BarcodeType");

    // Trimming comes before the numeric check, so the spaces are gone although the point makes the
    // encoding fail.
    TfrBarcode ean = Make(bcCodeEAN13, " 12.5 ");
    EXPECT_EQ(ErrorOf(ean), "Barcode must be numeric");
    EXPECT_EQ(ean.Text(), "12.5") << "a failing encoding keeps the text as far as it was rewritten";

    TfrBarcode code39 = Make(bcCode39, " A ");
    code39.EncodeText();
    EXPECT_EQ(code39.Text(), " A ") << "only digits-only types trim";
}

TEST(BarcodeEncoder, Ean128AppendsItsCheckDigitOnce)
{
    // The check digit of "123" is 6: 3 x 3 + 2 + 1 x 3 = 14, and 6 is missing to 20. A second
    // encoding that treated "1236" as fresh input would append another digit.
    TfrBarcode barcode = Make(bcCodeEAN128B, "123", true);
    const std::string first = barcode.EncodeText();
    EXPECT_EQ(barcode.Text(), "1236");
    EXPECT_EQ(barcode.EncodeText(), first);
    barcode.Width();
    RecordingPainter painter;
    barcode.Render(painter);
    EXPECT_EQ(barcode.Text(), "1236") << "measuring and painting encode the same text";

    // Differs from the stored "1236", so it counts as new text and the digit is appended again.
    barcode.SetText("123");
    EXPECT_EQ(barcode.EncodeText(), first) << "a new text gets its own check digit";
    EXPECT_EQ(barcode.Text(), "1236");
    barcode.SetText("1236");
    barcode.EncodeText();
    EXPECT_EQ(barcode.Text(), "1236") << "setting the text it already has is no new text";
}

TEST(BarcodeEncoder, PaintsElementsAsPolygons)
{
    // POSTNET "1": "51" "A1A1A15151" "5", at modul 1 and ratio 2: bars 1 wide, spaces 2.
    TfrBarcode barcode = Make(bcCodePostNet, "1");
    barcode.SetLeft(5);
    barcode.SetTop(7);
    barcode.SetHeight(10);
    barcode.SetColor(0x00FFFF);
    barcode.SetColorBar(0x800000);
    RecordingPainter painter;
    barcode.Render(painter);
    // Each character of the pattern is one polygon: 2 for the start, 10 for the digit, 1 for the
    // stop.
    ASSERT_EQ(painter.polygons.size(), 13u);
    EXPECT_EQ(painter.saves, 1);
    EXPECT_EQ(painter.restores, 1);
    const Polygon& fullBar = painter.polygons[0];
    // The corners are the pixels the element covers, so a bar one pixel wide has the same x on
    // both sides, and the space after it runs from 6 to 7.
    EXPECT_EQ(fullBar.corners, (std::array<BarcodePoint, 4>{{{5, 7}, {5, 17}, {5, 17}, {5, 7}}}));
    EXPECT_EQ(fullBar.color, 0x800000);
    const Polygon& space = painter.polygons[1];
    EXPECT_EQ(space.corners, (std::array<BarcodePoint, 4>{{{6, 7}, {6, 17}, {7, 17}, {7, 7}}}));
    EXPECT_EQ(space.color, 0x00FFFF);
    const Polygon& halfBar = painter.polygons[2];
    EXPECT_EQ(halfBar.corners, (std::array<BarcodePoint, 4>{{{8, 7}, {8, 11}, {8, 11}, {8, 7}}}))
        << "10 x 2 div 5 from the edge where full bars start";

    // A negative height turns the bars up from Top: the object stands POSTNET on its baseline so.
    barcode.SetTop(17);
    barcode.SetHeight(-10);
    RecordingPainter upwards;
    barcode.Render(upwards);
    // The half bar keeps its share of the height, 10 x 2 div 5 = 4, now counted upwards: 17 - 4 =
    // 13.
    EXPECT_EQ(upwards.polygons[2].corners, (std::array<BarcodePoint, 4>{{{8, 17}, {8, 13}, {8, 13}, {8, 17}}}));
}

TEST(BarcodeEncoder, RotationKeepsTheBoxAtLeftTop)
{
    // EAN-13 is 95 wide; bars 40 high. Corners are the polygon's own pixels, so a box of W columns
    // ends at W - 1 and the bars' far edge lies at their height; turned by 90 and 180 degrees the
    // corners land one pixel further along the turned width.
    const struct {
        double angle;
        std::array<int, 4> extent;
    } cases[] = {
        {0, {10, 20, 10 + 94, 20 + 40}},
        {90, {10, 21, 10 + 40, 20 + 95}},
        {180, {11, 20, 10 + 95, 20 + 40}},
        {270, {10, 20, 10 + 40, 20 + 94}},
    };
    for (const auto& c : cases) {
        TfrBarcode barcode = Make(bcCodeEAN13, "400638133393", true);
        barcode.SetLeft(10);
        barcode.SetTop(20);
        barcode.SetHeight(40);
        // At 90 and 270 degrees the 95 modules run down the box and the height of 40 runs across
        // it, yet left and top stay where they were set, give or take that one pixel.
        barcode.SetAngle(c.angle);
        RecordingPainter painter;
        barcode.Render(painter);
        EXPECT_EQ(painter.Extent(), c.extent) << c.angle;
    }
}

TEST(BarcodeEncoder, FailuresRestoreThePainterAndPaintNothing)
{
    const struct {
        TfrBarcodeType type;
        const char* text;
        const char* error;
    } cases[] = {
        {bcCodeCodabar, "12a", "TfrBarcode: internal Error"},
        {bcCodeEAN8, "12x", "Barcode must be numeric"},
        {bcCode93, "a", "TfrBarcode:Code93 bad Data <a>"},
    };
    for (const auto& c : cases) {
        TfrBarcode barcode = Make(c.type, c.text);
        barcode.SetHeight(10);
        RecordingPainter painter;
        try {
            barcode.Render(painter);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const BarcodeError& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
        EXPECT_TRUE(painter.polygons.empty()) << c.text;
        // The state is saved before encoding starts, so a failure there must still reach the
        // restore. The count of one also rules out a second restore.
        EXPECT_EQ(painter.saves, 1);
        EXPECT_EQ(painter.restores, 1);
    }

    TfrBarcode barcode;
    // The valid characters come in separate groups, and '4' falls in the gap between spaces and
    // bars.
    EXPECT_THROW(barcode.GetModuleProps('4'), BarcodeError);
    EXPECT_THROW(barcode.GetModuleProps('9'), BarcodeError);
    // The third half-bar width, 3 x 2 div 2 = 3 at the default modul 1 and ratio 2.
    EXPECT_EQ(barcode.GetModuleProps('C').width, 3);
    EXPECT_EQ(barcode.GetModuleProps('C').kind, ModuleKind::HalfBar);
}

TEST(BarcodeEncoder, CaptionAlongTheBars)
{
    // "ABC" is 21 pixels wide; the picture 100 x 60.
    const struct {
        double rotation;
        BarcodePoint origin;
        int angle;
    } cases[] = {
        {0, {(100 - 21) / 2, 60 - 12}, 0},
        {90, {100 - 12, 60 - (60 - 21) / 2}, 90},
        {180, {100 - (100 - 21) / 2, 12}, 180},
        {270, {12, (60 - 21) / 2}, 270},
    };
    for (const auto& c : cases) {
        RecordingPainter painter;
        // The caption is centred along its edge with whole-number halves and starts 12 pixels in
        // from it. At 0 degrees that is (39, 48). At 90 degrees the text runs upwards, so it
        // starts below the middle, at 60 - 19 = 41.
        PaintBarcodeCaption(painter, "ABC", c.rotation, 100, 60);
        ASSERT_EQ(painter.texts.size(), 1u);
        EXPECT_EQ(painter.texts[0].origin, c.origin) << c.rotation;
        EXPECT_EQ(painter.texts[0].angle, c.angle);
        EXPECT_EQ(painter.texts[0].text, "ABC");
    }
}
