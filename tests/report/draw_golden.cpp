// Whole pages drawn with the installed fonts and compared with reference images in
// tests/data/golden, allowing for small differences of glyph rendering: Cyrillic text in code page
// 1251, Central European (1250) and Greek (1253) text, wrapping with hyphenation, justification,
// rotation, frames, fills and lines; a stretched page at zoom 1.5.
//
// The references were made by this test: run it with TALWICK_UPDATE_GOLDEN=1 to write them anew,
// then look at them before committing.
#include "page_fixture.h"

#include "platform/codepage.h"
#include "platform/rounding.h"
#include "report/engine.h"
#include "report/object_draw.h"
#include "report/report.h"
#include "report/subreport.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace page_fixture;

namespace {

// A pixel differs when a channel is off by more than this; a page matches when at most this share
// of its pixels differ.
constexpr int kChannelTolerance = 48;
// A share of exactly this size still passes: in an image of 1000 by 1000 pixels, 2000 may differ.
constexpr double kMaxDifferingShare = 0.002;

const QString kGoldenDir = QStringLiteral(TALWICK_TEST_DATA "/golden");

// Turns the UTF-8 of this source into the single-byte text that memos hold. The memo's font must
// have the same charset, or the bytes stand for other letters; that is why the Polish and Greek
// labels pass theirs twice, once here and once to Label.
std::string Text(const char* utf8, int charset = kRussianCharset)
{
    return EncodeCharset(QString::fromUtf8(utf8), charset);
}

// Adds a memo whose text is already encoded. Flags is overwritten with word wrap alone, so a
// caller that wants more either adds to it with |= or sets the whole value again. The memo stays
// in the page; the reference is for setting the remaining properties.
TfrMemoView& Label(TfrPage& page, std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height,
                   const std::string& text, const char* face = "Arial", int size = 10, int charset = kRussianCharset)
{
    TfrMemoView& memo = AddMemo(page, left, top, width, height, {text});
    memo.Font.Name = face;
    memo.Font.Size = size;
    memo.Font.Charset = static_cast<std::uint8_t>(charset);
    memo.Flags = memo_flag::kWordWrap;
    return memo;
}

// A4 portrait, margins on the whole sheet: text of every kind, a small table, lines.
void BuildReportPage(TfrPage& page)
{
    page.MarginMode = 0xFFFF;
    TfrMemoView& title = Label(page, 40, 30, 640, 34, Text("Отчёт о продажах за январь 2024 года"), "Arial", 16);
    title.Font.Style = font_style::kBold;
    title.Alignment = frtaCenter | frtaMiddle;
    title.FrameTyp = frftBottom;
    title.FrameWidth = 2;

    TfrMemoView& paragraph = Label(page, 40, 80, 300, 150,
                                   Text("Колокола звонили над городом, и каждый житель знал, что праздник "
                                        "начинается. Электрификация железнодорожного сообщения продолжалась "
                                        "несколько десятилетий."),
                                   "Times New Roman", 11);
    // Word break joins word wrap here so that the long words can be hyphenated in a column 300
    // wide.
    paragraph.Flags = memo_flag::kWordWrap | memo_flag::kWordBreak;
    paragraph.Alignment = 3; // justified
    paragraph.FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
    paragraph.FrameColor = clNavy;

    TfrMemoView& rotated = Label(page, 350, 80, 40, 150, Text("Вертикальный текст"), "Arial", 10);
    rotated.Alignment = frtaVertical | frtaCenter;
    rotated.FillColor = 0xE0F0FF;
    rotated.FrameTyp = frftLeft | frftTop | frftRight | frftBottom;

    TfrMemoView& central = Label(page, 400, 80, 280, 24, Text("Zażółć gęślą jaźń — Łódź", kEastEuropeCharset), "Arial",
                                 12, kEastEuropeCharset);
    central.Font.Style = font_style::kItalic;
    Label(page, 400, 110, 280, 24, Text("Καλημέρα κόσμε", 161), "Times New Roman", 12, 161);
    // Plain ASCII has the same bytes in each of the code pages used here, so this text needs no
    // encoding.
    TfrMemoView& mono = Label(page, 400, 140, 280, 20, "Courier New: 0123456789", "Courier New", 10, kAnsiCharset);
    mono.Font.Color = clGreen;
    TfrMemoView& ruled = Label(page, 400, 165, 280, 65, Text("Строки с линейкой"), "Arial", 10);
    ruled.Flags |= memo_flag::kUnderlines;
    ruled.Alignment = frtaDown | frtaRight;
    ruled.FrameColor = clGray;

    // A table: a header row with a fill, rows of right-aligned sums, frames on every cell.
    const char* headers[] = {"№", "Товар", "Количество", "Сумма, руб."};
    // Five edges bound four columns, so columns[c + 1] exists for the last one too. The widths are
    // 40, 240, 140 and 180, which together make the 600 of the lines below the table.
    const std::int32_t columns[] = {40, 80, 320, 460, 640};
    const char* rows[][4] = {{"1", "Бумага офисная", "120", "34 560,00"},
                             {"2", "Карандаши", "1 500", "12 750,50"},
                             {"3", "Степлер", "12", "4 788,00"}};
    for (int c = 0; c < 4; ++c) {
        TfrMemoView& cell = Label(page, columns[c], 250, columns[c + 1] - columns[c], 22, Text(headers[c]));
        cell.Font.Style = font_style::kBold;
        cell.FillColor = clSilver;
        cell.FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
        cell.Alignment = frtaCenter | frtaMiddle;
        for (int r = 0; r < 3; ++r) {
            // The header ends at 250 + 22 = 272, where the first row starts; the rows follow at
            // 272, 292 and 312. Neighbouring cells share their edges, so a gap or a doubled frame
            // would show in the picture.
            TfrMemoView& value = Label(page, columns[c], 272 + 20 * r, columns[c + 1] - columns[c], 20, Text(rows[r][c]));
            value.FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
            value.Alignment = (c == 1 ? frtaLeft : frtaRight) | frtaMiddle;
        }
    }

    TfrLineView& solid = Add<TfrLineView>(page, 40, 360, 600, 1);
    solid.FrameWidth = 1;
    TfrLineView& dashed = Add<TfrLineView>(page, 40, 375, 600, 1);
    dashed.FrameStyle = frame_style::kDash;
    dashed.FrameWidth = 2;
    dashed.FrameColor = clRed;
    TfrLineView& doubled = Add<TfrLineView>(page, 40, 392, 600, 1);
    doubled.FrameStyle = frame_style::kDouble;
    doubled.FrameWidth = 2;
    // A line object takes its direction from its shape when first drawn: 1 by 150 becomes
    // vertical, while the 600 by 1 lines above become horizontal.
    TfrLineView& dotted = Add<TfrLineView>(page, 660, 250, 1, 150);
    dotted.FrameStyle = frame_style::kDot;

    TfrMemoView& shaded = Label(page, 40, 410, 200, 60, Text("Текст посередине"), "Arial", 10);
    shaded.Alignment = frtaCenter | frtaMiddle;
    shaded.FillColor = 0xCCFFCC;
    shaded.FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
    shaded.FrameStyle = frame_style::kDouble;
    shaded.FrameWidth = 2;
    TfrSubReportView& sub = Add<TfrSubReportView>(page, 260, 410, 160, 60);
    // The name is drawn inside the box, so changing it changes the reference image.
    sub.Name = "SubReport1";
    // A fixed text, not a computed one; it agrees with the table: 34 560,00 + 12 750,50 + 4 788,00
    // = 52 098,50.
    TfrMemoView& note = Label(page, 440, 410, 240, 60, Text("Итого: 52 098,50 руб."), "Times New Roman", 12);
    note.Font.Style = font_style::kBold | font_style::kUnderline;
    note.Alignment = frtaRight | frtaDown;
}

// A4 landscape stretched to the printable area less its margins.
void BuildStretchedPage(TfrPage& page)
{
    page.MarginMode = 0;
    page.Margins = {30, 30, 30, 30};
    TfrMemoView& box = Label(page, 0, 0, 300, 60, Text("Страница растянута на печатную область"), "Arial", 12);
    box.FillColor = 0xFFE0E0;
    box.FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
    box.Alignment = frtaCenter | frtaMiddle;
    // Only the right and bottom edges are framed, marking the far corner at 700 + 200 = 900 across
    // and 450 + 40 = 490 down, where an error of scale shows more than at the origin.
    TfrMemoView& corner = Label(page, 700, 450, 200, 40, Text("Правый нижний угол"), "Times New Roman", 10);
    corner.Alignment = frtaRight | frtaDown;
    corner.FrameTyp = frftRight | frftBottom;
    corner.FrameWidth = 3;
}

// Each test fills a design page, adds it to report.PreparedPages with AddPreparedPage and paints
// it with Render. The image then goes to Compare or is checked against another rendering.
class GoldenPages : public ::testing::Test {
protected:
    QImage Render(int index, double zoom)
    {
        TfrEMFPages& pages = *report.PreparedPages;
        TfrPreparedPage& page = pages.Items(index);
        const int width = RoundHalfEven32(page.Geometry.PaperW * zoom);
        const int height = RoundHalfEven32(page.Geometry.PaperH * zoom);
        QImage image(width, height, QImage::Format_RGB32);
        // A new QImage has undefined pixels, so without this the bare paper could differ from run
        // to run.
        image.fill(Qt::white);
        QPainter painter(&image);
        PainterCanvas canvas(painter);
        pages.Draw(index, canvas, PageObjectsRect(page, TRect{0, 0, width, height}, zoom));
        return image;
    }

