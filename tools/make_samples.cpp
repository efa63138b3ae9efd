// make_samples OUTDIR: writes the sample prepared reports shipped in resources/samples/, through the
// program's own object model and file writer.
#include "barcode/barcode_registration.h"
#include "barcode/barcode_view.h"
#include "building/engine_start.h"
#include "platform/codepage.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/line.h"
#include "report/memo.h"
#include "report/object_stream.h"
#include "report/report.h"

#include <QApplication>
#include <QDir>
#include <iostream>

namespace {

// All three channels are equal, so the colour is the same in RGB and BGR order.
constexpr std::int32_t kLightGrey = 0xE0E0E0;

// The literals here are UTF-8, while the object model holds text in the program's own encoding.
std::string Text(const char* utf8)
{
    return ToProgramText(QString::fromUtf8(utf8));
}

// Returns a reference to the memo now owned by the page, so callers such as Framed can go on
// changing it. The reference is good only while the page keeps the object.
TfrMemoView& AddMemo(TfrPage& page, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                     std::initializer_list<const char*> lines, std::int32_t size = 10, TFontStyles style = 0,
                     std::int32_t alignment = frtaLeft)
{
    auto memo = std::make_unique<TfrMemoView>();
    memo->SetBounds(x, y, w, h);
    for (const char* line : lines)
        memo->Memo.push_back(Text(line));
    memo->Font.Size = size;
    memo->Font.Style = style;
    // Readers such as frpdump decode a memo's lines by this charset, so it has to agree with the
    // bytes that Text produces.
    memo->Font.Charset = 204;
    memo->Alignment = alignment;
    // Taken before the move, which leaves memo empty.
    TfrMemoView& result = *memo;
    page.Objects.push_back(std::move(memo));
    return result;
}

// Changes a memo that is already on its page, so it must run before AddPrepared writes the page
// out.
void Framed(TfrMemoView& memo, std::int32_t fill = kObjectNoFill)
{
    memo.FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
    memo.FillColor = fill;
}

// A height of 0 gives a horizontal line, as under the invoice's heading.
void AddLine(TfrPage& page, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h)
{
    auto line = std::make_unique<TfrLineView>();
    line->SetBounds(x, y, w, h);
    line->FrameWidth = 2;
    page.Objects.push_back(std::move(line));
}

void AddBarcode(TfrPage& page, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                TfrBarcodeType type, const char* text)
{
    auto barcode = std::make_unique<TfrBarCodeView>();
    barcode->SetBounds(x, y, w, h);
    // The text is stored without going through Text, so callers should pass plain ASCII.
    barcode->Memo = {text};
    barcode->Params.BarType = type;
    page.Objects.push_back(std::move(barcode));
}

// The page's objects go into a new prepared page of report.
void AddPrepared(TfrReport& report, TfrPage& page)
{
    // Add appends the prepared page, so the last index is the new one. Its stream is cleared first
    // so that it holds just the objects written here. They are written at this moment: anything
    // added to page afterwards would not reach the file, and the caller's page can be destroyed
    // once this returns.
    TfrEMFPages& pages = *report.PreparedPages;
    pages.Add(page);
    MemoryStream& stream = *pages.Items(pages.Count() - 1).ObjectStream;
    stream.Clear();
    WritePageObjects(stream, page);
}

// The number only selects the footer: 1 gives the first page's text, any other value the second's.
void InvoicePage(TfrReport& report, int number)
{
    // The arguments are paper size, width, height, bin and orientation.
    TfrPage page(9, 2100, 2970, -1, 0);
    AddMemo(page, 40, 30, 680, 30, {"Счёт-фактура № 1042 от 19.12.2026"}, 14, font_style::kBold, frtaCenter);
    AddMemo(page, 40, 70, 340, 60, {"Поставщик: ООО «Талвик»", "Москва, ул. Печатная, д. 5"});
    AddMemo(page, 380, 70, 340, 60, {"Покупатель: АО «Читатель»", "Санкт-Петербург"});
    AddLine(page, 40, 140, 680, 0);
    const char* items[][3] = {{"Бумага офисная А4", "10", "3 450,00"},
                              {"Картридж для принтера", "2", "7 980,00"},
                              {"Папка-регистратор", "25", "2 125,00"},
                              {"Ручка шариковая синяя", "100", "1 900,00"}};
    // The three columns meet without gaps: 40 + 400 = 440, 440 + 100 = 540, and 540 + 180 = 720,
    // which is also the right edge of the 680-wide heading.
    std::int32_t y = 160;
    Framed(AddMemo(page, 40, y, 400, 24, {"Наименование"}, 10, font_style::kBold, frtaCenter | frtaMiddle),
           kLightGrey);
    Framed(AddMemo(page, 440, y, 100, 24, {"Кол-во"}, 10, font_style::kBold, frtaCenter | frtaMiddle), kLightGrey);
    Framed(AddMemo(page, 540, y, 180, 24, {"Сумма, руб."}, 10, font_style::kBold, frtaCenter | frtaMiddle),
           kLightGrey);
    for (const auto& item : items) {
        // Moving down before drawing keeps the first row off the header: with the header at 160,
        // the four rows stand at 184, 208, 232 and 256. The note then starts at 296.
        y += 24;
        Framed(AddMemo(page, 40, y, 400, 24, {item[0]}, 10, 0, frtaLeft | frtaMiddle));
        Framed(AddMemo(page, 440, y, 100, 24, {item[1]}, 10, 0, frtaCenter | frtaMiddle));
        Framed(AddMemo(page, 540, y, 180, 24, {item[2]}, 10, 0, frtaRight | frtaMiddle));
    }
    y += 40;
    AddMemo(page, 40, y, 680, 80,
            {"Текст примечания переносится по словам внутри своей рамки и выравнивается по ширине, "
             "как он был размещён при построении отчёта."},
            10, font_style::kItalic, frtaLeft);
    AddMemo(page, 40, 1000, 680, 20, {number == 1 ? "Страница 1 из 2" : "Страница 2 из 2"}, 8, 0, frtaRight);
    AddPrepared(report, page);
}

void LandscapePage(TfrReport& report)
{
    // Orientation 1 makes the page landscape; width and height are passed in the same order as for
    // the portrait pages.
    TfrPage page(9, 2100, 2970, -1, 1);
    AddMemo(page, 40, 30, 1000, 30, {"Сводная таблица (альбомная страница)"}, 14, font_style::kBold, frtaCenter);
    const char* months[] = {"Январь", "Февраль", "Март", "Апрель", "Май", "Июнь"};
    for (int i = 0; i < 6; ++i) {
        // Six columns of 165 start at 40, so the last runs from 865 to 1030, inside the title's
        // right edge at 1040.
        Framed(AddMemo(page, 40 + i * 165, 80, 165, 24, {months[i]}, 10, font_style::kBold, frtaCenter), kLightGrey);
        // The temporary string lives until the whole statement ends, and AddMemo has copied its
        // text by then. The values run from 100 to 185.
        Framed(AddMemo(page, 40 + i * 165, 104, 165, 24, {std::to_string(100 + i * 17).c_str()}, 10, 0, frtaRight));
    }
    auto& rotated = AddMemo(page, 40, 160, 30, 200, {"Повёрнутый текст"}, 10, 0, frtaVertical);
    Framed(rotated);
    AddPrepared(report, page);
}

void BarcodePage(TfrReport& report)
{
    TfrPage page(9, 2100, 2970, -1, 0);
    AddMemo(page, 40, 30, 680, 30, {"Штрихкоды"}, 14, font_style::kBold, frtaCenter);
    // The thirteenth digit is the EAN check digit: 24 from the odd places plus 3 × 31 from the
    // even ones is 117, and 3 more reaches 120. A changed number needs a new last digit.
    AddBarcode(page, 60, 90, 250, 90, bcCodeEAN13, "4601234567893");
    // Code 128 set B covers lower-case letters, which plain Code 39 lacks; the Code 39 sample
    // below keeps to capitals, digits and a space.
    AddBarcode(page, 400, 90, 300, 90, bcCode128B, "Talwick-2026");
    AddBarcode(page, 60, 230, 250, 90, bcCode39, "FRP 42");
    AddPrepared(report, page);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_samples OUTDIR\n";
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    try {
        TfrGlobals engine;
        StartBuildingEngine(engine);
        RegisterBarcodeObject();
        QDir().mkpath(argv[1]);
        const std::string dir = argv[1];
        // Each report becomes one file, with its pages in the order of these calls.
        TfrReport invoice;
        InvoicePage(invoice, 1);
        InvoicePage(invoice, 2);
        LandscapePage(invoice);
        invoice.WritePreparedFile(dir + "/invoice.frp");
        TfrReport barcodes;
        BarcodePage(barcodes);
        barcodes.WritePreparedFile(dir + "/barcodes.frp");
    } catch (const std::exception& error) {
        std::cerr << "make_samples: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
