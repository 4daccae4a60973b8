// The speaker through the page's sound output: the same band-limited synthesis as the
// window's sound device, topped up from the program's thread whenever it gives the browser
// its turn, a fixed number of samples ahead of what the page is playing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace pc {

struct Machine;
class LiveSpeaker;

class PageSpeaker {
public:
    // Samples queued ahead of the page's output: the longest the program's thread may be
    // busy between two turns without a gap in the sound.
    static constexpr int kAheadSamples = 576;  // 12 ms
    // How far the synthesis lags the machine clock: one top-up, the edges' reach, and a delay
    // that ends kLateWakeNs late.
    static constexpr uint64_t kLagNs = 20'000'000;
    // The latest a transition may come after its time and still be heard at it: the lag less
    // a top-up of kTopUpMs and the edges' reach.
    static constexpr uint64_t kLateWakeNs = 10'000'000;
    // The longest wait between two top-ups while sound plays.
    static constexpr double kTopUpMs = 5;

    explicit PageSpeaker(Machine& machine);
    ~PageSpeaker();

    // Queues what the page will play next; nothing while the page has no sound, or while
    // the speaker is silent (the page's output then plays silence by itself).
    void top_up(uint64_t now_ns);
    // Whether the page plays sound now and the speaker sounds, or did within the lag: the
    // waits must come back for top-ups.
    bool sounding(uint64_t now_ns) const;
    // Whether the page plays sound (it may only once the page had a key or a click).
    bool heard() const;
    // From a speaker transition to its sound leaving the page's queue, in ms.
    static double latency_ms();

    // How long after the speaker's last transition its sound is still being queued: the lag,
    // and the edges' reach with room to spare.
    static constexpr uint64_t kTailNs = kLagNs + 10'000'000;

private:
    // When the speaker last changed and whether it sounds since: the sink's, which may
    // outlive this.
    struct Activity {
        bool any = false;
        bool on = false;
        uint64_t last_ns = 0;
    };

    Machine& machine_;
    std::shared_ptr<LiveSpeaker> live_;
    std::shared_ptr<Activity> activity_ = std::make_shared<Activity>();
    double next_frame_ = -1;  // the page's sample position of the next sample queued
    std::vector<int16_t> samples_;
};

}  // namespace pc
