#include "pc/hardware/sound/speaker.h"

namespace pc {

void Speaker::sound(uint16_t hz, uint64_t now_ns)
{
    if (hz <= 18) return;  // the divisor would not fit in the timer's 16 bits
    divisor_ = static_cast<uint16_t>(kTimerHz / hz);
    connected_ = true;
    emit(now_ns);
}

void Speaker::nosound(uint64_t now_ns)
{
    connected_ = false;
    emit(now_ns);
}

void Speaker::emit(uint64_t now_ns)
{
    const SpeakerTransition t{now_ns, connected_ ? divisor_ : uint16_t{0}};
    for (const auto& sink : sinks_) sink(t);
}

}  // namespace pc
