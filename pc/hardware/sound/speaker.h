// The PC speaker behind channel 2 of the programmable interval timer. A pure model: it turns
// sound()/nosound() into transitions on a timeline; renderers (audio device, WAV file) turn
// transitions into samples.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace pc {

inline constexpr uint32_t kTimerHz = 1193181;

// From time_ns on (machine time), the speaker plays 1193181 / divisor Hz, or is silent
// when divisor is 0.
struct SpeakerTransition {
    uint64_t time_ns;
    uint16_t divisor;
    bool operator==(const SpeakerTransition&) const = default;
};

// The square wave's pitch for a divisor, in Hz.
inline double divisor_hz(uint16_t divisor) { return static_cast<double>(kTimerHz) / divisor; }

class Speaker {
public:
    using Sink = std::function<void(const SpeakerTransition&)>;

    // Every transition from now on also goes to sink, in time order.
    void add_sink(Sink sink) { sinks_.push_back(std::move(sink)); }

    // Loads divisor 1193181 / hz and connects the speaker; hz of 18 or less changes nothing.
    void sound(uint16_t hz, uint64_t now_ns);
    // Disconnects the speaker; the divisor stays loaded.
    void nosound(uint64_t now_ns);

    bool connected() const { return connected_; }
    uint16_t divisor() const { return divisor_; }

private:
    void emit(uint64_t now_ns);

    bool connected_ = false;
    uint16_t divisor_ = 0;
    std::vector<Sink> sinks_;
};

}  // namespace pc
