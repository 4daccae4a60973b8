// The speaker on the sound device, in real time: the stream the device's callbacks take is
// the timeline's whatever their sizes and timing, keeps near its lag on a drifting device,
// and during the BIOS hold is silent without losing its place.
#include "pc/hardware/sound/live_speaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/support/speaker_timelines.h"
#include "tests/support/tone_analysis.h"

namespace {

using namespace speaker_timelines;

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
        live.fill(out.data(), n, now + (call % 3) * kMs);  // callbacks come a little late
        stream.insert(stream.end(), out.begin(), out.end());
        now += n * 1'000'000'000ull / kRate;
    }
    EXPECT_EQ(live.late_transitions(), 0u);
    EXPECT_EQ(live.jumps(), 0u);

    const auto whole = render(timeline, kRate / 2);
    const auto offset = static_cast<std::size_t>(first_ns / 1000 * 48 / 1000);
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
            const auto now = static_cast<uint64_t>(device_ns / rate) + 50 * kMs;
            while (next < timeline.size() && timeline[next].time_ns <= now) live.add(timeline[next++]);
            std::vector<int16_t> out(512);
            live.fill(out.data(), out.size(), now);
            stream.insert(stream.end(), out.begin(), out.end());
            device_ns += 512 * 1e9 / kRate;
            const double behind = static_cast<double>(now) - lag - static_cast<double>(live.position_ns());
            ASSERT_LT(std::abs(behind), 30.0 * kMs) << "rate " << rate;
        }
        EXPECT_EQ(live.late_transitions(), 0u);
        const auto found = tones::find(stream, kRate, kThreshold);
        ASSERT_EQ(found.size(), 96u) << "rate " << rate;
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_NEAR(found[i].length(), 48, 3) << "rate " << rate << " tone " << i;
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
    EXPECT_NEAR(static_cast<double>(live.position_ns()), (2000.0 - 20) * kMs + 512 * 1e9 / kRate, 1e5);
}

// An output that writes as the clock allows, and only while the speaker sounds.
TEST(LiveSpeakerByClock, AStreamStartsItsLagBehindTheClockOrAtATheToneThatBeganSooner)
{
    const uint64_t lag = 20 * kMs, margin = 3 * kMs;
    std::vector<int16_t> out(kRate);
    {
        pc::LiveSpeaker live(lag);
        live.add({1000 * kMs, 1331});
        EXPECT_EQ(live.fill_by_clock(out.data(), out.size(), 1005 * kMs, margin), (lag - margin) / 1000 * 48 / 1000)
            << "a stream that starts gives what it holds in hand at once";
        EXPECT_EQ(live.position_ns(), 1005 * kMs - margin);
        EXPECT_EQ(live.fill_by_clock(out.data(), out.size(), 1005 * kMs, margin), 0u)
            << "nothing before the clock allows";
        EXPECT_EQ(live.fill_by_clock(out.data(), out.size(), 1015 * kMs, margin), 480u);
    }
    {
        // The stream is ready only 50 ms after the tone's start (a server being reached).
        pc::LiveSpeaker live(lag);
        live.add({1000 * kMs, 1331});
        live.add({1030 * kMs, 0});
        std::vector<int16_t> stream;
        for (uint64_t now = 1050 * kMs; now < 1200 * kMs; now += 10 * kMs) {
            const std::size_t n = live.fill_by_clock(out.data(), out.size(), now, margin);
            stream.insert(stream.end(), out.begin(), out.begin() + static_cast<long>(n));
        }
        const auto heard = tones::find(stream, kRate, kThreshold);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_NEAR(heard[0].length(), 30 * 48, 2) << "whole, though late";
        EXPECT_NEAR(heard[0].start, SpeakerSynth::kHalfWidth, 2) << "the stream starts at the tone";
        EXPECT_EQ(live.jumps(), 0u);
        EXPECT_EQ(live.silent_since_ns(), 1030 * kMs + SpeakerSynth::kHalfWidth * 62500 / 3) << "its last edge's reach";
    }
    {
        // A stream held up for a second in a long tone jumps to where its lag is.
        pc::LiveSpeaker live(lag);
        live.add({1000 * kMs, 1331});
        live.fill_by_clock(out.data(), out.size(), 1010 * kMs, margin);
        EXPECT_EQ(live.silent_since_ns(), UINT64_MAX) << "it sounds";
        live.fill_by_clock(out.data(), out.size(), 2010 * kMs, margin);
        EXPECT_EQ(live.jumps(), 1u);
        EXPECT_EQ(live.fill_by_clock(out.data(), 100, 2100 * kMs, margin), 100u) << "at most max";
    }
    {
        pc::LiveSpeaker live(lag);
        live.add({1000 * kMs, 1331});
        EXPECT_EQ(live.fill_by_clock(out.data(), out.size(), 1010 * kMs, margin, true), 0u) << "nothing while held";
    }
}

