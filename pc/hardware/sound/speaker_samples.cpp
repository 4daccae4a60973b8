/*
 * Cuts the synthesizer's output into blocks and passes them to the callback, holding back samples
 * that a coming transition could still alter. The synthesizer's position is the only record of
 * what has been handed on, so a target already passed yields nothing.
 */
#include "pc/hardware/sound/speaker_samples.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pc {

void SpeakerSamples::render_to(uint64_t sample)
{
    std::array<int16_t, 4096> buffer{};
    // 10,000 samples go out as 4096, 4096 and 1808.
    while (synth_.position() < sample) {
        const auto n = static_cast<std::size_t>(std::min<uint64_t>(buffer.size(), sample - synth_.position()));
        synth_.render(buffer.data(), n);
        take_(buffer.data(), n);
    }
}

void SpeakerSamples::add(const SpeakerTransition& transition)
{
    synth_.add(transition);
    sounding_ = transition.divisor != 0;
    // Later transitions come at this time or after it; what lies before its edge's reach is final.
    render_final(transition.time_ns);
}

void SpeakerSamples::render_final(uint64_t now_ns)
{
    // Rendering looks kHalfWidth samples ahead for edges; stopping that far short keeps a
    // transition at now_ns from counting as late.
    const double at = std::floor(SpeakerSynth::time_in_samples(now_ns)) - SpeakerSynth::kHalfWidth;
    if (at > 0) render_to(static_cast<uint64_t>(at));
}

void SpeakerSamples::settle(uint64_t now_ns)
{
    if (!sounding_) render_final(now_ns);
}

void SpeakerSamples::finish(uint64_t end_ns)
{
    const auto end = static_cast<uint64_t>(std::ceil(SpeakerSynth::time_in_samples(end_ns)));
    render_to(end + SpeakerSynth::kHalfWidth + 1);
}

}  // namespace pc
