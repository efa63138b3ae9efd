#pragma once
// The console report as usual, keeping each benchmark's times and counters by name, so that a benchmark
// can print its ratios against the baseline measured in the same run once all have run. Run with
// --benchmark_repetitions=N (and --benchmark_enable_random_interleaving=true on a busy machine): the
// ratios then take the medians of the repetitions.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            Result& result = results_[run.benchmark_name()];
            const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
            result.cpu = run.GetAdjustedCPUTime() / unit;
            result.real = run.GetAdjustedRealTime() / unit;
            for (const auto& [name, counter] : run.counters)
                result.counters[name] = counter.value;
        }
    }

    // Seconds per iteration, of the benchmark thread's CPU and of the clock; 0 when it did not run.
    double Cpu(const std::string& name) const { return Find(name) ? Find(name)->cpu : 0; }
    double Real(const std::string& name) const { return Find(name) ? Find(name)->real : 0; }
    double Counter(const std::string& name, const std::string& counter) const
    {
        const Result* result = Find(name);
        if (!result)
            return 0;
        const auto found = result->counters.find(counter);
        return found != result->counters.end() ? found->second : 0;
    }

    // Prints "what: a / b = ratio (target ...)" when both ran, from their CPU times.
    void PrintRatio(const char* what, const std::string& measured, const std::string& baseline,
                    const char* target) const
    {
        if (Cpu(measured) > 0 && Cpu(baseline) > 0)
            std::printf("%s: %.2f (%s)\n", what, Cpu(measured) / Cpu(baseline), target);
    }

private:
    struct Result {
        double cpu = 0;
        double real = 0;
        std::map<std::string, double> counters;
    };
    // The median of the repetitions when there were some, else the one run.
    const Result* Find(const std::string& name) const
    {
        for (const std::string& key : {name + "_median", name}) {
            const auto found = results_.find(key);
            if (found != results_.end())
                return &found->second;
        }
        return nullptr;
    }

    std::map<std::string, Result> results_;
};
