// Finds the tones in a recording of the speaker and measures them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace tones {

struct Tone {
    double start = 0;  // first sample of the tone
    double end = 0;    // one past its last sample
    double hz = 0;     // from its rising zero crossings
    double length() const { return end - start; }
};

// The band-limited signal between samples (windowed-sinc interpolation).
inline double value_at(const std::vector<int16_t>& s, double t)
{
    constexpr int kReach = 16;
    const long base = static_cast<long>(std::floor(t));
    double v = 0;
    for (long k = base - kReach + 1; k <= base + kReach; ++k) {
        if (k < 0 || k >= static_cast<long>(s.size())) continue;
        const double x = t - k;
        const double sinc = x == 0 ? 1 : std::sin(M_PI * x) / (M_PI * x);
        const double window = 0.5 + 0.5 * std::cos(M_PI * x / kReach);
        v += s[k] * sinc * window;
    }
    return v;
}

// Where the signal crosses zero between samples i - 1 and i, which differ in sign.
inline double crossing(const std::vector<int16_t>& s, long i)
{
    double lo = i - 1, hi = i;
    const double at_lo = value_at(s, lo);
    for (int step = 0; step < 30; ++step) {
        const double mid = (lo + hi) / 2;
        if ((value_at(s, mid) < 0) == (at_lo < 0)) lo = mid;
        else hi = mid;
    }
    return (lo + hi) / 2;
}

// A tone is a stretch whose samples reach above threshold, with no quiet gap of more than
// max_gap samples inside it.
inline std::vector<Tone> find(const std::vector<int16_t>& samples, int rate, int threshold, int max_gap = 12)
{
    std::vector<Tone> found;
    long first = -1, last = -1;
    auto close = [&] {
        if (first < 0) return;
        Tone t{static_cast<double>(first), static_cast<double>(last + 1), 0};
        // Zero crossings in both directions, found on the band-limited signal; the first and
        // last 0.2 ms are left out, where the steps into and out of silence ring. On a 1-ms
        // blip this measures the pitch to within about 0.05 %.
        double pitch_sum = 0;
        int pitch_count = 0;
        for (const int sign : {1, -1}) {
            double first_cross = -1, last_cross = -1;
            int crossings = 0;
            for (long i = first + 9; i <= last - 10; ++i) {
                const double a = sign * samples[i - 1], b = sign * samples[i];
                if (a < 0 && b >= 0) {
                    const double at = crossing(samples, i);
                    if (first_cross < 0) first_cross = at;
                    last_cross = at;
                    ++crossings;
                }
            }
            if (crossings >= 2) {
                pitch_sum += rate * (crossings - 1) / (last_cross - first_cross);
                ++pitch_count;
            }
        }
        if (pitch_count > 0) t.hz = pitch_sum / pitch_count;
        found.push_back(t);
        first = last = -1;
    };
    for (long i = 0; i < static_cast<long>(samples.size()); ++i) {
        if (std::abs(static_cast<int>(samples[i])) <= threshold) continue;
        if (first >= 0 && i - last > max_gap) close();
        if (first < 0) first = i;
        last = i;
    }
    close();
    return found;
}

// The tone's start and end where its level passes half its height, to a small part of a
// sample. A step into sound and a step out of it pass half height at their own times, so its
// length is unbiased; find() gives whole samples past a threshold, which adds up to about a
// sample and rounds each end. The tone as found when it is too short or too low to tell.
inline Tone at_half_height(const std::vector<int16_t>& s, const Tone& t, int threshold)
{
    const long first = static_cast<long>(t.start), end = static_cast<long>(t.end);
    if (end - first < 16 || first < 1 || end >= static_cast<long>(s.size())) return t;
    std::vector<int> levels;
    for (long i = first + (end - first) / 4; i < end - (end - first) / 4; ++i)
        levels.push_back(std::abs(static_cast<int>(s[i])));
    std::nth_element(levels.begin(), levels.begin() + static_cast<long>(levels.size() / 2), levels.end());
    const double half = levels[levels.size() / 2] / 2.0;
    if (half <= threshold) return t;
    // Between a point below half height and one above it.
    auto passes = [&](double below, double above) {
        for (int step = 0; step < 30; ++step) {
            const double mid = (below + above) / 2;
            (std::abs(value_at(s, mid)) < half ? below : above) = mid;
        }
        return (below + above) / 2;
    };
    Tone r = t;
    r.start = passes(static_cast<double>(first - 1), static_cast<double>(first + 2));
    r.end = passes(static_cast<double>(end), static_cast<double>(end - 3));
    return r;
}

// The amplitude of frequency hz in samples[from, from + n), Hann-windowed (Goertzel).
inline double magnitude(const std::vector<int16_t>& samples, std::size_t from, std::size_t n, int rate, double hz)
{
    const double w = 2 * M_PI * hz / rate;
    double s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double window = 0.5 - 0.5 * std::cos(2 * M_PI * i / (n - 1));
        const double s = samples[from + i] * window + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt(s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2) / (n / 4.0);
}

}  // namespace tones
