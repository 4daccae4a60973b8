/*
 * Carries speaker transitions to the sound output and keeps the synthesiser about lag_ns_ behind
 * machine time. add just queues them under the mutex; fill hands the queue to the synthesiser,
 * then renders, skips ahead or waits with silence.
 */
#include "platform/render/live_speaker.h"

#include <algorithm>
#include <cstring>

namespace pc {
namespace {

// Dividing first keeps large times from overflowing and drops what is below a microsecond. At
// 48000 samples a second, 1,000,000 ns gives 1000 * 48 / 1000 = 48.
uint64_t sample_at(uint64_t ns) { return ns / 1000 * (SpeakerSynth::kRate / 1000) / 1000; }

}  // namespace

void LiveSpeaker::add(const SpeakerTransition& transition)
{
    const std::lock_guard lock(mutex_);
    incoming_.push_back(transition);
}

void LiveSpeaker::fill(int16_t* out, std::size_t n, uint64_t now_ns)
{
    const std::lock_guard lock(mutex_);
    taken_.swap(incoming_);
    for (const auto& t : taken_) synth_.add(t);
    taken_.clear();

    const uint64_t wanted = now_ns > lag_ns_ ? sample_at(now_ns - lag_ns_) : 0;
    // Drift of up to half the lag either way is left alone, so small timing differences cause no
    // jump.
    const uint64_t slack = sample_at(lag_ns_ / 2);
    if (!started_ || synth_.position() + slack < wanted) {
        if (started_) ++jumps_;
        started_ = true;
        synth_.skip_to(wanted);
    } else if (synth_.position() > wanted + slack) {
        // The device runs ahead of the clock: wait for it with silence.
        ++jumps_;
        std::memset(out, 0, n * sizeof(int16_t));
        return;
    }
    synth_.render(out, n);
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

uint64_t LiveSpeaker::jumps() const
{
    const std::lock_guard lock(mutex_);
    return jumps_;
}

}  // namespace pc
