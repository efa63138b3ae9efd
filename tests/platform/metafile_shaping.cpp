// Metafile text in scripts whose letters take their form from their neighbours: Arabic drawn with
// the glyphs Qt's shaping chooses (joined forms, the lam-alef ligature), whichever reading order
// the record asks for, each cluster placed by the advances the file gives, or as Qt lays it out
// without them; text that needs no shaping keeps a glyph a character; huge or ill-matched input stays
// bounded.
#include "tests/platform/metafile_writer.h"

#include "platform/metafile.h"
#include "platform/recording_canvas.h"

#include <QElapsedTimer>
#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using namespace metafile_fixtures;

const QString kSalam = QString::fromUtf8("\u0633\u0644\u0627\u0645"); // seen, lam, alef, meem
constexpr int kEm = 40;

// The font the player selects for a 40-pixel em of DejaVu Sans, as a Qt font.
QFont Dejavu()
{
    QFont font("DejaVu Sans");
    font.setPixelSize(kEm);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

struct PlacedGlyph {
    quint32 index;
    double x;
    bool operator==(const PlacedGlyph&) const = default;
};

// Glyphs from the left.
std::vector<PlacedGlyph> FromTheLeft(const std::vector<QGlyphRun>& runs)
{
    std::vector<PlacedGlyph> glyphs;
    for (const QGlyphRun& run : runs)
        for (qsizetype i = 0; i < run.glyphIndexes().size(); ++i)
            glyphs.push_back({run.glyphIndexes()[i], run.positions()[i].x()});
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const PlacedGlyph& a, const PlacedGlyph& b) { return a.x < b.x; });
    return glyphs;
}

std::vector<quint32> Indexes(const std::vector<PlacedGlyph>& glyphs)
{
    std::vector<quint32> indexes;
    for (const PlacedGlyph& glyph : glyphs)
        indexes.push_back(glyph.index);
    return indexes;
}

// What Qt's own layout draws for text in the font, from the left, and its width.
std::vector<PlacedGlyph> QtGlyphs(const QString& text, double* width = nullptr)
{
    QTextLayout layout(text, Dejavu());
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    if (width)
        *width = line.horizontalAdvance();
    const QList<QGlyphRun> runs = line.glyphRuns();
    return FromTheLeft(std::vector<QGlyphRun>(runs.begin(), runs.end()));
}

// EXTTEXTOUTW of text at (x, y) without a rectangle; no advances when advances is empty.
std::vector<std::uint8_t> ArabicText(const QString& text, std::vector<std::uint32_t> advances, std::uint32_t options)
{
    EmfWriter e;
    e.Select(e.Font(-kEm, "DejaVu Sans"));
    e.Add(U_EMRSETBKMODE_set(U_TRANSPARENT));
    const bool withoutAdvances = advances.empty();
    const std::u16string units(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
    advances.resize(units.size(), 8);
    char* emrText = emrtext_set(point32_set(20, 40), static_cast<U_NUM_STR>(units.size()), 2,
                                const_cast<char16_t*>(units.data()), options | U_ETO_NO_RECT, Box(0, 0, -1, -1),
                                advances.data());
    char* record = U_EMREXTTEXTOUTW_set(Box(0, 0, -1, -1), U_GM_COMPATIBLE, 1, 1, reinterpret_cast<PU_EMRTEXT>(emrText));
    std::free(emrText);
    if (withoutAdvances) {
        // The record, its bounds, mode and scales (36 bytes), then the reference point, count,
        // string offset and options: the advances' offset follows, and 0 says there are none.
        constexpr std::size_t kOffDx = 36 + 8 + 4 + 4 + 4;
        std::memset(record + kOffDx, 0, 4);
    }
    e.Add(record);
    return e.Finish();
}

const TextRun& OnlyText(const RecordingCanvas& canvas)
{
    const std::vector<const TextRun*> runs = canvas.TextRuns();
    EXPECT_EQ(runs.size(), 1u);
    static const TextRun none;
    return runs.empty() ? none : *runs.front();
}

TEST(MetafileShaping, ArabicDrawsTheGlyphsQtShapesInEitherReadingOrder)
{
    const QRawFont raw = QRawFont::fromFont(Dejavu());
    ASSERT_TRUE(raw.supportsCharacter(kSalam[0])) << "a font with Arabic glyphs must be installed";
    // The glyph of each letter by itself (its isolated form).
    auto isolatedForms = [&](const QString& text) {
        const QList<quint32> indexes = raw.glyphIndexesForString(text);
        return std::vector<quint32>(indexes.begin(), indexes.end());
    };
    struct Case {
        const char* what;
        QString text;
        std::uint32_t options;
        std::size_t glyphs; // lam and alef make one
    };
    const Case cases[] = {
        {"right to left", kSalam, U_ETO_RTLREADING, 3},
        {"no reading order given", kSalam, 0, 3},
        {"lam-alef alone", QString::fromUtf8("\u0644\u0627"), 0, 1},
        // A virama, which the Arabic font lacks: its glyph, from another font or none, sits in the
        // word's stretch of text, where Qt places the parts of several fonts apart.
        {"a mark from another font", QString::fromUtf8("\u0646\u0645\u0633\u094D"), U_ETO_RTLREADING, 4},
    };
    for (const Case& c : cases) {
        RecordingCanvas canvas;
        Metafile::FromBytes(ArabicText(c.text, {}, c.options)).Play(canvas, TRect{0, 0, kWidth, kHeight});
        const TextRun& run = OnlyText(canvas);
        EXPECT_EQ(run.text, c.text) << c.what; // logical order
        double width = 0;
        const std::vector<PlacedGlyph> expected = QtGlyphs(c.text, &width);
        const std::vector<PlacedGlyph> drawn = FromTheLeft(run.glyphRuns);
        EXPECT_EQ(Indexes(drawn), Indexes(expected)) << c.what;
        ASSERT_EQ(drawn.size(), c.glyphs) << c.what;
        // Without advances each glyph stands where Qt puts it, and the text is as wide.
        for (std::size_t i = 0; i < drawn.size(); ++i)
            EXPECT_NEAR(drawn[i].x, expected[i].x, 1e-6) << c.what << " " << i;
        EXPECT_EQ(run.width, static_cast<int>(std::lround(width))) << c.what;
        // Not the letters' isolated forms, one a character.
        std::vector<quint32> own = isolatedForms(c.text);
        std::reverse(own.begin(), own.end());
        EXPECT_NE(Indexes(drawn), own) << c.what;
    }
    // The seen's isolated form is nowhere in the word: it joins the lam.
    RecordingCanvas canvas;
    Metafile::FromBytes(ArabicText(kSalam, {}, U_ETO_RTLREADING)).Play(canvas, TRect{0, 0, kWidth, kHeight});
    const std::vector<quint32> drawn = Indexes(FromTheLeft(OnlyText(canvas).glyphRuns));
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), isolatedForms(kSalam)[0]), 0);
}

