// Evaluating a stored postfix expression with a variable callback, beside muparser evaluating the same
// numeric expression in the same run. Compare the two times: the target is at most five times
// muparser's. The muparser side is built when the target defines TALWICK_BENCH_MUPARSER and links it.
#include "building/script/parser.h"

#include <benchmark/benchmark.h>

#ifdef TALWICK_BENCH_MUPARSER
#include <muParser.h>
#endif

namespace {

// The variable runs through values on both sides of the comparison so neither side can fold it.
double NextValue(double a)
{
    return a >= 9 ? 0 : a + 1;
}

void BM_TalwickEvaluatePostfix(benchmark::State& state)
{
    TfrParser parser;
    double a = 0;
    parser.OnVariable = [&a](const std::string& name, Variant& value) {
        if (name == "a")
            value = Variant(a);
    };
    const TfrPostfix postfix = parser.ToPostfix("[a] * 2 + 1 > 10");
    std::int64_t trueCount = 0;
    for (auto _ : state) {
        a = NextValue(a);
        const Variant value = parser.EvaluatePostfix(postfix);
        trueCount += value.IntegerValue();
        benchmark::DoNotOptimize(trueCount);
    }
    // a runs 1..9, 0: a * 2 + 1 > 10 holds for 5..9.
    if (state.iterations() >= 10 && trueCount < state.iterations() / 10 * 5)
        state.SkipWithError("wrong results");
}
BENCHMARK(BM_TalwickEvaluatePostfix);

#ifdef TALWICK_BENCH_MUPARSER
void BM_MuParserEval(benchmark::State& state)
{
    mu::Parser parser;
    double a = 0;
    parser.DefineVar("a", &a);
    parser.SetExpr("a * 2 + 1 > 10");
    std::int64_t trueCount = 0;
    for (auto _ : state) {
        a = NextValue(a);
        trueCount += parser.Eval() != 0;
        benchmark::DoNotOptimize(trueCount);
    }
}
BENCHMARK(BM_MuParserEval);
#endif

} // namespace

BENCHMARK_MAIN();
