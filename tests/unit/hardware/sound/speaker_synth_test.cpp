// The speaker's sound from its timeline: each blip at its pitch, length and place, silence
// around the tones, no aliasing, and the volume a linear scale of the wave's height around
// the default level, with room to the loudest.
#include "pc/hardware/sound/speaker_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/support/speaker_timelines.h"
#include "tests/support/tone_analysis.h"

namespace {

using namespace speaker_timelines;

TEST(SpeakerSynth, EachBlipHasItsOwnPitchLengthAndPlace)
{
    const auto timeline = chirp(5 * kMs, 6000, 83, 12);
    const auto samples = render(timeline, kRate / 5);
    const auto found = tones::find(samples, kRate, kThreshold);
    ASSERT_EQ(found.size(), 12u);
    for (int k = 0; k < 12; ++k) {
        const double want_hz = pc::divisor_hz(divisor_for(6000 + 83 * k));
        const double want_start = SpeakerSynth::time_in_samples(timeline[2 * k].time_ns);
        EXPECT_NEAR(found[k].hz, want_hz, want_hz * 0.0015) << "blip " << k;
        EXPECT_NEAR(found[k].start, want_start, 1.5) << "blip " << k;
        EXPECT_NEAR(found[k].length(), 48, 3) << "1 ms, blip " << k;
    }
}

TEST(SpeakerSynth, SilenceIsExactlyZeroAroundATone)
{
    const auto samples = render({{100 * kMs, divisor_for(8830)}, {101 * kMs, 0}}, kRate / 5);
    const int on = 4800, off = 4848, reach = SpeakerSynth::kHalfWidth + 1;
    for (int i = 0; i < on - reach; ++i) ASSERT_EQ(samples[i], 0) << i;
    for (std::size_t i = off + reach; i < samples.size(); ++i) ASSERT_EQ(samples[i], 0) << i;
    int loud = 0;
    for (int i = on; i < off; ++i) loud += std::abs(samples[i]) > kThreshold;
    EXPECT_GT(loud, 30);
}

TEST(SpeakerSynth, HighTonesDoNotAlias)
{
    // 8838 Hz (divisor 135) for a second. A plain square wave would fold its 5th and 7th
    // harmonics (44.2 and 61.9 kHz) down to 3.8 and 13.9 kHz at about a fifth and a seventh
    // of the tone's strength.
    const auto samples = render({{0, 135}, {1000 * kMs, 0}}, kRate);
    const double f = pc::divisor_hz(135);
    const double tone = tones::magnitude(samples, 0, kRate, kRate, f);
    EXPECT_GT(tone, SpeakerSynth::kAmplitude);  // a square's fundamental is 4/pi of its height
    for (const double alias : {2 * kRate - 5 * f, 7 * f - kRate, 2 * kRate - 9 * f})
        EXPECT_LT(tones::magnitude(samples, 0, kRate, kRate, alias), tone * 1e-3) << alias << " Hz";
}

TEST(SpeakerSynth, NewPitchWithoutABreak)
{
    // sound() while the speaker sounds: the pitch changes, the sound does not stop.
    const auto samples =
        render({{10 * kMs, divisor_for(1000)}, {40 * kMs, divisor_for(2000)}, {70 * kMs, 0}}, kRate / 10);
    const auto found = tones::find(samples, kRate, kThreshold, 40);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0].length(), 60 * 48, 30);
    const std::vector<int16_t> first(samples.begin() + 500, samples.begin() + 1900);
    const std::vector<int16_t> second(samples.begin() + 2000, samples.begin() + 3300);
    EXPECT_NEAR(tones::find(first, kRate, 0, 40).at(0).hz, pc::divisor_hz(divisor_for(1000)), 2);
    EXPECT_NEAR(tones::find(second, kRate, 0, 40).at(0).hz, pc::divisor_hz(divisor_for(2000)), 4);
}

TEST(SpeakerVolume, ScalesTheDefaultLevelLinearlyWithoutClipping)
{
    const auto timeline = busy_timeline();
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
            const double want = standard[i] * (volume / 50.0);
            worst = std::max(worst, static_cast<int>(std::ceil(std::abs(scaled[i] - want))));
            peak = std::max(peak, std::abs(static_cast<int>(scaled[i])));
        }
        EXPECT_LE(worst, 2) << "volume " << volume;
        EXPECT_LT(peak, 32767) << "volume " << volume << " reaches full scale";
    }
    // Out of range is the loudest, not louder.
    EXPECT_EQ(render(timeline, 1000, n), render(timeline, 100, n));
}

}  // namespace