TEST(MetafileShaping, AdvancesPlaceEachClusterFromTheLeft)
{
    // Seen 40, lam and alef (one ligature) 30 + 30, meem 50: shown from the left meem at 0, the
    // ligature at 50, seen at 110; every character takes its cluster's place.
    struct Case {
        const char* what;
        QString text;
        std::vector<std::uint32_t> advances;
        std::vector<double> glyphsFromTheLeft; // empty: not checked
        std::vector<int> positions;            // logical
        int width;
    };
    const Case cases[] = {
        {"wide advances spread the clusters", kSalam, {40, 30, 30, 50}, {0, 50, 110}, {110, 50, 50, 0}, 150},
        {"narrow ones gather them", kSalam, {10, 5, 5, 10}, {0, 10, 20}, {20, 10, 10, 0}, 30},
        {"a Latin word after the Arabic one shows left of it", kSalam + " ab", {40, 30, 30, 50, 5, 7, 8},
         {0, 7, 15, 20, 70, 130}, {130, 70, 70, 20, 15, 0, 7}, 170},
        // Beh with kasra, seen with sukun, meem: each mark in its letter's cluster.
        {"marks go with their letters", QString::fromUtf8("\u0628\u0650\u0633\u0652\u0645"), {20, 0, 30, 0, 25}, {},
         {55, 55, 25, 25, 0}, 75},
        {"a mark from another font goes with its letter", QString::fromUtf8("\u0646\u0645\u0633\u094D"),
         {20, 30, 40, 0}, {}, {70, 40, 0, 0}, 90},
    };
    for (const Case& c : cases) {
        RecordingCanvas canvas;
        Metafile::FromBytes(ArabicText(c.text, c.advances, U_ETO_RTLREADING)).Play(canvas, TRect{0, 0, kWidth, kHeight});
        const TextRun& run = OnlyText(canvas);
        const std::vector<PlacedGlyph> drawn = FromTheLeft(run.glyphRuns);
        std::vector<quint32> indexes = Indexes(drawn);
        std::vector<quint32> expected = Indexes(QtGlyphs(c.text));
        std::sort(indexes.begin(), indexes.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(indexes, expected) << c.what;
        if (!c.glyphsFromTheLeft.empty()) {
            ASSERT_EQ(drawn.size(), c.glyphsFromTheLeft.size()) << c.what;
            for (std::size_t i = 0; i < drawn.size(); ++i)
                EXPECT_NEAR(drawn[i].x, c.glyphsFromTheLeft[i], 1e-6) << c.what << " " << i;
        }
        EXPECT_EQ(run.positions, c.positions) << c.what;
        EXPECT_EQ(run.width, c.width) << c.what;
        EXPECT_EQ(run.origin, QPoint(20, 40)) << c.what;
    }
}

TEST(MetafileShaping, ShapedTextPaintsAsQtDrawsTheString)
{
    // The played word against QPainter::drawText of it in the same font on the same baseline.
    const std::vector<std::uint8_t> bytes = ArabicText(kSalam, {}, U_ETO_RTLREADING);
    RecordingCanvas recording;
    Metafile::FromBytes(bytes).Play(recording, TRect{0, 0, kWidth, kHeight});
    const int baseline = 40 + OnlyText(recording).metrics.ascent;

    QImage played(kWidth, kHeight, QImage::Format_RGB32);
    played.fill(Qt::white);
    {
        QPainter painter(&played);
        PainterCanvas canvas(painter);
        Metafile::FromBytes(bytes).Play(canvas, TRect{0, 0, kWidth, kHeight});
    }
    QImage drawn(kWidth, kHeight, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        QPainter painter(&drawn);
        painter.setFont(Dejavu());
        painter.setPen(Qt::black);
        painter.drawText(QPointF(20, baseline), kSalam);
    }
    int ink = 0;
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool a = qGray(played.pixel(x, y)) < 128;
            const bool b = qGray(drawn.pixel(x, y)) < 128;
            ink += b;
            differing += a != b;
        }
    EXPECT_GT(ink, 200);
    EXPECT_LE(differing, ink / 50) << "of " << ink;
}