TEST(LiveSpeakerHold, TheDeviceIsSilentMeanwhileAndTheToneGoesOnWhole)
{
    // A 30 ms tone; the device's callbacks come in real time, the machine's clock stops for
    // 200 ms ten ms into it. The stream with the hold taken out is the stream without one.
    constexpr std::size_t kBuffer = 480;  // 10 ms
    const uint64_t lag = 20 * kMs;
    auto play = [&](bool with_hold, std::vector<int16_t>& held_part) {
        pc::LiveSpeaker live(lag);
        live.add({50 * kMs, 1331});
        live.add({80 * kMs, 0});
        std::vector<int16_t> stream;
        uint64_t machine_ns = 30 * kMs;
        for (int call = 0; call < 40; ++call) {
            const bool held = with_hold && call >= 6 && call < 26;
            std::vector<int16_t> out(kBuffer);
            live.fill(out.data(), out.size(), machine_ns, held);
            (held ? held_part : stream).insert((held ? held_part : stream).end(), out.begin(), out.end());
            if (!held) machine_ns += 10 * kMs;
        }
        EXPECT_EQ(live.jumps(), 0u);
        return stream;
    };
    std::vector<int16_t> unused, held_part;
    const auto plain = play(false, unused);
    const auto paused = play(true, held_part);
    ASSERT_EQ(held_part.size(), 20 * kBuffer);
    EXPECT_TRUE(std::all_of(held_part.begin(), held_part.end(), [](int16_t s) { return s == 0; }));
    ASSERT_EQ(paused.size(), 20 * kBuffer);
    EXPECT_EQ(std::vector<int16_t>(plain.begin(), plain.begin() + 20 * kBuffer), paused);
    const auto tones_heard = tones::find(paused, 48000, 4096);
    ASSERT_EQ(tones_heard.size(), 1u);
    EXPECT_NEAR(tones_heard[0].length(), 30 * 48, 4) << "the tone, whole around the hold";
    EXPECT_LT(tones_heard[0].start, 6 * kBuffer) << "the hold came while it sounded";
}

TEST(LiveSpeakerHold, AHoldBetweenTwoCallbacksLeavesTheStreamInStepWithTheClock)
{
    // The hold starts just after one callback and ends just before the next, so the buffer
    // rendered before it stands for machine time that had not yet come. The 250 ms tone's
    // end is added only once the clock has reached it, as the program does.
    constexpr std::size_t kBuffer = 480;  // 10 ms
    constexpr uint64_t kOffNs = 300 * kMs;
    pc::LiveSpeaker live(20 * kMs);
    live.add({50 * kMs, 1331});
    std::vector<int16_t> stream;
    uint64_t machine_ns = 30 * kMs;
    bool off_added = false;
    for (int call = 0; call < 50; ++call) {
        const bool held = call >= 10 && call < 30;
        std::vector<int16_t> out(kBuffer);
        live.fill(out.data(), out.size(), machine_ns, held);
        stream.insert(stream.end(), out.begin(), out.end());
        if (!off_added && machine_ns >= kOffNs) {
            live.add({kOffNs, 0});
            off_added = true;
        }
        if (!held && call != 9) machine_ns += 10 * kMs;
    }
    EXPECT_EQ(live.late_transitions(), 0u);
    const auto heard = tones::find(stream, 48000, 4096);
    ASSERT_EQ(heard.size(), 2u) << "the tone, cut by the hold";
    EXPECT_NEAR(heard[0].length() + heard[1].length(), 250 * 48, 4) << "heard longer or shorter than it is";
    EXPECT_GE(heard[1].start - heard[0].end, 20 * kBuffer) << "the device was not silent during the hold";
}

}  // namespace
