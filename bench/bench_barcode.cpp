// Encoding barcode texts the way the barcode object does before every drawing (set the text, encode to
// modules, nothing painted): EAN-13 with its check digit, Code 128 in set B and Code 128 of digits in
// set C, one text per iteration. The baseline is zint encoding the same texts in the same run (one
// symbol kept and cleared between texts, nothing rendered: EAN-13, Code 128 set B, and Code 128 with its
// own choice of sets, which is set C for these digits). zint is built in when it is installed (Debian's
// libzint-dev); without it only our rates are printed. Rates and ratios come from the CPU time per
// encoding, the same figure as items_per_second; the target is at least zint's rate for every kind.
#include "barcode/barcode_encoder.h"

#include "bench/bench_ratios.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

#ifdef TALWICK_BENCH_ZINT
#include <zint.h>
#endif

namespace {

const std::vector<std::string> kEan13Texts = {
    "400638133393", "590123412345", "460123456789", "978020137962", "501234567890", "871125300120",
};
const std::vector<std::string> kCode128Texts = {
    "Invoice 2024-0157", "ABC-123-xyz", "Order 8841/7", "RU 101000, Moscow", "SKU:000451-B", "Hello, World",
};
const std::vector<std::string> kCode128DigitTexts = {
    "12345678", "0101234567890128", "4600000000017", "20240157", "99887766554433", "314159",
};

void Encode(benchmark::State& state, TfrBarcodeType type, bool checksum, const std::vector<std::string>& texts)
{
    TfrBarcode barcode;
    barcode.SetTyp(type);
    barcode.SetChecksum(checksum);
    std::size_t next = 0;
    for (auto _ : state) {
        barcode.SetText(texts[next]);
        next = (next + 1) % texts.size();
        std::string modules = barcode.EncodeText();
        benchmark::DoNotOptimize(modules.data());
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(Encode, Ean13, bcCodeEAN13, true, kEan13Texts);
BENCHMARK_CAPTURE(Encode, Code128B, bcCode128B, false, kCode128Texts);
BENCHMARK_CAPTURE(Encode, Code128C, bcCode128C, false, kCode128DigitTexts);

#ifdef TALWICK_BENCH_ZINT
void Zint(benchmark::State& state, int symbology, const std::vector<std::string>& texts)
{
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = symbology;
    std::size_t next = 0;
    for (auto _ : state) {
        ZBarcode_Clear(symbol);
        const std::string& text = texts[next];
        next = (next + 1) % texts.size();
        const int error = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(text.data()),
                                          static_cast<int>(text.size()));
        if (error >= ZINT_ERROR) {
            state.SkipWithError(symbol->errtxt);
            break;
        }
        benchmark::DoNotOptimize(symbol->encoded_data);
    }
    ZBarcode_Delete(symbol);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(Zint, Ean13, BARCODE_EANX, kEan13Texts);
BENCHMARK_CAPTURE(Zint, Code128B, BARCODE_CODE128B, kCode128Texts);
BENCHMARK_CAPTURE(Zint, Code128C, BARCODE_CODE128, kCode128DigitTexts);
#endif

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    for (const std::string kind : {"Ean13", "Code128B", "Code128C"}) {
        const double ours = reporter.Cpu("Encode/" + kind);
        const double zint = reporter.Cpu("Zint/" + kind);
        if (ours <= 0)
            continue;
        if (zint > 0)
            std::printf("%s: %.0f encodings per second, zint %.0f: %.2f x zint's rate (target at least 1)\n",
                        kind.c_str(), 1 / ours, 1 / zint, zint / ours);
        else
            std::printf("%s: %.0f encodings per second (zint not built in)\n", kind.c_str(), 1 / ours);
    }
    benchmark::Shutdown();
    return 0;
}
