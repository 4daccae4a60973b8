// Figures printed beside their baselines from the same run: each benchmark file names the
// pairs, and the main of every benchmark program prints their ratios after the table.
#pragma once

#include <string>
#include <vector>

namespace bench_ratios {

struct Pair {
    std::string figure, baseline, target;
};

inline std::vector<Pair>& pairs()
{
    static std::vector<Pair> all;
    return all;
}

// Prints figure / baseline after the run; target says what the ratio should stay within.
inline bool against(std::string figure, std::string baseline, std::string target = "")
{
    pairs().push_back(Pair{std::move(figure), std::move(baseline), std::move(target)});
    return true;
}

}  // namespace bench_ratios
