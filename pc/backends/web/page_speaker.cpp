#include "pc/backends/web/page_speaker.h"

#include <emscripten.h>

#include <algorithm>

#include "pc/backends/web/page.h"
#include "pc/hardware/sound/live_speaker.h"
#include "pc/hardware/sound/speaker_synth.h"
#include "pc/machine/machine.h"

namespace pc {

PageSpeaker::PageSpeaker(Machine& m) : machine_(m), live_(std::make_shared<LiveSpeaker>(kLagNs, m.settings.volume))
{
    auto live = live_;
    auto activity = activity_;
    m.speaker.add_sink([live, activity](const SpeakerTransition& t) {
        live->add(t);
        *activity = Activity{true, t.divisor != 0, t.time_ns};
    });
    page_audio_frame();  // tells the page that this run makes sound, once allowed
}

PageSpeaker::~PageSpeaker() = default;

bool PageSpeaker::heard() const { return page_audio_frame() >= 0; }

bool PageSpeaker::sounding(uint64_t now_ns) const
{
    const bool recent = activity_->any && (activity_->on || now_ns < activity_->last_ns + kTailNs);
    return recent && heard();
}

void PageSpeaker::top_up(uint64_t now_ns)
{
    // Silence needs no samples: the stream skips over it at the next tone.
    if (!sounding(now_ns)) return;
    const double playing_at = page_audio_frame();
    const double wanted_until = playing_at + kAheadSamples;
    // At the start, and after the program's thread was away too long, the queue starts over.
    if (next_frame_ < playing_at || next_frame_ > wanted_until) next_frame_ = playing_at;
    const int n = static_cast<int>(wanted_until - next_frame_);
    if (n <= 0) return;
    samples_.resize(static_cast<std::size_t>(n));
    live_->fill(samples_.data(), samples_.size(), now_ns, machine_.clock.held());
    page_audio_push(next_frame_, samples_.data(), n);
    next_frame_ += n;
}

double PageSpeaker::latency_ms() { return kLagNs / 1e6 + kAheadSamples * 1000.0 / SpeakerSynth::kRate; }

}  // namespace pc

// For the page's figures.
extern "C" EMSCRIPTEN_KEEPALIVE double page_speaker_delay_ms() { return pc::PageSpeaker::latency_ms(); }
