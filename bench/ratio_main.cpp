// The benchmark programs' main: Google Benchmark's table, then each named figure's ratio
// to its baseline (medians when repeated).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ratios.h"

namespace {

// Keeps the usual console table and gathers each benchmark's times on the side, for the ratios at
// the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // Repeated runs also bring aggregate rows such as the mean; only real iterations are kept.
        // Times arrive in the run's own unit: 2.5 us becomes 2.5 * 1e9 / 1e6 = 2500 ns.
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                ns_[r.benchmark_name()].push_back(r.GetAdjustedRealTime() * 1e9 /
                                                  benchmark::GetTimeUnitMultiplier(r.time_unit));
    }

    // Runs after the last report, when ns_ holds every time. The target is printed as text and
    // never compared with the ratio.
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (bench_ratios::pairs().empty()) return;
        std::printf("\n%-34s %12s %-26s %12s %8s  %s\n", "figure", "ns", "baseline", "ns", "ratio", "target");
        for (const auto& p : bench_ratios::pairs()) {
            const double f = median(p.figure), b = median(p.baseline);
            if (f < 0 || b <= 0) continue;  // filtered out of this run
            std::printf("%-34s %12.1f %-26s %12.1f %7.2fx  %s\n", p.figure.c_str(), f, p.baseline.c_str(), b, f / b,
                        p.target.c_str());
        }
    }

private:
    // Returns -1 for a name with no times, which no real time can be. Sorts a copy; of an even
    // number it takes the upper middle, the third of four.
    double median(const std::string& name)
    {
        auto it = ns_.find(name);
        if (it == ns_.end() || it->second.empty()) return -1;
        auto v = it->second;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }

    std::map<std::string, std::vector<double>> ns_;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the library's own flags, so whatever remains is a mistake.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
