// From a sound() call to its tone in what the sound server plays, through the desktop's
// sound output (the one the window opens), on the server that PULSE_SERVER names, which must
// have the null sink "measure" that tools/harness/pulse_server.h makes:
//   zapnik_sound_latency [TONES [ON_MS [GAP_MS]]]
// sounds TONES tones (10 unless told) of ON_MS (50) each, GAP_MS (400) apart, each at a pitch
// of its own, records the server's monitor with parec and matches what it heard to the
// calls by pitch. Prints one line per tone, then the summary line
//   heard H of T tones; delay median M ms, most X ms; length off by at most L samples
// A measuring program; the sound server tests run it and judge its figures.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "pc/backends/sdl/audio_device.h"
#include "pc/machine/machine.h"
#include "tests/support/tone_analysis.h"
#include "tools/harness/pulse_server.h"

int main(int argc, char** argv)
{
    using Steady = std::chrono::steady_clock;
    const int count = argc > 1 ? std::atoi(argv[1]) : 10;
    const int on_ms = argc > 2 ? std::atoi(argv[2]) : 50;
    const int gap_ms = argc > 3 ? std::atoi(argv[3]) : 400;
    const char* server = std::getenv("PULSE_SERVER");
    if (server == nullptr || count < 1 || on_ms < 2 || gap_ms < 100) {
        std::fprintf(stderr, "usage: PULSE_SERVER=... %s [TONES [ON_MS [GAP_MS>=100]]]\n", argv[0]);
        return 2;
    }
    pulse_server::MonitorRecording heard;
    std::string error;
    if (!heard.start(server, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    pc::Machine m;
    auto output = pc::open_audio_device(m, error);
    if (!output) {
        std::fprintf(stderr, "no sound output: %s\n", error.c_str());
        return 1;
    }
    // Each tone its own pitch, a whole number of timer ticks, so that it is told by its pitch.
    std::vector<double> hz(static_cast<std::size_t>(count));
    std::vector<Steady::time_point> called(hz.size());
    std::vector<double> meant(hz.size());  // samples from the tone's start to its end's call
    std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms));
    for (std::size_t t = 0; t < hz.size(); ++t) {
        const auto ask = static_cast<uint16_t>(600 + 150 * t);
        hz[t] = pc::divisor_hz(static_cast<uint16_t>(pc::kTimerHz / ask));
        called[t] = Steady::now();
        const uint64_t at = m.clock.now_ns();
        m.speaker.sound(ask, at);
        std::this_thread::sleep_for(std::chrono::milliseconds(on_ms));
        // At the time of the call, as the program's own calls are: a sleep that ends late
        // makes a longer tone, which must be heard as long.
        const uint64_t off = m.clock.now_ns();
        m.speaker.nosound(off);
        meant[t] = static_cast<double>(off - at) * 48000 / 1e9;
        std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms));
    }
    output.reset();
    heard.stop();

    const std::vector<int16_t> samples = heard.samples();
    constexpr int kThreshold = 2048;
    const auto found = tones::find(samples, 48000, kThreshold);
    std::vector<double> delays;
    double worst_length = 0;
    std::vector<bool> matched(hz.size(), false);
    for (const tones::Tone& tone : found) {
        std::size_t best = 0;
        for (std::size_t t = 1; t < hz.size(); ++t)
            if (std::abs(hz[t] - tone.hz) < std::abs(hz[best] - tone.hz)) best = t;
        if (std::abs(hz[best] - tone.hz) > hz[best] * 0.01 || matched[best]) {
            std::printf("a tone of %.1f Hz, %.0f samples, that was not called\n", tone.hz, tone.length());
            continue;
        }
        matched[best] = true;
        const auto came = heard.came(static_cast<std::size_t>(tone.start));
        const double delay = std::chrono::duration<double, std::milli>(came - called[best]).count();
        const double length = tones::at_half_height(samples, tone, kThreshold).length();
        const double off = std::abs(length - meant[best]);
        delays.push_back(delay);
        worst_length = std::max(worst_length, off);
        std::printf("tone %zu, %.1f Hz: came %.1f ms after its call, %.1f samples long (%.1f meant)\n", best, tone.hz,
                    delay, length, meant[best]);
    }
    std::sort(delays.begin(), delays.end());
    const double median = delays.empty() ? 0 : delays[delays.size() / 2];
    const double most = delays.empty() ? 0 : delays.back();
    std::printf("heard %zu of %d tones; delay median %.1f ms, most %.1f ms; length off by at most %.1f samples\n",
                delays.size(), count, median, most, worst_length);
    return 0;
}
