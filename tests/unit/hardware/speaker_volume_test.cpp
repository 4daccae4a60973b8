// The speaker's volume: a linear scale of the wave's height around the default level, with
// room to the loudest, and the timing untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "pc/formats/wav_file.h"
#include "pc/hardware/sound/live_speaker.h"
#include "pc/hardware/sound/speaker_synth.h"
#include "tests/support/tone_analysis.h"
#include "tests/support/test_folder.h"

namespace {

using pc::SpeakerSynth;
using pc::SpeakerTransition;

// Transition times are in nanoseconds, so this is one millisecond of the timeline.
constexpr uint64_t kMs = 1'000'000;
constexpr int kRate = SpeakerSynth::kRate;

// Short blips and long tones, rising and falling, some changing pitch without a break, from
// the highest pitch the timer gives down to the BIOS beep's.
std::vector<SpeakerTransition> busy_timeline()
{
    std::vector<SpeakerTransition> t;
    uint64_t now = 5 * kMs;
    // Each step lengthens the divisor by about 7 percent plus one, cut to a whole number: 18, 20,
    // 22, 24 and so on.
    for (uint16_t divisor = 18; divisor <= 1400; divisor = static_cast<uint16_t>(divisor * 1.07 + 1)) {
        t.push_back({now, divisor});
        // Multiples of three sound for 20 ms and the rest for 1 ms, so 18 gives a long tone and 20
        // a blip.
        now += (divisor % 3 == 0 ? 20 : 1) * kMs;
        // Here the pitch jumps with no zero between: divisor 20 goes straight to 11 for another 3
        // ms.
        if (divisor % 5 == 0) {
            t.push_back({now, static_cast<uint16_t>(divisor / 2 + 1)});
            now += 3 * kMs;
        }
        // A divisor of 0 ends the tone. The timeline therefore closes on a switch-off, and
        // back().time_ns is the moment the last tone stops.
        t.push_back({now, 0});
        now += 2 * kMs;
    }
    return t;
}

// Every call builds its own synth and hands it the whole timeline before rendering, so no state
// passes from one volume to the next.
std::vector<int16_t> render(const std::vector<SpeakerTransition>& timeline, unsigned volume, std::size_t n)
{
    SpeakerSynth synth(volume);
    for (const auto& t : timeline) synth.add(t);
    std::vector<int16_t> out(n);
    synth.render(out.data(), n);
    return out;
}

TEST(SpeakerVolume, ScalesTheDefaultLevelLinearlyWithoutClipping)
{
    const auto timeline = busy_timeline();
    // Long enough to reach the final switch-off, with 100 samples after it.
    const std::size_t n = static_cast<std::size_t>(SpeakerSynth::time_in_samples(timeline.back().time_ns)) + 100;
    const auto standard = render(timeline, SpeakerSynth::kDefaultVolume, n);
    const auto unnamed = [&] {
        SpeakerSynth synth;
        for (const auto& t : timeline) synth.add(t);
        std::vector<int16_t> out(n);
        synth.render(out.data(), n);
        return out;
    }();
    EXPECT_EQ(unnamed, standard) << "the default volume is the level without one";
    const int16_t standard_peak = *std::max_element(standard.begin(), standard.end());
    EXPECT_GT(standard_peak, SpeakerSynth::kAmplitude);  // the high tones' fundamentals

    for (const unsigned volume : {1u, 25u, 73u, 100u}) {
        const auto scaled = render(timeline, volume, n);
        int worst = 0;
        int peak = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // Volume 50 is the unit of the scale: 25 expects half of each standard sample, 73
            // expects 1.46 times and 100 twice.
            const double want = standard[i] * (volume / 50.0);
            // The standard samples are already whole numbers, so their rounding is scaled too.
            // Rounding the gap up keeps the limit strict: 1.2 counts as 2 and passes, 2.1 counts
            // as 3 and fails.
            worst = std::max(worst, static_cast<int>(std::ceil(std::abs(scaled[i] - want))));
            peak = std::max(peak, std::abs(static_cast<int>(scaled[i])));
        }
        EXPECT_LE(worst, 2) << "volume " << volume;
        EXPECT_LT(peak, 32767) << "volume " << volume << " reaches full scale";
    }
    // Out of range is the loudest, not louder.
    EXPECT_EQ(render(timeline, 1000, n), render(timeline, 100, n));
}

TEST(SpeakerVolume, NoneIsSilenceOfTheSameLength)
{
    const auto timeline = busy_timeline();
    const auto silent = render(timeline, 0, kRate);
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](int16_t s) { return s == 0; }));

    const auto dir = test_folder::fresh("volume");
    auto record = [&](unsigned volume) {
        const auto path = dir / (std::to_string(volume) + ".wav");
        {
            // The inner scope destroys the recording before the file is opened for reading.
            pc::SpeakerRecording rec(pc::WavFile::kMaxSamples, volume);
            std::string error;
            EXPECT_TRUE(rec.open(path.string(), error)) << error;
            for (const auto& t : timeline) rec.add(t);
            EXPECT_TRUE(rec.finish(timeline.back().time_ns + 10 * kMs, error)) << error;
        }
        std::ifstream in(path, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), {}};
        return bytes;
    };
    const std::string heard = record(50), quiet = record(0), loud = record(100);
    // The bytes are in memory by now. The folder goes before the ASSERT lines, since a failed one
    // leaves the test at once.
    std::filesystem::remove_all(dir);
    // The WAV header takes 44 bytes. Without samples after it, the size arithmetic in tones_of
    // would have nothing to work on.
    ASSERT_GT(heard.size(), 44u);
    EXPECT_EQ(quiet.size(), heard.size());
    EXPECT_EQ(loud.size(), heard.size());
    EXPECT_EQ(quiet.substr(0, 44), heard.substr(0, 44)) << "the same header";
    EXPECT_EQ(quiet.find_first_not_of('\0', 44), std::string::npos) << "silence";

    // The louder recording has its tones where the default one has them.
    auto tones_of = [](const std::string& wav, double volume) {
        std::vector<int16_t> s((wav.size() - 44) / 2);
        std::memcpy(s.data(), wav.data() + 44, s.size() * 2);
        // The threshold grows with the volume, half of kAmplitude at 50 and all of it at 100, so
        // both waves cross it at the same points.
        return tones::find(s, kRate, static_cast<int>(SpeakerSynth::kAmplitude / 2 * volume / 50));
    };
    const auto want = tones_of(heard, 50), got = tones_of(loud, 100);
    ASSERT_GT(want.size(), 10u);
    // The loop below indexes both lists by the same number, so unequal lengths must stop the test
    // here.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].start, want[i].start, 1) << "tone " << i;
        // The allowance is a thousandth of the pitch plus half a hertz: 1.5 Hz for a 1000 Hz tone.
        EXPECT_NEAR(got[i].hz, want[i].hz, want[i].hz * 0.001 + 0.5) << "tone " << i;
    }
}

}  // namespace