TEST(MetafileShaping, OnlyScriptsThatChangeTheirLettersAreShaped)
{
    struct Case {
        const char* what;
        QString text;
        bool shaped;
    };
    const Case cases[] = {
        {"Latin", "office", false},
        {"Cyrillic", QString::fromUtf8("\u041F\u0440\u0438\u0432\u0435\u0442"), false},
        {"Hebrew", QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD"), false},
        {"Greek", QString::fromUtf8("\u03B1\u03B2"), false},
        {"Arabic", kSalam, true},
        {"an Arabic word in Latin text", "ab " + kSalam, true},
        // Scripts no installed font writes draw their boxes unshaped.
        {"Devanagari", QString::fromUtf8("\u0928\u092E\u0938\u094D\u0924\u0947"),
         !QFontDatabase::families(QFontDatabase::Devanagari).isEmpty()},
        {"Syriac", QString::fromUtf8("\u0710\u0712"), !QFontDatabase::families(QFontDatabase::Syriac).isEmpty()},
        {"Arabic longer than a line shows", kSalam.repeated(3000), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Canvas::NeedsShaping(c.text), c.shaped) << c.what;

    // Text that needs none keeps a glyph a character.
    RecordingCanvas canvas;
    Metafile::FromBytes(ArabicText(QString::fromUtf8("\u05E9\u05DC"), {}, U_ETO_RTLREADING))
        .Play(canvas, TRect{0, 0, kWidth, kHeight});
    EXPECT_TRUE(OnlyText(canvas).glyphRuns.empty());
}

TEST(MetafileShaping, HugeOrIllMatchedTextStaysBounded)
{
    // A megabyte of Arabic draws a glyph a character, at once; the longest text shaped takes its
    // one layout.
    for (const qsizetype words : {qsizetype{131072}, qsizetype{2048}}) {
        QElapsedTimer timer;
        timer.start();
        RecordingCanvas canvas;
        Metafile::FromBytes(ArabicText(kSalam.repeated(words), {}, 0)).Play(canvas, TRect{0, 0, kWidth, kHeight});
        ASSERT_EQ(canvas.TextRuns().size(), 1u) << words;
        EXPECT_EQ(canvas.TextRuns()[0]->glyphRuns.empty(), words > 2048) << words;
        EXPECT_LT(timer.elapsed(), 20000) << words;
    }
    // Fewer advances than characters: the clusters past them are as wide as Qt lays them out; more
    // are ignored.
    double width = 0;
    const std::vector<PlacedGlyph> natural = QtGlyphs(kSalam, &width);
    ASSERT_EQ(natural.size(), 3u);
    const double meem = natural[1].x;
    const double ligature = natural[2].x - natural[1].x;
    struct Case {
        const char* what;
        std::vector<int> advances;
        double expectedWidth;
    };
    const Case cases[] = {
        {"one advance", {40}, 40 + ligature + meem},
        {"three advances", {40, 30, 30}, 100 + meem},
        {"six advances", {40, 30, 30, 50, 1000, 1000}, 150},
        {"negative advances", {-40, -30, -30, -50}, -150},
    };
    RecordingCanvas canvas;
    Font font;
    font.name = "DejaVu Sans";
    font.height = -kEm;
    canvas.SetFont(font);
    for (const Case& c : cases) {
        const ShapedText shaped = canvas.Shape(kSalam, true, c.advances);
        EXPECT_EQ(shaped.width, static_cast<int>(std::lround(c.expectedWidth))) << c.what;
        EXPECT_EQ(shaped.positions.size(), 4u) << c.what;
        std::vector<quint32> indexes = Indexes(FromTheLeft(shaped.glyphRuns));
        std::vector<quint32> expected = Indexes(natural);
        std::sort(indexes.begin(), indexes.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(indexes, expected) << c.what;
    }
}

} // namespace
