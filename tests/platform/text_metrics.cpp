// Text metrics at 96 dpi: the Windows face names reach their metric-compatible Liberation faces,
// advances are whole pixels without kerning, and the fixed-width backend measures without fonts.
#include "platform/canvas.h"
#include "platform/recording_canvas.h"
#include "platform/text_metrics.h"

#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <limits>

namespace {

int Width(const FontFace& face, const QString& text)
{
    return face.Width(text);
}

// A canvas on a small image; metrics null takes the current backend.
struct ImageCanvas {
    explicit ImageCanvas(const TextMetrics* metrics = nullptr) : canvas(painter, CanvasKind::Raster, metrics) {}
    QImage image{8, 8, QImage::Format_RGB32};
    QPainter painter{&image};
    PainterCanvas canvas;
};

TEST(TextMetrics, WindowsFaceNamesReachTheirLiberationFaces)
{
    const struct {
        const char* name;
        const char* family;
    } cases[] = {
        {"Arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
    };
    FontTextMetrics metrics;
    for (const auto& c : cases) {
        // fontconfig's alias itself, as Qt resolves it on this platform plugin...
        EXPECT_EQ(QFontInfo(QFont(QString::fromLatin1(c.name))).family(), QString::fromLatin1(c.family)) << c.name;
        // ...and the face the metrics measure and draw with, bold and italic included.
        for (const int style : {0, int(fsBold), fsItalic | fsBold}) {
            const auto face = metrics.Face(Font{c.name, 10, 0, style}, -13);
            EXPECT_EQ(face->Family(), QString::fromLatin1(c.family)) << c.name << " style " << style;
            EXPECT_TRUE(face->GlyphFont().isValid());
        }
    }
}

TEST(TextMetrics, ArialTenPointAtNinetySixDpi)
{
    FontTextMetrics metrics;
    ImageCanvas surface(&metrics);
    PainterCanvas& canvas = surface.canvas;
    ASSERT_EQ(canvas.DpiY(), 96);
    canvas.SetFont(Font{"Arial", 10});
    const FontMetrics& m = canvas.GetTextMetrics();
    EXPECT_EQ(m.emHeight, 13);
    EXPECT_EQ(m.ascent, 12);
    EXPECT_EQ(m.descent, 3);
    EXPECT_EQ(m.height, 15);
    EXPECT_EQ(m.internalLeading, 2);
    EXPECT_EQ(canvas.TextHeight("x"), 15);
    // Design widths rounded at 13 pixels to the em: A and V 1366/2048, space 569/2048.
    EXPECT_EQ(canvas.TextWidth("A"), 9);
    EXPECT_EQ(canvas.TextWidth("V"), 9);
    EXPECT_EQ(canvas.TextWidth(" "), 4);
    // No kerning: a pair is as wide as its two letters, a string as the sum of its characters.
    for (const char* pair : {"AV", "To", "LT", "Wa", "ff", "fi"}) {
        const std::string text(pair);
        EXPECT_EQ(canvas.TextWidth(text), canvas.TextWidth(text.substr(0, 1)) + canvas.TextWidth(text.substr(1)))
            << pair;
    }
    EXPECT_EQ(canvas.TextExtent("Hello"), QSize(canvas.TextWidth("H") + canvas.TextWidth("e") +
                                                    2 * canvas.TextWidth("l") + canvas.TextWidth("o"),
                                                15));
}

TEST(TextMetrics, HeightsBySizeEmAndCell)
{
    // Sizes convert with the platform's rounding of size × dpi / 72 (halves away from zero).
    const struct {
        int points;
        int dpi;
        int pixels;
    } sizes[] = {{10, 96, 13}, {8, 96, 11}, {9, 96, 12}, {12, 96, 16}, {10, 600, 83}, {3, 300, 13}, {-3, 300, -13}};
    for (const auto& c : sizes)
        EXPECT_EQ(PointsToPixels(c.points, c.dpi), c.pixels) << c.points << " at " << c.dpi;
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
    EXPECT_EQ(FontPixelHeight(Font{"Arial", 10}, 600), -83);
    EXPECT_EQ(FontPixelHeight(Font{"Arial", 10, 20}, 600), 20);

    FontTextMetrics metrics;
    EXPECT_EQ(metrics.Face(Font{}, -83)->Metrics().emHeight, 83);
    // A positive height is the cell: 15 pixels of Arial's cell hold a 13-pixel em.
    EXPECT_EQ(metrics.Face(Font{}, 15)->Metrics().emHeight, 13);
    // Heights out of any sense are limited, not fatal.
    EXPECT_EQ(metrics.Face(Font{}, -1000000)->Metrics().emHeight, 4000);
    EXPECT_EQ(metrics.Face(Font{}, 0)->Metrics().emHeight, 1);
}

TEST(TextMetrics, CodePageTextIsMeasuredInTheFontsCharset)
{
    FontTextMetrics metrics;
    ImageCanvas surface(&metrics);
    PainterCanvas& canvas = surface.canvas;
    const auto face = metrics.Face(Font{}, -13);
    // The same bytes are Russian in charset 204 and Western in charset 0.
    const std::string bytes = "\xCF\xF0\xE8\xE2\xE5\xF2"; // Привет in code page 1251
    canvas.SetFont(Font{"Arial", 10, 0, 0, clBlack, kRussianCharset});
    EXPECT_EQ(canvas.Decode(bytes), QString::fromUtf8("Привет"));
    EXPECT_EQ(canvas.TextWidth(bytes), Width(*face, QString::fromUtf8("Привет")));
    canvas.SetFont(Font{"Arial", 10, 0, 0, clBlack, kAnsiCharset});
    EXPECT_EQ(canvas.Decode(bytes), QString::fromUtf8("Ïðèâåò"));
    EXPECT_EQ(canvas.TextWidth(bytes), Width(*face, QString::fromUtf8("Ïðèâåò")));
    EXPECT_NE(Width(*face, QString::fromUtf8("Ïðèâåò")), Width(*face, QString::fromUtf8("Привет")));
}

TEST(TextMetrics, FixedWidthBackendMeasuresWithoutFonts)
{
    const FixedWidthTextMetrics fixed(7, 10, 3);
    // A canvas given no metrics follows the current backend, also one made before the choice (an
    // engine's measuring canvas).
    ImageCanvas surface;
    PainterCanvas& canvas = surface.canvas;
    canvas.SetFont(Font{"Arial", 10});
    const int installedWidth = canvas.TextWidth("iiWW");
    {
        ScopedTextMetrics scope(fixed);
        EXPECT_EQ(&canvas.Metrics(), &fixed);
        for (const Font& font : {Font{"Arial", 10}, Font{"Times New Roman", 30, 0, fsBold}}) {
            canvas.SetFont(font);
            EXPECT_EQ(canvas.TextWidth("iiWW"), 28);
            EXPECT_EQ(canvas.GetTextMetrics().ascent, 10);
            EXPECT_EQ(canvas.GetTextMetrics().height, 13);
        }
        canvas.SetTextCharacterExtra(1);
        EXPECT_EQ(canvas.TextWidth("abc"), 24);
        canvas.SetTextCharacterExtra(0);
        // Its glyphs still draw.
        EXPECT_TRUE(canvas.CurrentFace().GlyphFont().isValid());
    }
    canvas.SetFont(Font{"Arial", 10});
    EXPECT_NE(&canvas.Metrics(), &fixed);
    EXPECT_EQ(canvas.TextWidth("iiWW"), installedWidth);
    EXPECT_NE(installedWidth, 28);
}

TEST(TextMetrics, SpacingOutOfAnySenseSaturatesInsteadOfOverflowing)
{
    const FixedWidthTextMetrics fixed(6, 9, 3);
    ScopedTextMetrics scope(fixed);
    ImageCanvas surface;
    PainterCanvas& canvas = surface.canvas;
    canvas.SetTextCharacterExtra(std::numeric_limits<int>::max());
    EXPECT_EQ(canvas.GetTextCharacterExtra(), 32767);
    const std::string longLine(100000, 'x');
    EXPECT_EQ(canvas.TextWidth(longLine), std::numeric_limits<int>::max());
    canvas.SetTextCharacterExtra(std::numeric_limits<int>::min());
    EXPECT_EQ(canvas.TextWidth(longLine), std::numeric_limits<int>::min());
    canvas.SetTextCharacterExtra(0);
    canvas.SetTextJustification(std::numeric_limits<int>::max(), 1);
    EXPECT_EQ(canvas.TextWidth("a b"), 18 + (1 << 24));
}

TEST(TextMetrics, MultiLineMeasuringWithPrefixes)
{
    const FixedWidthTextMetrics fixed(5, 8, 2);
    ScopedTextMetrics scope(fixed);
    ImageCanvas surface;
    PainterCanvas& canvas = surface.canvas;
    const TRect area{10, 20, 10 + 50, 20};
    const struct {
        const char* text;
        unsigned flags;
        int width;
        int lines;
    } cases[] = {
        {"&Open", 0, 20, 1},              // the prefix is not measured
        {"&Open", kDtNoPrefix, 25, 1},    // unless prefixes are off
        {"Save && Exit", 0, 55, 1},       // "&&" is one "&"
        {"ab\r\ncdef\rg\nh", 0, 20, 4},   // CR LF, CR and LF each end a line
        {"ab\r\n", 0, 10, 2},             // a final line break adds an empty line
        {"ab\r\ncd", kDtSingleLine, 30, 1},
        {"one two  three fours", kDtWordBreak, 35, 3}, // "one two", "three", "fours"; spaces at a break not counted
        {"tiny enormousword", kDtWordBreak, 60, 2},  // a word wider than the rectangle widens it
        {"", kDtWordBreak, 0, 0},
    };
    for (const auto& c : cases) {
        const TRect result = canvas.MeasureText(c.text, area, c.flags);
        EXPECT_EQ(result.Left, 10) << c.text;
        EXPECT_EQ(result.Top, 20) << c.text;
        EXPECT_EQ(result.Width(), c.width) << c.text;
        EXPECT_EQ(result.Height(), c.lines * 10) << c.text;
    }
}

} // namespace

// Symbol fonts measure the glyphs that draw them: a character beyond the basic plane is one advance
// (on its first unit), one character extra, one given width; lines wrap by those widths.
TEST(TextMetrics, SymbolFontsMeasureTheGlyphsThatDrawThem)
{
    FontTextMetrics metrics;
    const Font wingdings{"Wingdings", 10, 0, 0, clBlack, kSymbolCharset};
    const auto face = metrics.Face(wingdings, -20);
    EXPECT_EQ(face->Family(), QStringLiteral("Symbola"));
    const auto symbola = metrics.Face(Font{"Symbola", 10}, -20);
    const QString boxes = QString::fromUcs4(U"\U0001F5F9\u2714");
    std::vector<int> advances;
    face->Advances(boxes, advances);
    const int box = symbola->Width(QString::fromUcs4(U"\U0001F5F9"));
    const int tick = symbola->Width(QStringLiteral("\u2714"));
    EXPECT_GT(box, 5);
    EXPECT_EQ(advances, (std::vector<int>{box, 0, tick}));
    std::vector<quint32> glyphs;
    face->Glyphs(boxes, glyphs);
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_NE(glyphs[0], 0u) << "the face has the ballot box";
    EXPECT_EQ(face->GlyphFont().glyphIndexesForString(QStringLiteral(" ")).value(0), glyphs[1]) << "a blank";

    ImageCanvas surface(&metrics);
    Canvas& canvas = surface.canvas;
    Font sized = wingdings;
    sized.height = -20;
    canvas.SetFont(sized);
    EXPECT_EQ(canvas.TextWidth("\xFE\xFC"), box + tick);
    canvas.SetTextCharacterExtra(3);
    EXPECT_EQ(canvas.TextWidth("\xFE\xFC"), box + tick + 6) << "one spacing per character";
    canvas.SetTextCharacterExtra(0);
    // Wrapping: two boxes and a space fit in a line, the third box goes on the next.
    const int space = symbola->Width(QStringLiteral(" "));
    const TRect wrapped = canvas.MeasureText("\xFE \xFE \xFE", TRect{0, 0, 2 * box + space, 1000}, kDtWordBreak);
    EXPECT_EQ(wrapped.Right, 2 * box + space);
    EXPECT_EQ(wrapped.Bottom, 2 * canvas.GetTextMetrics().height);

    // Given widths go one to a character, also past a pair.
    RecordingCanvas recording(96, &metrics);
    recording.SetFont(sized);
    const int given[] = {10, 20, 30, 40};
    recording.ExtTextOut(0, 0, 0, std::nullopt, "\xFE\xFD\xFC\xA8", given);
    ASSERT_EQ(recording.TextRuns().size(), 1u);
    EXPECT_EQ(recording.TextRuns()[0]->positions, (std::vector<int>{0, 10, 10, 30, 30, 60}));
    EXPECT_EQ(recording.TextRuns()[0]->width, 100);

    // The fixed-width backend counts a pair as one character and draws from the symbol family.
    const FixedWidthTextMetrics fixed(7, 10, 3);
    const auto fixedFace = fixed.Face(wingdings, -13);
    EXPECT_EQ(fixedFace->Width(boxes), 14);
    EXPECT_EQ(fixedFace->Family(), QStringLiteral("Symbola"));
}
