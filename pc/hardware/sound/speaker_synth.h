// Turns the speaker's timeline into sound: 48 kHz, 16-bit mono samples of the square wave
// that channel 2 of the timer makes, with every edge placed at its exact time as a
// band-limited step, so that short blips keep their pitch and length and high tones do not
// alias. Sample n of the stream stands for machine time n / 48000 s.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "pc/hardware/sound/speaker.h"

namespace pc {

class SpeakerSynth {
public:
    static constexpr int kRate = 48000;
    // An edge reaches this many samples before and after its time.
    static constexpr int kHalfWidth = 24;
    // The square wave's height at the default volume; the loudest is twice that, which
    // leaves room below full scale for the steps' ringing and a high tone's fundamental.
    static constexpr double kAmplitude = 8192.0;
    static constexpr unsigned kDefaultVolume = 50;
    static constexpr unsigned kMaxVolume = 100;

    // volume from 0 (silence) to kMaxVolume scales the wave's height linearly.
    explicit SpeakerSynth(unsigned volume = kDefaultVolume);

    // Transitions come in time order. One earlier than what has already been worked out
    // (rendered, or within kHalfWidth samples after it) takes effect as early as it still can.
    void add(const SpeakerTransition& transition);
    // Writes the next n samples. All transitions before sample position() + n + kHalfWidth
    // must have been added.
    void render(int16_t* out, std::size_t n);
    // Moves on to sample position `to` without writing anything.
    void skip_to(uint64_t to);

    // The next sample that render writes.
    uint64_t position() const { return position_; }
    // The samples from position() on are silence up to this one (position() when they are
    // not): no tone sounds, the last edge has died away, and no transition added so far
    // comes before it.
    uint64_t quiet_until() const;
    // Transitions that came too late to take effect at their own time.
    uint64_t late_transitions() const { return late_; }

    static double time_in_samples(uint64_t ns) { return static_cast<double>(ns) * (kRate / 1e9); }

private:
    void edges_until(double limit);
    void step(double at, double height);
    void apply(double at, uint16_t divisor);
    std::size_t slot(uint64_t n) const { return static_cast<std::size_t>(n) & (ring_.size() - 1); }

    std::deque<SpeakerTransition> pending_;
    std::vector<float> ring_;   // band-limited parts of the steps, by sample
    std::vector<float> enter_;  // whole steps that take over at a sample
    uint64_t position_ = 0;
    double level_ = 0;      // the sum of every step already entered
    double horizon_ = 0;    // edges before this time have been placed
    uint64_t settled_ = 0;  // the last placed edge reaches no sample from here on
    uint64_t late_ = 0;
    double amplitude_;  // the square wave's height

    // The square wave: on while connected, high half first.
    bool connected_ = false;
    uint16_t divisor_ = 0;
    bool high_ = false;
    double wave_level_ = 0;
    double origin_ = 0;   // time of the tone's first edge, in samples
    uint64_t ticks_ = 0;  // timer ticks from origin_ to the next edge
    double next_edge_ = 0;
};

}  // namespace pc
