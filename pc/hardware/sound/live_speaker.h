// The speaker for a sound device: transitions come from the program's thread as they happen;
// the device's thread asks for samples and gets the sound of a moment a fixed lag ago, so
// every transition is known before its sound is made and each one lands on its own sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "pc/hardware/sound/speaker_synth.h"

namespace pc {

class LiveSpeaker {
public:
    // lag_ns must be more than one device buffer plus SpeakerSynth::kHalfWidth samples.
    explicit LiveSpeaker(uint64_t lag_ns, unsigned volume = SpeakerSynth::kDefaultVolume)
        : lag_ns_(lag_ns), synth_(volume)
    {
    }

    // Any thread.
    void add(const SpeakerTransition& transition);
    // The device's thread: fills out with the n samples that follow the last ones, which
    // stand for the machine time about lag_ns before now_ns. When the device's clock drifts
    // away from the machine's, the stream catches up in silence only
    // (it waits, or skips ahead, while no tone sounds), so no tone is ever cut; a device that
    // stalls for long jumps at once. While the machine's clock is held, the device gets
    // silence and the stream stands still: a tone under way goes on where it stopped, once the
    // clock is back where the stream stood.
    void fill(int16_t* out, std::size_t n, uint64_t now_ns, bool held = false);
    // For an output that writes as the clock allows instead of as a device asks (a stream
    // that is there only while the speaker sounds): fills out with the samples from where
    // the stream stands up to margin_ns before now_ns, at most max of them, and answers how
    // many. A stream that has fallen behind lag_ns, as one that starts anew has, skips the
    // silence up to lag_ns before now, or up to the first tone if that comes sooner, so the
    // first call after a silence gives about lag_ns - margin_ns of samples: what the output
    // holds in hand. Only a stream more than a quarter of a second behind in a tone jumps
    // (and cuts it). While the clock is held nothing is given. margin_ns must cover
    // SpeakerSynth::kHalfWidth samples and the time a transition may come after its own.
    std::size_t fill_by_clock(int16_t* out, std::size_t max, uint64_t now_ns, uint64_t margin_ns, bool held = false);

    uint64_t lag_ns() const { return lag_ns_; }
    // The machine time the next sample stands for (0 before the first fill).
    uint64_t position_ns() const;
    uint64_t late_transitions() const;
    uint64_t jumps() const;
    // When nothing sounds from the next sample on and no transition waits to be played: the
    // machine time at which the last sound that fill_by_clock gave ended; else UINT64_MAX.
    uint64_t silent_since_ns() const;

private:
    const uint64_t lag_ns_;
    mutable std::mutex mutex_;
    std::vector<SpeakerTransition> incoming_;
    std::vector<SpeakerTransition> taken_;
    SpeakerSynth synth_;
    bool started_ = false;
    bool resuming_ = false;   // the first samples after a hold
    uint64_t sound_end_ = 0;  // one past the last sample fill_by_clock gave that was not 0
    uint64_t jumps_ = 0;
};

}  // namespace pc
