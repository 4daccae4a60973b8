// The plan of a sound output that opens a stream only while the speaker sounds: when the
// stream opens and closes, what a lost server leads to, and, with an output that obeys it
// and a server that plays in blocks on a fake clock, every tone of the fried effect heard
// whole, on pitch and in time, with nothing written while the speaker is silent.
#include "pc/hardware/sound/stream_plan.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "pc/hardware/sound/live_speaker.h"
#include "tests/support/speaker_timelines.h"
#include "tests/support/tone_analysis.h"

namespace {

using namespace speaker_timelines;
using pc::StreamPlan;
using Step = StreamPlan::Step;

constexpr uint64_t kSampleNs = 1'000'000'000ull / kRate + 1;

TEST(StreamPlan, AToneOpensOneStreamWhichSilenceClosesAfterItsLinger)
{
    StreamPlan plan;
    plan.connected();
    EXPECT_FALSE(plan.stream_wanted()) << "no tone, no stream";
    EXPECT_EQ(plan.tone(100 * kMs), Step::open_stream);
    EXPECT_EQ(plan.tone(101 * kMs), Step::nothing) << "one stream at a time";
    plan.stream_ready();
    const uint64_t linger = plan.timing().linger_ns;
    constexpr uint64_t kSounding = UINT64_MAX;
    EXPECT_FALSE(plan.close_after_write(110 * kMs, kSounding));
    EXPECT_FALSE(plan.close_after_write(120 * kMs, 115 * kMs)) << "silence has just begun";
    EXPECT_FALSE(plan.close_after_write(115 * kMs + linger - 1, 115 * kMs));
    EXPECT_TRUE(plan.close_after_write(115 * kMs + linger, 115 * kMs));
    EXPECT_FALSE(plan.stream_wanted());
    EXPECT_EQ(plan.tone(500 * kMs), Step::open_stream) << "the next tone opens another";
}

TEST(StreamPlan, AHoldClosesASilentStreamAtOnceAndKeepsOneInATone)
{
    StreamPlan plan;
    plan.connected();
    plan.tone(0);
    plan.stream_ready();
    EXPECT_FALSE(plan.close_after_write(10 * kMs, UINT64_MAX, true)) << "the tone goes on after the hold";
    EXPECT_TRUE(plan.close_after_write(10 * kMs, 9 * kMs, true));
}

TEST(StreamPlan, ALostServerIsSaidOnceAndTriedAgainAtTonesNowAndThen)
{
    StreamPlan plan;
    plan.connected();
    plan.tone(0);
    plan.stream_ready();
    EXPECT_TRUE(plan.disconnected()) << "news";
    EXPECT_FALSE(plan.stream_wanted());
    const uint64_t retry = plan.timing().retry_ns;
    EXPECT_EQ(plan.tone(1000 * kMs), Step::connect) << "the first tone after the loss tries at once";
    EXPECT_EQ(plan.tone(1001 * kMs), Step::nothing) << "a try is under way";
    EXPECT_FALSE(plan.disconnected()) << "a failed try is no news";
    EXPECT_EQ(plan.tone(1000 * kMs + retry - 1), Step::nothing) << "too soon";
    EXPECT_EQ(plan.tone(1000 * kMs + retry), Step::connect);
    EXPECT_EQ(plan.connected(), Step::open_stream) << "the tone that tried waits for the stream";
    plan.stream_ready();
    EXPECT_TRUE(plan.stream_open());
    EXPECT_TRUE(plan.disconnected()) << "lost again: news again";
}

TEST(StreamPlan, AStreamTheServerDropsIsOpenedAgainAtTheNextTone)
{
    StreamPlan plan;
    plan.connected();
    plan.tone(0);
    plan.stream_lost();
    EXPECT_EQ(plan.tone(kMs), Step::open_stream);
}

// A server that plays a stream block by block: it starts once it holds `start` samples,
// takes `block` samples every block_ns, and after running dry waits to hold `start` again.
struct FakeServer {
    FakeServer(std::size_t start_samples, std::size_t block_samples) : start(start_samples), block(block_samples) {}
    std::size_t start, block;
    std::deque<int16_t> queue;
    bool playing = false;
    int underruns = 0;
    std::vector<int16_t> played;         // every block taken, end to end
    std::vector<uint64_t> played_at_ns;  // when each sample's block was taken

