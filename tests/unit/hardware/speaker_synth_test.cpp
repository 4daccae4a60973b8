/*
 * Checks how speaker transitions, each a time and a timer divisor with 0 for off, become 16-bit
 * samples at 48 kHz: as a whole timeline rendered at once, as a live stream filled on demand, and
 * as a WAV file. Small helpers build the timelines and render them in one go, and that rendering
 * is the reference the live stream and the file are compared with sample for sample. Other checks
 * find the tones in the samples and measure pitch, length and place there. The live stream runs 20
 * ms behind the clock, so that transitions arrive before their samples are made.
 */
#include "pc/hardware/sound/speaker_synth.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "pc/formats/wav_file.h"
#include "pc/hardware/sound/live_speaker.h"
#include "tests/support/tone_analysis.h"
#include "tests/support/test_folder.h"

namespace {

using pc::SpeakerSynth;
using pc::SpeakerTransition;

constexpr uint64_t kMs = 1'000'000;
constexpr int kRate = SpeakerSynth::kRate;
constexpr int kThreshold = static_cast<int>(SpeakerSynth::kAmplitude / 2);

// The cast drops the fraction, as a timer takes whole divisors: 6000 Hz gives 198, which really
// sounds at about 6026 Hz. Pitches below 19 Hz need a divisor beyond 16 bits and must not be
// passed, nor may 0.
uint16_t divisor_for(unsigned hz) { return static_cast<uint16_t>(pc::kTimerHz / hz); }

// Sample 0 stands for time 0, so a transition at 100 ms lands at sample 4800.
std::vector<int16_t> render(const std::vector<SpeakerTransition>& timeline, std::size_t n)
{
    SpeakerSynth synth;
    for (const auto& t : timeline) synth.add(t);
    std::vector<int16_t> out(n);
    synth.render(out.data(), n);
    return out;
}

// The first chirp of a fried effect: 12 blips of 1 ms at 6000 + 83 k Hz, 10 ms apart.
std::vector<SpeakerTransition> chirp(uint64_t start_ns, unsigned hz, unsigned step, int count)
{
    std::vector<SpeakerTransition> t;
    // The first blip comes 10 ms after start_ns. With 1 ms of tone and 10 ms of silence, blips
    // begin 11 ms apart: for a start at 5 ms, at 15, 26, 37 ms and so on.
    uint64_t now = start_ns + 10 * kMs;
    for (int k = 0; k < count; ++k, hz += step) {
        t.push_back({now, divisor_for(hz)});
        now += kMs;
        t.push_back({now, 0});
        now += 10 * kMs;
    }
    return t;
}

TEST(SpeakerSynth, EachBlipHasItsOwnPitchLengthAndPlace)
{
    const auto timeline = chirp(5 * kMs, 6000, 83, 12);
    const auto samples = render(timeline, kRate / 5);
    const auto found = tones::find(samples, kRate, kThreshold);
    ASSERT_EQ(found.size(), 12u);
    for (int k = 0; k < 12; ++k) {
        // The pitch wanted is that of the rounded divisor, not the nominal one: 6026 against 6000
        // Hz is 0.4 % off, more than the 0.15 % allowed.
        const double want_hz = pc::divisor_hz(divisor_for(6000 + 83 * k));
        // Each blip adds an on and an off transition, so the even entries are the starts.
        const double want_start = SpeakerSynth::time_in_samples(timeline[2 * k].time_ns);
        EXPECT_NEAR(found[k].hz, want_hz, want_hz * 0.0015) << "blip " << k;
        EXPECT_NEAR(found[k].start, want_start, 1.5) << "blip " << k;
        EXPECT_NEAR(found[k].length(), 48, 3) << "1 ms, blip " << k;
    }
}

TEST(SpeakerSynth, SilenceIsExactlyZeroAroundATone)
{
    const auto samples = render({{100 * kMs, divisor_for(8830)}, {101 * kMs, 0}}, kRate / 5);
    // 100 and 101 ms at 48 samples per ms. Smoothing an edge spreads it to both sides, so exact
    // zero is only asked for beyond the filter's reach.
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
    // The 5th harmonic's probe is 51.8 kHz, which in samples taken at 48 kHz is the same as 3.8
    // kHz. The 9th, 79.5 kHz, would fold to 16.5 kHz. Each must stay 60 dB below the tone.
    for (const double alias : {2 * kRate - 5 * f, 7 * f - kRate, 2 * kRate - 9 * f})
        EXPECT_LT(tones::magnitude(samples, 0, kRate, kRate, alias), tone * 1e-3) << alias << " Hz";
}

TEST(SpeakerSynth, NewPitchWithoutABreak)
{
    // sound() while the speaker sounds: the pitch changes, the sound does not stop.
    const auto samples = render({{10 * kMs, divisor_for(1000)}, {40 * kMs, divisor_for(2000)}, {70 * kMs, 0}}, kRate / 10);
    const auto found = tones::find(samples, kRate, kThreshold, 40);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0].length(), 60 * 48, 30);
    // The pitch changes at sample 1920 and the sound spans 480 to 3360; both slices keep clear of
    // these edges so that each holds a single pitch.
    const std::vector<int16_t> first(samples.begin() + 500, samples.begin() + 1900);
    const std::vector<int16_t> second(samples.begin() + 2000, samples.begin() + 3300);
    EXPECT_NEAR(tones::find(first, kRate, 0, 40).at(0).hz, pc::divisor_hz(divisor_for(1000)), 2);
    EXPECT_NEAR(tones::find(second, kRate, 0, 40).at(0).hz, pc::divisor_hz(divisor_for(2000)), 4);
}

