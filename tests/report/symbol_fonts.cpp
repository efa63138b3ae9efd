// Text objects in symbol fonts on screen: each byte draws the glyph of the character its face shows
// there, as that character draws in the family that has it, and not the code page's letter. Metafile
// text in those faces reads the same way.
#include "platform/canvas.h"
#include "platform/codepage.h"
#include "platform/metafile.h"
#include "platform/recording_canvas.h"
#include "platform/symbol_fonts.h"
#include "report/engine.h"
#include "report/memo.h"
#include "tests/platform/metafile_writer.h"

#include <QFont>
#include <QPainter>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kPoints = 20; // 27 pixels at 96 dpi

// The part of the image that has ink, in grey levels; null when it has none.
QImage Ink(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 250)
                box |= QRect(x, y, 1, 1);
    return box.isEmpty() ? QImage() : image.copy(box).convertToFormat(QImage::Format_Grayscale8);
}

// The share of pixels (of the larger image) whose grey differs by more than a quarter; 1 when the
// sizes differ by more than a pixel.
double Mismatch(const QImage& a, const QImage& b)
{
    if (a.isNull() || b.isNull() || std::abs(a.width() - b.width()) > 1 || std::abs(a.height() - b.height()) > 1)
        return 1;
    const int width = std::max(a.width(), b.width());
    const int height = std::max(a.height(), b.height());
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int ga = x < a.width() && y < a.height() ? qGray(a.pixel(x, y)) : 255;
            const int gb = x < b.width() && y < b.height() ? qGray(b.pixel(x, y)) : 255;
            differing += std::abs(ga - gb) > 64;
        }
    return static_cast<double>(differing) / (width * height);
}

// Text drawn by Qt itself in a family, at the pixel size the object selects.
QImage Reference(const QString& text, const QString& family)
{
    QImage image(200, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(family);
    font.setPixelSize(PointsToPixels(kPoints, 96));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(20, 50), text);
    return Ink(image);
}

class SymbolFontObjects : public ::testing::Test {
protected:
    SymbolFontObjects() { engine.RenderMode = rmPrint; }

    // A text object holding the bytes, drawn on a white image.
    QImage Drawn(const std::string& face, std::uint8_t charset, const std::string& bytes)
    {
        QImage image(200, 80, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            PainterCanvas canvas(painter);
            TfrMemoView memo;
            memo.SetBounds(10, 10, 150, 60);
            memo.Flags = 0;
            memo.Font.Name = face;
            memo.Font.Size = kPoints;
            memo.Font.Charset = charset;
            memo.Memo = {bytes};
            memo.Draw(canvas);
        }
        return Ink(image);
    }

    TfrGlobals engine;
};

} // namespace

TEST_F(SymbolFontObjects, EachByteDrawsItsSymbolAndNotTheCodePagesLetter)
{
    const struct {
        const char* face;
        std::uint8_t charset;
        const char* byte;
        char32_t character;
        const char* comment;
    } rows[] = {
        {"Wingdings", kSymbolCharset, "\xFE", 0x1F5F9, "ballot box with bold check"},
        {"Wingdings", kSymbolCharset, "\xFD", 0x1F5F7, "ballot box with bold script x"},
        {"Wingdings", kSymbolCharset, "\xFC", 0x2714, "heavy check mark"},
        {"Wingdings", kSymbolCharset, "\xA8", 0x25FB, "white medium square"},
        {"Wingdings", kRussianCharset, "\xFE", 0x1F5F9, "the face's name alone"},
        {"Symbol", kSymbolCharset, "\xB3", 0x2265, "greater-than or equal to"},
        {"Symbol", kSymbolCharset, "\xB9", 0x2260, "not equal to"},
        {"Symbol", kSymbolCharset, "\xA5", 0x221E, "infinity"},
        {"Symbol", kSymbolCharset, "a", 0x03B1, "alpha"},
    };
    const QString family = SymbolFontFamily();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.comment);
        const QImage drawn = Drawn(row.face, row.charset, row.byte);
        ASSERT_FALSE(drawn.isNull()) << "something is drawn";
        const QImage symbol = Reference(QString::fromUcs4(&row.character, 1), family);
        const QImage letter = Reference(DecodeCodePage(row.byte, kProgramCodePage), QStringLiteral("Liberation Sans"));
        EXPECT_LT(Mismatch(drawn, symbol), 0.02) << drawn.width() << "x" << drawn.height() << " against "
                                                 << symbol.width() << "x" << symbol.height();
        EXPECT_GT(Mismatch(drawn, letter), 0.2);
    }
}

TEST_F(SymbolFontObjects, AByteTheFaceLacksDrawsTheReplacementCharacter)
{
    // Wingdings has no character at 0xFF: the object draws what an unknown character draws.
    const QImage drawn = Drawn("Wingdings", kSymbolCharset, "\xFF");
    EXPECT_LT(Mismatch(drawn, Reference(QString(QChar::ReplacementCharacter), SymbolFontFamily())), 0.02);
}

// Programs write symbol text into enhanced metafiles as Unicode text in the private-use forms or as
// the bytes themselves; either reads by the face's table.
TEST(SymbolFontMetafiles, UnicodeTextInSymbolFacesReadsByTheirTables)
{
    using metafile_fixtures::EmfWriter;
    const struct {
        const char* face;
        const char* utf8;
        QString expected;
    } rows[] = {
        {"Wingdings", "\uF0FE\uF0FD\uF0FC\uF0A8", QString::fromUcs4(U"\U0001F5F9\U0001F5F7\u2714\u25FB")},
        {"Wingdings", "\u00FE", QString::fromUcs4(U"\U0001F5F9")},
        {"Symbol", "\uF0B3\uF0B9\uF0A5\uF061", QString::fromUtf8("≥≠∞α")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.face);
        EmfWriter emf;
        emf.Select(emf.Font(-20, row.face, 400, 0, kSymbolCharset));
        emf.Text(10, 10, row.utf8, {});
        RecordingCanvas canvas;
        Metafile::FromBytes(emf.Finish()).Play(canvas, TRect{0, 0, metafile_fixtures::kWidth, metafile_fixtures::kHeight});
        ASSERT_EQ(canvas.TextRuns().size(), 1u);
        const TextRun& run = *canvas.TextRuns()[0];
        EXPECT_EQ(run.text, row.expected);
        EXPECT_EQ(run.family, SymbolFontFamily());
    }
}
