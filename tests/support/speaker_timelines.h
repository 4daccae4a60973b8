// Timelines of the speaker for the sound it makes: the fried effect's chirps, a busy mix of
// blips and tones, and the samples the synthesis gives for them.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/hardware/sound/speaker.h"
#include "pc/hardware/sound/speaker_synth.h"

namespace speaker_timelines {

using pc::SpeakerSynth;
using pc::SpeakerTransition;

constexpr uint64_t kMs = 1'000'000;
constexpr int kRate = SpeakerSynth::kRate;
constexpr int kThreshold = static_cast<int>(SpeakerSynth::kAmplitude / 2);

inline uint16_t divisor_for(unsigned hz) { return static_cast<uint16_t>(pc::kTimerHz / hz); }

// The first n samples of the timeline, at the default volume or at volume.
inline std::vector<int16_t> render(const std::vector<SpeakerTransition>& timeline, std::size_t n)
{
    SpeakerSynth synth;
    for (const auto& t : timeline) synth.add(t);
    std::vector<int16_t> out(n);
    synth.render(out.data(), n);
    return out;
}

inline std::vector<int16_t> render(const std::vector<SpeakerTransition>& timeline, unsigned volume, std::size_t n)
{
    SpeakerSynth synth(volume);
    for (const auto& t : timeline) synth.add(t);
    std::vector<int16_t> out(n);
    synth.render(out.data(), n);
    return out;
}

// A chirp of a fried effect: count blips of 1 ms, 10 ms apart, from hz rising by step Hz
// (the first chirp: 12 blips at 6000 + 83 k Hz).
inline std::vector<SpeakerTransition> chirp(uint64_t start_ns, unsigned hz, unsigned step, int count)
{
    std::vector<SpeakerTransition> t;
    uint64_t now = start_ns + 10 * kMs;
    for (int k = 0; k < count; ++k, hz += step) {
        t.push_back({now, divisor_for(hz)});
        now += kMs;
        t.push_back({now, 0});
        now += 10 * kMs;
    }
    return t;
}

// Short blips and long tones, rising and falling, some changing pitch without a break, from
// the highest pitch the timer gives down to the BIOS beep's.
inline std::vector<SpeakerTransition> busy_timeline()
{
    std::vector<SpeakerTransition> t;
    uint64_t now = 5 * kMs;
    for (uint16_t divisor = 18; divisor <= 1400; divisor = static_cast<uint16_t>(divisor * 1.07 + 1)) {
        t.push_back({now, divisor});
        now += (divisor % 3 == 0 ? 20 : 1) * kMs;
        if (divisor % 5 == 0) {
            t.push_back({now, static_cast<uint16_t>(divisor / 2 + 1)});
            now += 3 * kMs;
        }
        t.push_back({now, 0});
        now += 2 * kMs;
    }
    return t;
}

}  // namespace speaker_timelines
