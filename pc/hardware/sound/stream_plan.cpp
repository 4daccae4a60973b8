#include "pc/hardware/sound/stream_plan.h"

#include "pc/hardware/sound/speaker_synth.h"

namespace pc {

uint64_t StreamPlan::margin_ns() const
{
    // An edge reaches kHalfWidth samples ahead of its time; one sample more for rounding.
    constexpr uint64_t reach_ns = (SpeakerSynth::kHalfWidth + 1) * 1'000'000'000ull / SpeakerSynth::kRate;
    return timing_.transition_late_ns + reach_ns;
}

uint64_t StreamPlan::lag_ns() const
{
    return margin_ns() + timing_.chunk_ns + timing_.server_block_ns + timing_.slack_ns;
}

StreamPlan::Step StreamPlan::connected()
{
    server_ = ServerState::connected;
    tried_ = false;
    if (!tone_waits_) return Step::nothing;
    tone_waits_ = false;
    stream_ = StreamState::opening;
    return Step::open_stream;
}

bool StreamPlan::disconnected()
{
    // Lost while connected, the next tone tries at once (tried_ is false since connected()):
    // the server may be back already.
    const bool news = server_ == ServerState::connected;
    server_ = ServerState::lost;
    stream_ = StreamState::none;
    tone_waits_ = false;
    return news;
}

StreamPlan::Step StreamPlan::tone(uint64_t now_ns)
{
    switch (server_) {
    case ServerState::connected:
        if (stream_ != StreamState::none) return Step::nothing;
        stream_ = StreamState::opening;
        return Step::open_stream;
    case ServerState::connecting: tone_waits_ = true; return Step::nothing;
    case ServerState::lost:
        if (tried_ && now_ns - last_try_ns_ < timing_.retry_ns) return Step::nothing;
        tried_ = true;
        last_try_ns_ = now_ns;
        server_ = ServerState::connecting;
        tone_waits_ = true;
        return Step::connect;
    }
    return Step::nothing;
}

bool StreamPlan::close_after_write(uint64_t position_ns, uint64_t silent_since_ns, bool held)
{
    if (silent_since_ns == UINT64_MAX) return false;
    if (!held && position_ns < silent_since_ns + timing_.linger_ns) return false;
    stream_ = StreamState::none;
    return true;
}

}  // namespace pc