    // Checks the image against its reference, or writes the reference instead. It returns void
    // because the fatal assertions need that; a failure leaves this function only, not the test
    // that called it.
    void Compare(const QImage& image, const QString& name)
    {
        const QString path = kGoldenDir + "/" + name;
        // Only the presence of the variable counts, so a value of 0 also rewrites the references.
        // Such a run compares nothing.
        if (qEnvironmentVariableIsSet("TALWICK_UPDATE_GOLDEN")) {
            QDir().mkpath(kGoldenDir);
            ASSERT_TRUE(image.save(path, "PNG"));
            return;
        }
        // The PNG may load in another pixel format, and the loop below reads both images as 32-bit
        // QRgb. A file that cannot be read gives a null image, which stays null through the
        // conversion and is caught next.
        const QImage golden = QImage(path).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(golden.isNull()) << path.toStdString() << " is missing; TALWICK_UPDATE_GOLDEN=1 writes it";
        // The loops take their bounds from image alone, so a smaller reference would be read past
        // its end.
        ASSERT_EQ(golden.size(), image.size());
        qint64 differing = 0;
        for (int y = 0; y < image.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(golden.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // A pixel counts once however many channels are off. A difference of 48 is
                // accepted, 49 is not.
                if (std::abs(qRed(a[x]) - qRed(b[x])) > kChannelTolerance ||
                    std::abs(qGreen(a[x]) - qGreen(b[x])) > kChannelTolerance ||
                    std::abs(qBlue(a[x]) - qBlue(b[x])) > kChannelTolerance)
                    ++differing;
            }
        }
        const double share = double(differing) / (double(image.width()) * image.height());
        if (share > kMaxDifferingShare) {
            // The page is kept in the temporary directory under the reference's name, so the two
            // can be viewed side by side.
            const QString actual = QDir::temp().filePath("actual-" + name);
            image.save(actual, "PNG");
            FAIL() << name.toStdString() << ": " << differing << " pixels differ; this run's page is "
                   << actual.toStdString();
        }
    }

