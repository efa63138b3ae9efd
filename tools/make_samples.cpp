// make_samples OUTDIR: writes the samples shipped in resources/samples/ through the program's own
// object model and file writers: two prepared reports, and a report template with the SQLite
// database it lists (frpbuild builds the template into a third prepared report).
#include "barcode/barcode_view.h"
#include "platform/codepage.h"
#include "platform/stream.h"
#include "report/band_frame.h"
#include "report/band_view.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/line.h"
#include "report/memo.h"
#include "report/object_stream.h"
#include "report/report.h"
#include "start/start.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <iostream>
#include <sqlite3.h>
#include <stdexcept>

namespace {

// All three channels are equal, so the colour is the same in RGB and BGR order.
constexpr std::int32_t kLightGrey = 0xE0E0E0;

// The literals here are UTF-8, while the object model holds text in the program's own encoding.
std::string Text(const char* utf8)
{
    return ToProgramText(QString::fromUtf8(utf8));
}

TfrMemoView& AddMemo(TfrPage& page, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                     std::initializer_list<const char*> lines, std::int32_t size = 10, TFontStyles style = 0,
                     std::int32_t alignment = frtaLeft)
{
    auto memo = std::make_unique<TfrMemoView>(&page.Globals());
    memo->SetBounds(x, y, w, h);
    for (const char* line : lines)
        memo->Memo.push_back(Text(line));
    memo->Font.Size = size;
    memo->Font.Style = style;
    memo->Font.Charset = 204;
    memo->Alignment = alignment;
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

void AddLine(TfrPage& page, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h)
{
    auto line = std::make_unique<TfrLineView>(&page.Globals());
    line->SetBounds(x, y, w, h);
    line->FrameWidth = 2;
    page.Objects.push_back(std::move(line));
}

void AddBarcode(TfrPage& page, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                TfrBarcodeType type, const char* text)
{
    auto barcode = std::make_unique<TfrBarCodeView>(&page.Globals());
    barcode->SetBounds(x, y, w, h);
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

// The footer of page number of count.
void AddPageFooter(TfrPage& page, std::int32_t y, std::int32_t width, int number, int count)
{
    const std::string text = "Страница " + std::to_string(number) + " из " + std::to_string(count);
    AddMemo(page, 40, y, width, 20, {text.c_str()}, 8, 0, frtaRight);
}

void InvoicePage(TfrReport& report, int number, int count)
{
    TfrPage page(report.Globals(), 9, 2100, 2970, -1, 0);
    AddMemo(page, 40, 30, 680, 30, {"Счёт-фактура № 1042 от 19.12.2026"}, 14, font_style::kBold, frtaCenter);
    AddMemo(page, 40, 70, 340, 60, {"Поставщик: ООО «Талвик»", "Москва, ул. Печатная, д. 5"});
    AddMemo(page, 380, 70, 340, 60, {"Покупатель: АО «Читатель»", "Санкт-Петербург"});
    AddLine(page, 40, 140, 680, 0);
    const char* items[][3] = {{"Бумага офисная А4", "10", "3 450,00"},
                              {"Картридж для принтера", "2", "7 980,00"},
                              {"Папка-регистратор", "25", "2 125,00"},
                              {"Ручка шариковая синяя", "100", "1 900,00"}};
    std::int32_t y = 160;
    Framed(AddMemo(page, 40, y, 400, 24, {"Наименование"}, 10, font_style::kBold, frtaCenter | frtaMiddle),
           kLightGrey);
    Framed(AddMemo(page, 440, y, 100, 24, {"Кол-во"}, 10, font_style::kBold, frtaCenter | frtaMiddle), kLightGrey);
    Framed(AddMemo(page, 540, y, 180, 24, {"Сумма, руб."}, 10, font_style::kBold, frtaCenter | frtaMiddle),
           kLightGrey);
    for (const auto& item : items) {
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
    AddPageFooter(page, 1000, 680, number, count);
    AddPrepared(report, page);
}

void LandscapePage(TfrReport& report, int number, int count)
{
    TfrPage page(report.Globals(), 9, 2100, 2970, -1, 1);
    AddMemo(page, 40, 30, 1000, 30, {"Сводная таблица (альбомная страница)"}, 14, font_style::kBold, frtaCenter);
    const char* months[] = {"Январь", "Февраль", "Март", "Апрель", "Май", "Июнь"};
    for (int i = 0; i < 6; ++i) {
        Framed(AddMemo(page, 40 + i * 165, 80, 165, 24, {months[i]}, 10, font_style::kBold, frtaCenter), kLightGrey);
        Framed(AddMemo(page, 40 + i * 165, 104, 165, 24, {std::to_string(100 + i * 17).c_str()}, 10, 0, frtaRight));
    }
    auto& rotated = AddMemo(page, 40, 160, 30, 200, {"Повёрнутый текст"}, 10, 0, frtaVertical);
    Framed(rotated);
    AddPageFooter(page, 700, 1000, number, count);
    AddPrepared(report, page);
}

void BarcodePage(TfrReport& report)
{
    TfrPage page(report.Globals(), 9, 2100, 2970, -1, 0);
    AddMemo(page, 40, 30, 680, 30, {"Штрихкоды"}, 14, font_style::kBold, frtaCenter);
    AddBarcode(page, 60, 90, 250, 90, bcCodeEAN13, "4601234567893");
    AddBarcode(page, 400, 90, 300, 90, bcCode128B, "Talwick-2026");
    AddBarcode(page, 60, 230, 250, 90, bcCode39, "FRP 42");
    AddPrepared(report, page);
}

// The orders of the sales sample: five cities, the same rows on every run.
struct Order {
    int Id;
    std::string City;
    std::string Customer;
    std::string Product;
    int Quantity;
    int Amount;
};

std::vector<Order> SampleOrders()
{
    const char* cities[] = {"Москва", "Санкт-Петербург", "Казань", "Новосибирск", "Екатеринбург"};
    const char* customers[] = {"ООО «Северный ветер»", "АО «Читатель»",   "ИП Иванов А. С.", "ООО «Печатный двор»",
                               "ЗАО «Лист»",           "ООО «Колос»",     "АО «Меридиан»"};
    const struct {
        const char* Name;
        int Price;
    } products[] = {{"Бумага офисная А4", 345},   {"Картридж для принтера", 3990}, {"Папка-регистратор", 85},
                    {"Ручка шариковая синяя", 19}, {"Тетрадь общая", 64},           {"Степлер настольный", 420},
                    {"Калькулятор", 890},          {"Маркер текстовый", 55}};
    std::uint32_t state = 20261219;
    const auto next = [&state](std::uint32_t count) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % count);
    };
    std::vector<Order> orders;
    for (int i = 0; i < 72; ++i) {
        Order order;
        order.Id = 1001 + i;
        order.City = cities[next(std::size(cities))];
        order.Customer = customers[next(std::size(customers))];
        const auto& product = products[next(std::size(products))];
        order.Product = product.Name;
        order.Quantity = 1 + next(24);
        order.Amount = order.Quantity * product.Price;
        orders.push_back(order);
    }
    return orders;
}

// The table orders(id, city, customer, product, quantity, amount) in a new SQLite file; texts in UTF-8.
void WriteSalesDatabase(const std::string& fileName)
{
    std::remove(fileName.c_str());
    sqlite3* database = nullptr;
    const auto fail = [&database, &fileName](const char* what) {
        const std::string message = fileName + ": " + what + ": " + sqlite3_errmsg(database);
        sqlite3_close(database);
        throw std::runtime_error(message);
    };
    if (sqlite3_open_v2(fileName.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        fail("cannot create the database");
    if (sqlite3_exec(database,
                     "CREATE TABLE orders(id INTEGER PRIMARY KEY, city TEXT NOT NULL, customer TEXT NOT NULL, "
                     "product TEXT NOT NULL, quantity INTEGER NOT NULL, amount INTEGER NOT NULL); BEGIN;",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        fail("cannot create the table");
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(database, "INSERT INTO orders VALUES (?, ?, ?, ?, ?, ?)", -1, &insert, nullptr) != SQLITE_OK)
        fail("cannot prepare the rows");
    for (const Order& order : SampleOrders()) {
        sqlite3_bind_int(insert, 1, order.Id);
        sqlite3_bind_text(insert, 2, order.City.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, order.Customer.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, order.Product.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 5, order.Quantity);
        sqlite3_bind_int(insert, 6, order.Amount);
        if (sqlite3_step(insert) != SQLITE_DONE) {
            sqlite3_finalize(insert);
            fail("cannot add a row");
        }
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (sqlite3_exec(database, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail("cannot write the rows");
    sqlite3_close(database);
}

TfrBandView& AddBand(TfrPage& page, TfrBandKind kind, const char* name, std::int32_t top, std::int32_t height,
                     std::uint16_t flags = 0, const char* source = "")
{
    auto band = std::make_unique<TfrBandView>(&page.Globals());
    band->Name = name;
    band->FrameTyp = kind;
    band->SetBounds(0, top, 757, height);
    band->Flags = flags;
    band->FormatText = source;
    TfrBandView& result = *band;
    page.Objects.push_back(std::move(band));
    return result;
}

// The sales list: the orders of dataset Sales under a header for each city, with each city's totals,
// the grand totals, the column titles at the top of every page and "page n of m" at its foot.
void SalesTemplate(TfrReport& report)
{
    report.Title = Text("Продажи по городам");
    // Two passes, so that the footers know how many pages there are.
    report.DoublePassReport = true;
    TfrPage& page = report.DesignPages->Add(std::make_unique<TfrPage>(report.Globals(), 9, 2100, 2970, -1, 0));
    page.Margins = {36, 36, 36, 36};
    constexpr std::int32_t left = 36;

    AddBand(page, bkReportTitle, "ReportTitle1", 40, 60);
    AddMemo(page, left, 40, 685, 30, {"Продажи по городам"}, 14, font_style::kBold, frtaCenter);
    AddMemo(page, left, 70, 685, 20, {"Заказы декабря 2026 года, суммы в рублях"}, 9, font_style::kItalic, frtaCenter);

    // Columns: x and width of number, customer, product, quantity, amount and barcode.
    const std::int32_t columns[][2] = {{left, 70}, {106, 190}, {296, 170}, {466, 55}, {521, 80}, {601, 120}};
    AddBand(page, bkPageHeader, "PageHeader1", 120, 24, band_flag::kOnFirstPage);
    const char* titles[] = {"№ заказа", "Покупатель", "Товар", "Кол-во", "Сумма", "Штрихкод"};
    for (std::size_t i = 0; i < std::size(titles); ++i)
        Framed(AddMemo(page, columns[i][0], 120, columns[i][1], 24, {titles[i]}, 9, font_style::kBold,
                       frtaCenter | frtaMiddle),
               kLightGrey);

    AddBand(page, bkGroupHeader, "GroupHeader1", 170, 26, 0, "[city]");
    AddMemo(page, left, 172, 685, 22, {"Город: [city]"}, 10, font_style::kBold, frtaLeft | frtaMiddle);

    AddBand(page, bkMasterData, "MasterData1", 220, 30, 0, "Sales");
    const char* fields[] = {"[id]", "[customer]", "[product]", "[quantity]", "[amount]"};
    const std::int32_t alignments[] = {frtaCenter, frtaLeft, frtaLeft, frtaRight, frtaRight};
    for (std::size_t i = 0; i < std::size(fields); ++i)
        Framed(AddMemo(page, columns[i][0], 220, columns[i][1], 30, {fields[i]}, 9, 0, alignments[i] | frtaMiddle));
    Framed(AddMemo(page, columns[5][0], 220, columns[5][1], 30, {""}));
    AddBarcode(page, columns[5][0] + 10, 222, columns[5][1] - 20, 26, bcCode128B, "[id]");

    AddBand(page, bkGroupFooter, "GroupFooter1", 270, 30);
    AddMemo(page, left, 272, 685, 22, {"Итого по городу [city]: заказов [COUNT(MasterData1)], на сумму [SUM([amount])]"},
            9, font_style::kBold, frtaRight | frtaMiddle);

    AddBand(page, bkReportSummary, "ReportSummary1", 320, 40);
    AddLine(page, left, 326, 685, 0);
    AddMemo(page, left, 332, 685, 24, {"Всего: заказов [COUNT(MasterData1)], на сумму [SUM([amount])]"}, 11,
            font_style::kBold, frtaRight | frtaMiddle);

    AddBand(page, bkPageFooter, "PageFooter1", 1000, 30, band_flag::kOnFirstPage | band_flag::kOnLastPage);
    AddMemo(page, left, 1005, 685, 20, {"Страница [PAGE#] из [TOTALPAGES]"}, 8, 0, frtaRight);

    int number = 0;
    for (const auto& view : page.Objects)
        if (view->Name.empty())
            view->Name = view->NamePrefix + std::to_string(++number);
}

void WriteTemplate(TfrReport& report, const std::string& fileName)
{
    MemoryStream bytes;
    report.SaveToStream(bytes);
    QFile file(QString::fromStdString(fileName));
    const auto size = static_cast<qint64>(bytes.Data().size());
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(bytes.Data().data()), size) != size || !file.flush())
        throw std::runtime_error("cannot write " + fileName + ": " + file.errorString().toStdString());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_samples OUTDIR\n";
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareProcessEnvironment();
    QApplication application(argc, argv);
    try {
        StartedEngine engine;
        QDir().mkpath(argv[1]);
        const std::string dir = argv[1];
        TfrReport invoice(engine);
        // Two portrait pages and the landscape one, each footer counting all three.
        constexpr int invoicePages = 3;
        InvoicePage(invoice, 1, invoicePages);
        InvoicePage(invoice, 2, invoicePages);
        LandscapePage(invoice, 3, invoicePages);
        invoice.WritePreparedFile(dir + "/invoice.frp");
        TfrReport barcodes(engine);
        BarcodePage(barcodes);
        barcodes.WritePreparedFile(dir + "/barcodes.frp");
        WriteSalesDatabase(dir + "/sales.db");
        TfrReport sales(engine);
        SalesTemplate(sales);
        WriteTemplate(sales, dir + "/sales.frf");
    } catch (const std::exception& error) {
        std::cerr << "make_samples: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