    void tick(uint64_t now)
    {
        if (!playing && queue.size() >= start) playing = true;
        if (!playing) return;
        if (queue.size() < block) {
            ++underruns;
            playing = false;
            return;
        }
        for (std::size_t i = 0; i < block; ++i, queue.pop_front()) {
            played.push_back(queue.front());
            played_at_ns.push_back(now);
        }
    }
};

TEST(StreamPlanOutput, TheFriedEffectIsHeardWholeOnPitchAndInTimeWithAStreamOnlyWhileItSounds)
{
    // Three fried bugs' chirps a second apart and the BIOS beep; the program's transitions
    // reach the output up to 2 ms after their time, its writes come up to 3 ms late, the
    // server plays in 10-ms blocks.
    std::vector<SpeakerTransition> timeline;
    for (int fried = 0; fried < 3; ++fried) {
        const uint64_t at = (200 + 1000 * fried) * kMs;
        for (const auto& c :
             {chirp(at, 6000, 83, 12), chirp(at + 133 * kMs, 7000, 166, 6), chirp(at + 210 * kMs, 8000, 166, 6)})
            timeline.insert(timeline.end(), c.begin(), c.end());
    }
    timeline.push_back({3300 * kMs, 1331});
    timeline.push_back({3550 * kMs, 0});

    StreamPlan plan;
    const pc::StreamTiming& t = plan.timing();
    pc::LiveSpeaker live(plan.lag_ns());
    std::mt19937 random(7);
    std::uniform_int_distribution<uint64_t> late(0, t.transition_late_ns), write_late(0, t.slack_ns);
    plan.connected();

    FakeServer server(static_cast<std::size_t>(plan.cushion_ns() / kSampleNs),
                      t.server_block_ns * kRate / 1'000'000'000);
    std::vector<std::vector<int16_t>> streams;  // what each stream played
    std::vector<uint64_t> opened_ns, closed_ns;
    std::vector<uint64_t> first_sample_ns;  // per stream, the machine time its first sample stands for
    uint64_t ready_ns = UINT64_MAX, next_write_ns = UINT64_MAX, next_tick_ns = 0;
    std::size_t next = 0;
    uint64_t arrives = timeline[0].time_ns + late(random);
    std::vector<int16_t> buffer(kRate / 10);
    const uint64_t step = 100'000;
    for (uint64_t now = 0; now < 4000 * kMs; now += step) {
        while (next < timeline.size() && arrives <= now) {
            live.add(timeline[next]);
            if (timeline[next].divisor != 0 && plan.tone(now) == Step::open_stream) {
                ready_ns = now + 2 * kMs;  // the server's answer
                opened_ns.push_back(now);
            }
            if (++next < timeline.size()) arrives = std::max(now, timeline[next].time_ns + late(random));
        }
        if (now >= ready_ns) {
            plan.stream_ready();
            ready_ns = UINT64_MAX;
            next_write_ns = now;
            server = FakeServer(server.start, server.block);
            first_sample_ns.push_back(UINT64_MAX);
        }
        if (plan.stream_open() && now >= next_write_ns) {
            const std::size_t n = live.fill_by_clock(buffer.data(), buffer.size(), now, plan.margin_ns());
            if (first_sample_ns.back() == UINT64_MAX) first_sample_ns.back() = live.position_ns() - n * 62500 / 3;
            server.queue.insert(server.queue.end(), buffer.begin(), buffer.begin() + static_cast<long>(n));
            if (plan.close_after_write(live.position_ns(), live.silent_since_ns())) {
                streams.push_back(server.played);
                closed_ns.push_back(now);
                EXPECT_EQ(server.underruns, 0) << "stream " << streams.size();
                // The tones of the stream, each played no later than its time plus the lag and
                // a block of the server's (it starts at its first block after the first write).
                for (const auto& tone : tones::find(server.played, kRate, kThreshold)) {
                    const uint64_t at = first_sample_ns.back() + static_cast<uint64_t>(tone.start) * 62500 / 3;
                    EXPECT_LE(server.played_at_ns[static_cast<std::size_t>(tone.start)],
                              at + plan.lag_ns() + t.server_block_ns + step);
                }
            } else {
                next_write_ns += t.chunk_ns;
                next_write_ns = std::max(next_write_ns, now) + write_late(random);
            }
        }
        if (now >= next_tick_ns) {
            if (plan.stream_open()) server.tick(now);
            next_tick_ns += t.server_block_ns;
        }
    }
    EXPECT_EQ(live.late_transitions(), 0u);
    EXPECT_EQ(live.jumps(), 0u);
    ASSERT_EQ(streams.size(), 4u) << "a stream for each fried bug and one for the beep";
    for (std::size_t s = 0; s < closed_ns.size(); ++s)
        EXPECT_LT(closed_ns[s] - opened_ns[s], (s < 3 ? 300 : 250) * kMs + t.linger_ns + plan.lag_ns() + 2 * t.chunk_ns)
            << "stream " << s << " stayed open in silence";

    std::vector<tones::Tone> heard;
    for (const auto& played : streams)
        for (const auto& tone : tones::find(played, kRate, kThreshold)) heard.push_back(tone);
    ASSERT_EQ(heard.size(), 3 * 24 + 1u);
    for (std::size_t i = 0; i < heard.size(); ++i) {
        const double want = pc::divisor_hz(timeline[2 * i].divisor);
        EXPECT_NEAR(heard[i].hz, want, want * 0.0015) << "tone " << i;
        EXPECT_NEAR(heard[i].length(), i < 72 ? 48 : 12000, 2) << "tone " << i;
    }
}

}  // namespace