    // Declared before report, so the engine is there when the report is built and still there when
    // it is destroyed.
    TfrGlobals engine;
    TfrReport report;
};

} // namespace

TEST_F(GoldenPages, ReportPageAtZoomOne)
{
    auto page = NewPage();
    BuildReportPage(*page);
    AddPreparedPage(*report.PreparedPages, *page);
    Compare(Render(0, 1), "report-page.png");
}

TEST_F(GoldenPages, StretchedLandscapePageAtZoomOneAndAHalf)
{
    // The sides are still given as for an upright sheet; the last argument turns it to landscape.
    auto page = NewPage(kA4, 2100, 2970, 1);
    BuildStretchedPage(*page);
    AddPreparedPage(*report.PreparedPages, *page);
    Compare(Render(0, 1.5), "stretched-page.png");
}

TEST_F(GoldenPages, APageReadBackFromItsFileDrawsTheSame)
{
    auto page = NewPage();
    BuildReportPage(*page);
    AddPreparedPage(*report.PreparedPages, *page);
    // Drawn before the swap below, while report still holds the pages that never went through a
    // file.
    const QImage direct = Render(0, 1);
    MemoryStream file(FileBytes(*report.PreparedPages));
    TfrReport reread;
    reread.PreparedPages->LoadFromStream(&file);
    reread.PreparedPages->Items(0).Shown = 1;
    // Render reads report.PreparedPages, so the reread pages are swapped in. Each report still
    // owns one set, and reread lives until the end of the test.
    std::swap(report.PreparedPages, reread.PreparedPages);
    // No tolerance is needed: both images come from the same run with the same fonts, so any
    // difference comes from the file. No reference image takes part.
    EXPECT_EQ(Render(0, 1), direct);
}