TEST(LiveSpeaker, DeviceBuffersOfAnySizeGiveTheSameSamples)
{
    // The device asks at uneven moments for uneven amounts; the program's transitions arrive
    // as they happen. The stream must equal the whole timeline rendered at once.
    const auto timeline = chirp(200 * kMs, 7000, 166, 6);
    const uint64_t lag = 20 * kMs;
    pc::LiveSpeaker live(lag);
    std::vector<int16_t> stream;
    uint64_t first_ns = 0;
    std::size_t next = 0;
    uint64_t now = 50 * kMs;
    const std::size_t sizes[] = {512, 480, 512, 256, 700};
    for (int call = 0; now < 400 * kMs; ++call) {
        while (next < timeline.size() && timeline[next].time_ns <= now) live.add(timeline[next++]);
        const std::size_t n = sizes[call % 5];
        if (call == 0) first_ns = now - lag;
        std::vector<int16_t> out(n);
        // The lateness cycles through 0, 1 and 2 ms. The stream must go on from its own position
        // and not take such jitter for a jump.
        live.fill(out.data(), n, now + (call % 3) * kMs);  // callbacks come a little late
        stream.insert(stream.end(), out.begin(), out.end());
        now += n * 1'000'000'000ull / kRate;
    }
    EXPECT_EQ(live.late_transitions(), 0u);
    EXPECT_EQ(live.jumps(), 0u);

    const auto whole = render(timeline, kRate / 2);
    // The stream begins at 50 - 20 = 30 ms, which is sample 1440 of the whole rendering.
    const auto offset = static_cast<std::size_t>(first_ns / 1000 * 48 / 1000);
    // Must be fatal: std::equal below would otherwise read past the end of whole.
    ASSERT_LT(offset + stream.size(), whole.size());
    EXPECT_TRUE(std::equal(stream.begin(), stream.end(), whole.begin() + static_cast<long>(offset)));
    EXPECT_EQ(tones::find(stream, kRate, kThreshold).size(), 6u);
}

TEST(LiveSpeaker, ADeviceWhoseClockDriftsLosesNoTone)
{
    // Devices that play 6 % fast or slow against the machine's clock (SDL's file and dummy
    // drivers do): the stream keeps near its lag by waiting or skipping in silence only.
    for (const double rate : {1.06, 0.94}) {
        std::vector<SpeakerTransition> timeline;
        // Each effect's last blip ends 278 ms before the next effect's first, which leaves silence
        // in which to make up the drift.
        for (int effect = 0; effect < 8; ++effect) {
            const auto c = chirp((100 + effect * 400) * kMs, 6000, 83, 12);
            timeline.insert(timeline.end(), c.begin(), c.end());
        }
        const uint64_t lag = 20 * kMs;
        pc::LiveSpeaker live(lag);
        std::vector<int16_t> stream;
        std::size_t next = 0;
        double device_ns = 0;  // the device's own idea of time
        while (device_ns < 3500.0 * kMs) {
            // At rate 1.06 the device plays a second of samples in about 943 ms of machine time,
            // so the stream would run ahead unless it waits; at 0.94 it would fall behind.
            const auto now = static_cast<uint64_t>(device_ns / rate) + 50 * kMs;
            while (next < timeline.size() && timeline[next].time_ns <= now) live.add(timeline[next++]);
            std::vector<int16_t> out(512);
            live.fill(out.data(), out.size(), now);
            stream.insert(stream.end(), out.begin(), out.end());
            device_ns += 512 * 1e9 / kRate;
            // Signed distance from the ideal place, one lag behind the clock; positive means the
            // stream is late.
            const double behind = static_cast<double>(now) - lag - static_cast<double>(live.position_ns());
            ASSERT_LT(std::abs(behind), 30.0 * kMs) << "rate " << rate;
        }
        EXPECT_EQ(live.late_transitions(), 0u);
        const auto found = tones::find(stream, kRate, kThreshold);
        ASSERT_EQ(found.size(), 96u) << "rate " << rate;
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_NEAR(found[i].length(), 48, 3) << "rate " << rate << " tone " << i;
            // The pitches start over with each effect of 12 blips, hence the remainder.
            const double want = pc::divisor_hz(divisor_for(6000 + 83 * (i % 12)));
            EXPECT_NEAR(found[i].hz, want, want * 0.0015) << "rate " << rate << " tone " << i;
        }
    }
}

