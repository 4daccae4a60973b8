#include "pc/hardware/sound/live_speaker.h"

#include <algorithm>
#include <cstring>

namespace pc {
namespace {

constexpr uint64_t kStallNs = 250'000'000;  // a device this far behind jumps

uint64_t sample_at(uint64_t ns) { return ns / 1000 * (SpeakerSynth::kRate / 1000) / 1000; }

}  // namespace

void LiveSpeaker::add(const SpeakerTransition& transition)
{
    const std::lock_guard lock(mutex_);
    incoming_.push_back(transition);
}

void LiveSpeaker::fill(int16_t* out, std::size_t n, uint64_t now_ns, bool held)
{
    const std::lock_guard lock(mutex_);
    taken_.swap(incoming_);
    for (const auto& t : taken_) synth_.add(t);
    taken_.clear();
    if (held) {
        std::memset(out, 0, n * sizeof(int16_t));
        resuming_ = started_;
        return;
    }

    const uint64_t wanted = now_ns > lag_ns_ ? sample_at(now_ns - lag_ns_) : 0;
    const uint64_t slack = sample_at(lag_ns_ / 2);
    const uint64_t stall = sample_at(kStallNs);
    // Ahead of the clock, this buffer and its edges' reach must still end before now, where
    // the transitions known so far end: wait for the clock well before that.
    const uint64_t reach = n + SpeakerSynth::kHalfWidth + SpeakerSynth::kRate / 1000;
    const uint64_t ahead = sample_at(lag_ns_) > reach ? (sample_at(lag_ns_) - reach) / 2 : 0;
    const uint64_t at = synth_.position();
    if (!started_ || at + stall < wanted) {
        if (started_) ++jumps_;
        started_ = true;
        synth_.skip_to(wanted);
    } else if (at + slack < wanted) {
        // Behind the clock: skip silence, up to where the lag is right again.
        if (synth_.quiet_until() > at) ++jumps_;
        synth_.skip_to(std::min(wanted, synth_.quiet_until()));
    } else if (resuming_ && at > wanted) {
        // The last buffer before the hold stands for time the clock had not reached when it
        // stopped: stay silent until the clock is there, a tone under way or not. The device
        // has just been silent, so this only lengthens the hold's silence.
        const std::size_t wait = static_cast<std::size_t>(std::min<uint64_t>(n, at - wanted));
        std::memset(out, 0, wait * sizeof(int16_t));
        out += wait;
        n -= wait;
    } else if (at > wanted + ahead && synth_.quiet_until() > at) {
        // Ahead of the clock: wait in silence.
        const std::size_t wait = static_cast<std::size_t>(std::min<uint64_t>(n, at - wanted));
        std::memset(out, 0, wait * sizeof(int16_t));
        out += wait;
        n -= wait;
        ++jumps_;
    }
    resuming_ = resuming_ && n == 0;
    synth_.render(out, n);
}

std::size_t LiveSpeaker::fill_by_clock(int16_t* out, std::size_t max, uint64_t now_ns, uint64_t margin_ns, bool held)
{
    const std::lock_guard lock(mutex_);
    taken_.swap(incoming_);
    for (const auto& t : taken_) synth_.add(t);
    taken_.clear();
    if (held) return 0;
    started_ = true;
    const uint64_t wanted = now_ns > lag_ns_ ? sample_at(now_ns - lag_ns_) : 0;
    const uint64_t end = now_ns > margin_ns ? sample_at(now_ns - margin_ns) : 0;
    if (synth_.position() < wanted) {
        uint64_t to = std::max(synth_.position(), std::min(wanted, synth_.quiet_until()));
        if (to + sample_at(kStallNs) < wanted) {
            to = wanted;
            ++jumps_;
        }
        synth_.skip_to(to);
    }
    const uint64_t at = synth_.position();
    if (end <= at) return 0;
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(max, end - at));
    synth_.render(out, n);
    for (std::size_t i = n; i > 0; --i)
        if (out[i - 1] != 0) {
            sound_end_ = at + i;
            break;
        }
    return n;
}

uint64_t LiveSpeaker::position_ns() const
{
    const std::lock_guard lock(mutex_);
    return synth_.position() * 62500 / 3;  // 1e9 / 48000 ns a sample
}

uint64_t LiveSpeaker::late_transitions() const
{
    const std::lock_guard lock(mutex_);
    return synth_.late_transitions();
}

uint64_t LiveSpeaker::silent_since_ns() const
{
    const std::lock_guard lock(mutex_);
    if (!incoming_.empty() || synth_.quiet_until() != UINT64_MAX) return UINT64_MAX;
    return sound_end_ * 62500 / 3;
}

uint64_t LiveSpeaker::jumps() const
{
    const std::lock_guard lock(mutex_);
    return jumps_;
}

}  // namespace pc
