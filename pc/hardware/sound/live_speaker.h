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

    uint64_t lag_ns() const { return lag_ns_; }
    // The machine time the next sample stands for (0 before the first fill).
    uint64_t position_ns() const;
    uint64_t late_transitions() const;
    uint64_t jumps() const;

private:
    const uint64_t lag_ns_;
    mutable std::mutex mutex_;
    std::vector<SpeakerTransition> incoming_;
    std::vector<SpeakerTransition> taken_;
    SpeakerSynth synth_;
    bool started_ = false;
    bool resuming_ = false;  // the first samples after a hold
    uint64_t jumps_ = 0;
};

}  // namespace pc
