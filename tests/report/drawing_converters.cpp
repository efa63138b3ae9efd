// Drawing many pages converts their text through the converters opened once for each code page.
#include "page_fixture.h"

#include "platform/canvas.h"
#include "platform/codepage.h"
#include "report/engine.h"
#include "report/report.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace page_fixture;

TEST(DrawingConverters, AHundredPagesOpenASmallConstantNumber)
{
    TfrGlobals engine;
    TfrReport report;
    // Sixty texts in three charsets and two faces, as a page of an invoice might hold.
    auto design = NewPage();
    const int charsets[] = {kRussianCharset, kAnsiCharset, kEastEuropeCharset};
    for (int i = 0; i < 60; ++i) {
        TfrMemoView& memo = AddMemo(*design, 20 + (i % 2) * 350, 20 + (i / 2) * 32, 340, 28,
                                    {"\xC8\xF2\xEE\xE3\xEE: 12 345,67", "Total " + std::to_string(i)});
        memo.Font.Charset = charsets[i % 3];
        memo.Font.Name = i % 2 ? "Arial" : "Times New Roman";
    }
    for (int i = 0; i < 200; ++i)
        AddPreparedPage(*report.PreparedPages, *design);

    QImage image(794, 1123, QImage::Format_RGB32);
    // Each page is built from its stream, drawn, and let go, as the preview and printing do.
    auto drawPages = [&](int first, int count) {
        QPainter painter(&image);
        PainterCanvas canvas(painter);
        for (int i = first; i < first + count; ++i) {
            report.PreparedPages->Items(i).Shown = 1;
            report.PreparedPages->Draw(i, canvas, TRect{0, 0, 794, 1123});
            report.PreparedPages->Items(i).Shown = 0;
            report.PreparedPages->Draw(i, canvas, TRect{});
        }
    };
    const int before = CodePageConvertersMade();
    drawPages(0, 100);
    const int opened = CodePageConvertersMade() - before;
    EXPECT_LE(opened, 6) << "a decoder and an encoder for each of the three code pages at the most";
    drawPages(100, 100);
    EXPECT_EQ(CodePageConvertersMade() - before, opened) << "none for the next hundred pages";
}