TEST(LiveSpeaker, CatchesUpAfterTheDeviceStalls)
{
    pc::LiveSpeaker live(20 * kMs);
    std::vector<int16_t> out(512);
    live.fill(out.data(), out.size(), 100 * kMs);
    live.fill(out.data(), out.size(), 2000 * kMs);  // nothing asked for almost two seconds
    EXPECT_EQ(live.jumps(), 1u);
    // The second fill starts afresh at 2000 - 20 = 1980 ms and its 512 samples last 10.67 ms, so
    // the position ends near 1990.67 ms, give or take 0.1 ms.
    EXPECT_NEAR(static_cast<double>(live.position_ns()), (2000.0 - 20) * kMs + 512 * 1e9 / kRate, 1e5);
}

std::vector<uint8_t> read_bytes(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes as they are on platforms that translate line ends.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Reads a little-endian number of up to 4 bytes, highest byte first: D0 07 gives 0x07D0, 2000.
// Nothing checks the range, so callers must know that b is long enough.
uint32_t le(const std::vector<uint8_t>& b, std::size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
}

TEST(SpeakerRecording, WritesAPcmWavOfTheWholeTimeline)
{
    const auto dir = test_folder::fresh("wav");
    const auto path = dir / "chirp.wav";
    const auto timeline = chirp(0, 6000, 83, 12);
    const uint64_t end_ns = 300 * kMs;
    {
        // The inner block ends the recording's life before the file is read back and its folder
        // removed.
        pc::SpeakerRecording rec;
        std::string error;
        ASSERT_TRUE(rec.open(path.string(), error)) << error;
        for (const auto& t : timeline) rec.add(t);
        ASSERT_TRUE(rec.finish(end_ns, error)) << error;
    }
    const auto b = read_bytes(path);
    // The bytes are in memory by now, and a fatal check below would return before a later
    // clean-up.
    std::filesystem::remove_all(dir);
    ASSERT_GE(b.size(), 44u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le(b, 4, 4), b.size() - 8);
    EXPECT_EQ(le(b, 16, 4), 16u);
    EXPECT_EQ(le(b, 20, 2), 1u) << "PCM";
    EXPECT_EQ(le(b, 22, 2), 1u) << "mono";
    EXPECT_EQ(le(b, 24, 4), 48000u);
    // Bytes per second: 48000 samples of 2 bytes.
    EXPECT_EQ(le(b, 28, 4), 96000u);
    EXPECT_EQ(le(b, 32, 2), 2u);
    EXPECT_EQ(le(b, 34, 2), 16u);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    const uint32_t data = le(b, 40, 4);
    ASSERT_EQ(data, b.size() - 44);

    std::vector<int16_t> samples(data / 2);
    // The cast brings back the sign: FF FF is read as 65535 and becomes -1.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(le(b, 44 + 2 * i, 2));
    EXPECT_GE(samples.size(), 300u * 48);
    // The file may run past 300 ms, 14400 samples, by up to the filter's full width, so the
    // reference is rendered to the file's own length.
    EXPECT_LE(samples.size(), 300u * 48 + 2 * SpeakerSynth::kHalfWidth);
    // Written bit by bit as transitions came, it is the same as the timeline rendered at once.
    const auto whole = render(timeline, samples.size());
    EXPECT_EQ(samples, whole);
    EXPECT_EQ(tones::find(samples, kRate, kThreshold).size(), 12u);
}

TEST(SpeakerRecording, SaysWhyAFileCannotBeWritten)
{
    pc::SpeakerRecording rec;
    std::string error;
    EXPECT_FALSE(rec.open("/nonexistent-folder/x.wav", error));
    // The message must name the path, so that the user can tell which file failed.
    EXPECT_NE(error.find("/nonexistent-folder/x.wav"), std::string::npos) << error;
}

}  // namespace
