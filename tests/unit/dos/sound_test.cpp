/*
 * Checks sound as a list of speaker transitions, each a time and a timer divisor, where divisor 0
 * means silence. The ToneSweep fixture puts a virtual clock and a fresh speaker into the shared
 * machine and collects the transitions in its timeline. Its tests then make the sound, turn the
 * timeline into tones with times relative to the start, and compare these and the elapsed time
 * with exact values. The WAV test instead sends timed tones through the recording and reads the
 * finished file back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "game/game.h"
#include "pc/capture/recordings.h"
#include "pc/dos/console.h"
#include "pc/hardware/sound/speaker.h"
#include "pc/machine/headless_display.h"
#include "pc/machine/machine.h"

namespace {

constexpr uint64_t kMs = 1'000'000;

TEST(Speaker, LoadsTheTimerDivisorAndIgnoresPitchesTooLowForIt)
{
    pc::Speaker speaker;
    std::vector<pc::SpeakerTransition> seen;
    speaker.add_sink([&](const pc::SpeakerTransition& t) { seen.push_back(t); });
    struct Case {
        uint16_t hz;
        uint16_t divisor;
    };
    // The divisor is the timer's rate, about 1.19318 MHz, divided by the pitch and rounded down:
    // 6000 Hz gives 198. At 19 Hz the result, 62799, still fits in 16 bits.
    for (const auto& c : {Case{6000, 198}, Case{7000, 170}, Case{8830, 135}, Case{19, 62799}, Case{65535, 18}}) {
        speaker.sound(c.hz, 5);
        EXPECT_EQ(speaker.divisor(), c.divisor) << c.hz;
    }
    // Rounding the divisor down raises the pitch a little, so 6000 Hz really sounds at about
    // 6026.2 Hz.
    EXPECT_NEAR(pc::divisor_hz(198), 6026.2, 0.05);
    const auto before = seen.size();
    // 18 Hz would need a divisor of about 66,000, more than 16 bits hold, and 0 Hz has no divisor
    // at all.
    speaker.sound(18, 6);
    speaker.sound(0, 6);
    EXPECT_EQ(seen.size(), before);  // nothing at all happens
    speaker.nosound(7);
    EXPECT_FALSE(speaker.connected());
    // This 18 is the divisor loaded for 65535 Hz, the last pitch accepted above, and not the
    // refused pitch of 18 Hz.
    EXPECT_EQ(speaker.divisor(), 18);  // the timer keeps its divisor
    EXPECT_EQ(seen.back(), (pc::SpeakerTransition{7, 0}));
}

// tone_sweep on a machine with a virtual clock, watching the speaker's timeline.
class ToneSweep : public ::testing::Test {
protected:
    // Tests also call this halfway to start over. It renews the clock, the start time and the
    // speaker, and with the speaker its sinks, but it does not empty the timeline; the caller has
    // to do that.
    void SetUp() override
    {
        auto& m = pc::machine();
        m.clock = pc::Clock(true);
        m.clock.advance_ns(1000 * kMs);  // well apart from any earlier test's delays
        start_ns = m.clock.now_ns();
        if (!m.display) m.display = pc::make_headless_display();
        m.speaker = pc::Speaker();
        m.speaker.add_sink([this](const pc::SpeakerTransition& t) { timeline.push_back(t); });
    }
    // The sink holds a pointer to this fixture, so the speaker that owns it is replaced before the
    // fixture goes away.
    void TearDown() override { pc::machine().speaker = pc::Speaker(); }

    struct Tone {
        uint64_t on_ms, off_ms;
        uint16_t divisor;
    };
    // The tones heard: every stretch in which the speaker sounds, split where the pitch changes.
    std::vector<Tone> tones() const
    {
        std::vector<Tone> out;
        // A tone ends where the next transition begins, so the last transition can only close a
        // tone. A tone still sounding at the end of the timeline is left out.
        for (std::size_t i = 0; i + 1 < timeline.size(); ++i)
            if (timeline[i].divisor != 0)
                out.push_back({(timeline[i].time_ns - start_ns) / kMs, (timeline[i + 1].time_ns - start_ns) / kMs,
                               timeline[i].divisor});
        return out;
    }
    uint64_t elapsed_ms() const { return (pc::machine().clock.now_ns() - start_ns) / kMs; }

    uint64_t start_ns = 0;
    std::vector<pc::SpeakerTransition> timeline;
};

TEST_F(ToneSweep, TheFriedEffectsThreeChirpsAreExact)
{
    struct Chirp {
        int start_hz, steps, step_hz;
    };
    uint64_t t = 0;
    std::vector<Tone> expected;
    // Each chirp is expected to begin with 10 ms of silence, followed by steps of 1 ms of tone and
    // 10 ms of silence. That makes 10 + 12 * 11 = 142 ms for the first and 76 ms for each of the
    // others, 294 ms in all.
    for (const Chirp c : {Chirp{6000, 12, 83}, Chirp{7000, 6, 166}, Chirp{8000, 6, 166}}) {
        zapnik::tone_sweep(static_cast<int16_t>(c.start_hz), 1, 10, static_cast<int16_t>(c.steps),
                           static_cast<int16_t>(c.step_hz));
        t += 10;
        // The k-th tone is k steps above the start: the last one of the first chirp is 6000 + 11 *
        // 83 = 6913 Hz.
        for (int k = 0; k < c.steps; ++k, t += 11)
            expected.push_back({t, t + 1, static_cast<uint16_t>(pc::kTimerHz / (c.start_hz + c.step_hz * k))});
        EXPECT_EQ(timeline.back().divisor, 0);  // silent after each chirp
    }
    const auto heard = tones();
    ASSERT_EQ(heard.size(), 24u);
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].on_ms, expected[i].on_ms) << i;
        EXPECT_EQ(heard[i].off_ms, expected[i].off_ms) << i;
        EXPECT_EQ(heard[i].divisor, expected[i].divisor) << i;
    }
    EXPECT_EQ(heard.front().divisor, 198);
    EXPECT_EQ(elapsed_ms(), 294u);
}

TEST_F(ToneSweep, EdgeCases)
{
    struct Case {
        const char* name;
        int start_hz, on_ms, off_ms, steps, step_hz;
        std::vector<uint16_t> divisors;  // of the tones heard, in order
        uint64_t length_ms;
    };
    // The length is the opening silence plus all steps, even those too low to sound: 10 + 2 * 11 =
    // 32 ms. In the last row 3 * -32768 = -98304 wraps to -32768 in 16 bits, the same as the
    // offset after a single step, so one tone is expected and 10 + 11 = 21 ms.
    const Case cases[] = {
        {"no_steps", 1000, 1, 10, 0, 50, {}, 10},
        {"no_rise", 1000, 1, 10, 5, 0, {}, 10},
        {"no_silence_between", 1000, 2, 0, 3, 100, {1193, 1084, 994}, 6},
        {"too_low_to_sound", 10, 1, 10, 2, 5, {}, 32},
        {"product_wraps", 1000, 1, 10, 3, -32768, {1193}, 21},
    };
    for (const auto& c : cases) {
        SetUp();
        timeline.clear();
        zapnik::tone_sweep(static_cast<int16_t>(c.start_hz), static_cast<int16_t>(c.on_ms),
                           static_cast<int16_t>(c.off_ms), static_cast<int16_t>(c.steps),
                           static_cast<int16_t>(c.step_hz));
        std::vector<uint16_t> heard;
        // Tones that end in the millisecond in which they begin are not counted as heard.
        for (const auto& tone : tones())
            if (tone.off_ms > tone.on_ms) heard.push_back(tone.divisor);
        EXPECT_EQ(heard, c.divisors) << c.name;
        EXPECT_EQ(elapsed_ms(), c.length_ms) << c.name;
        // This needs at least one transition, so even a sweep without tones must report a silence.
        EXPECT_EQ(timeline.back().divisor, 0) << c.name;
    }
}

TEST(WavRecording, SaysOnceWhenTheFormatsLimitIsReachedAndStaysValid)
{
    auto& m = pc::machine();
    const auto path = std::filesystem::temp_directory_path() / ("zapnik-limit-" + std::to_string(getpid()) + ".wav");
    m.clock = pc::Clock(true);
    m.speaker = pc::Speaker();
    m.settings = pc::Settings();
    m.settings.wav_path = path.string();
    // The cap is lowered on the shared machine, so it is set back to the real limit below, before
    // the first check that could end the test.
    m.wav_max_samples = 48000;  // one second stands in for the format's 4 GiB
    std::string error;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(pc::connect_recordings(m, error)) << error;
    for (uint64_t ms = 0; ms < 3000; ms += 500) {
        m.speaker.sound(1000, ms * kMs);
        m.speaker.nosound((ms + 250) * kMs);
    }
    m.clock.advance_ns(3000 * kMs);
    // The recording is read only after the shutdown hooks have run, in the reverse of the order in
    // which they were added.
    for (auto it = m.shutdown_hooks.rbegin(); it != m.shutdown_hooks.rend(); ++it) (*it)();
    m.shutdown_hooks.clear();
    const std::string said = testing::internal::GetCapturedStderr();
    m.speaker = pc::Speaker();
    m.settings = pc::Settings();
    m.wav_max_samples = pc::WavFile::kMaxSamples;

    EXPECT_EQ(said, "zapnik: ZAPNIK_WAV: " + path.string() +
                        " has reached the 4 GiB limit of a WAV file; the sound after this point is not recorded\n");
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    ASSERT_EQ(bytes.size(), 44u + 2 * 48000);
    uint32_t riff = 0, data = 0;
    // WAV sizes are little-endian, so copying the bytes straight into an integer expects a
    // little-endian host.
    std::memcpy(&riff, bytes.data() + 4, 4);
    std::memcpy(&data, bytes.data() + 40, 4);
    EXPECT_EQ(riff, bytes.size() - 8);
    EXPECT_EQ(data, 2u * 48000);
}

// A BEL on the console is the BIOS beep on the machine's speaker, whatever display shows the
// run: 896 Hz for a quarter of a second, one beep after the other; none with sound off.
TEST_F(ToneSweep, ABelOnTheConsoleIsTheBiosBeep)
{
    auto& m = pc::machine();
    m.settings.sound = true;
    pc::write_console(m, "\a\a");
    // Rounded down like any other pitch: the timer's rate over 896 Hz is about 1331.7, which gives
    // 1331.
    const uint16_t divisor = static_cast<uint16_t>(pc::kTimerHz / pc::kBellHz);
    const auto heard = tones();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].on_ms, 0u);
    EXPECT_EQ(heard[0].off_ms, 250u);
    EXPECT_EQ(heard[1].on_ms, 250u);
    EXPECT_EQ(heard[1].off_ms, 500u);
    EXPECT_EQ(heard[0].divisor, divisor);
    EXPECT_EQ(heard[1].divisor, divisor);
    EXPECT_EQ(divisor, 1331);
    EXPECT_EQ(timeline.back().divisor, 0);
    EXPECT_EQ(elapsed_ms(), 500u);

    // Starting over puts the start time at the new clock's present, so the checks below see only
    // the silent BEL: no transitions and no time spent.
    SetUp();
    timeline.clear();
    m.settings.sound = false;
    pc::write_console(m, "\a");
    m.settings.sound = true;
    EXPECT_TRUE(timeline.empty());
    EXPECT_EQ(elapsed_ms(), 0u);
}

}  // namespace
