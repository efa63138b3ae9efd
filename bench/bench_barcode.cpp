// Encoding barcode texts the way the barcode object does before every drawing (set the text, encode):
// EAN-13 with its check digit and Code 128 in sets B and C, one text per iteration, against a baseline
// that only copies the text and allocates a module string of the same length. Prints encodings per
// second; the target is at least 100,000 on one core.
#include "barcode/barcode_encoder.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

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

void Ean13(benchmark::State& state)
{
    Encode(state, bcCodeEAN13, true, kEan13Texts);
}

void Code128B(benchmark::State& state)
{
    Encode(state, bcCode128B, false, kCode128Texts);
}

void Code128C(benchmark::State& state)
{
    Encode(state, bcCode128C, false, kCode128DigitTexts);
}

void Baseline(benchmark::State& state)
{
    std::size_t next = 0;
    for (auto _ : state) {
        std::string text = kCode128Texts[next];
        next = (next + 1) % kCode128Texts.size();
        std::string modules(6 * text.size() + 19, '5');
        benchmark::DoNotOptimize(text.data());
        benchmark::DoNotOptimize(modules.data());
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(Baseline);
BENCHMARK(Ean13);
BENCHMARK(Code128B);
BENCHMARK(Code128C);

// Prints as usual and keeps each benchmark's time per iteration in nanoseconds.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            nanoseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> nanoseconds;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double baseline = reporter.nanoseconds["Baseline"];
    for (const char* name : {"Ean13", "Code128B", "Code128C"}) {
        const double ns = reporter.nanoseconds[name];
        if (ns > 0)
            std::printf("%s: %.0f encodings per second, %.1f x the baseline (target at least 100000 per second)\n",
                        name, 1e9 / ns, baseline > 0 ? ns / baseline : 0.0);
    }
    benchmark::Shutdown();
    return 0;
}
