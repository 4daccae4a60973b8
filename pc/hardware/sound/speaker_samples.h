// The speaker's sound as a stream of samples that are final: transitions go in as they
// happen, and each stretch of samples that no later transition can change is handed on at
// once, in order. The WAV recording and the video's sound are both made by it, so that they
// hold the same samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "pc/hardware/sound/speaker_synth.h"

namespace pc {

class SpeakerSamples {
public:
    // Told the next samples, in order; n is never 0.
    using Take = std::function<void(const int16_t* samples, std::size_t n)>;

    SpeakerSamples(unsigned volume, Take take) : synth_(volume), take_(std::move(take)) {}

    // The stream starts at sample `first` (machine time first / 48000 s) rather than at 0,
    // for a recording that starts during a run; the speaker's state then is given by add.
    void start_at(uint64_t first) { synth_.skip_to(first); }
    void add(const SpeakerTransition& transition);
    // Machine time has reached now_ns: while the speaker is off, no transition comes before
    // it any more, and the samples up to there that none can change are handed on. A tone's
    // end may still be placed before now_ns (the BIOS beep ends where it was due, however
    // late the wait that ends it woke), so while one sounds only those before its start are.
    void settle(uint64_t now_ns);
    // Hands on the samples up to machine time end_ns and the last edge's tail.
    void finish(uint64_t end_ns);

    // The next sample to be handed on.
    uint64_t position() const { return synth_.position(); }

private:
    void render_to(uint64_t sample);
    // Renders what no transition at now_ns or later can change.
    void render_final(uint64_t now_ns);

    SpeakerSynth synth_;
    Take take_;
    bool sounding_ = false;  // the latest transition connected the speaker
};

}  // namespace pc
