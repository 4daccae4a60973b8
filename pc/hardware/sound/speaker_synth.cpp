#include "pc/hardware/sound/speaker_synth.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace pc {
namespace {

constexpr int kPhases = 256;  // table points per sample
constexpr int kTableSize = 2 * SpeakerSynth::kHalfWidth * kPhases + 1;
constexpr double kCutoff = 20000.0 / SpeakerSynth::kRate;  // cycles per sample
constexpr double kKaiserBeta = 7.5;
constexpr double kSamplesPerTick = static_cast<double>(SpeakerSynth::kRate) / kTimerHz;

double bessel_i0(double x)
{
    double sum = 1, term = 1;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

// The Kaiser-windowed sinc low-pass, at table point i.
double windowed_sinc(int i)
{
    const double w = SpeakerSynth::kHalfWidth;
    const double x = i / static_cast<double>(kPhases) - w;
    const double arg = 2 * std::numbers::pi * kCutoff * x;
    const double sinc = x == 0 ? 1 : std::sin(arg) / arg;
    const double r = x / w;
    const double window = bessel_i0(kKaiserBeta * std::sqrt(std::max(0.0, 1 - r * r))) / bessel_i0(kKaiserBeta);
    return sinc * window;
}

// Gives each table point's running integral of the low-pass (trapezoids) to take(i, sum).
template <class Take>
void integrate_low_pass(Take take)
{
    double sum = 0, before = windowed_sinc(0);
    take(0, sum);
    for (int i = 1; i < kTableSize; ++i) {
        const double here = windowed_sinc(i);
        sum += (before + here) / 2;
        take(i, sum);
        before = here;
    }
}

// The band-limited unit step: the running integral of a Kaiser-windowed sinc low-pass,
// from 0 at -kHalfWidth samples to 1 at +kHalfWidth. It is made in place, in two passes
// (the integral's total, then each point over it), so that making it takes no memory
// besides the table: working arrays on the stack would need a quarter of a megabyte, more
// than a stack may grow by when memory is short.
float step_values[kTableSize];

const float* step_table()
{
    static const bool made = [] {
        double total = 0;
        integrate_low_pass([&](int, double sum) { total = sum; });
        integrate_low_pass([&](int i, double sum) { step_values[i] = static_cast<float>(sum / total); });
        return true;
    }();
    (void)made;
    return step_values;
}

// Timer ticks of the half wave that starts now: the high half is the longer one when the
// divisor is odd.
uint64_t half_ticks(uint16_t divisor, bool high) { return high ? (divisor + 1u) / 2 : divisor / 2u; }

}  // namespace

SpeakerSynth::SpeakerSynth(unsigned volume)
    : ring_(1 << 16, 0.0f),
      enter_(1 << 16, 0.0f),
      amplitude_(kAmplitude * std::min(volume, kMaxVolume) / kDefaultVolume)
{
    step_table();
}

void SpeakerSynth::add(const SpeakerTransition& transition) { pending_.push_back(transition); }

void SpeakerSynth::step(double at, double height)
{
    if (height == 0) return;
    const float* table = step_table();
    const double first = std::floor(at - kHalfWidth) + 1;  // the first sample it reaches
    const auto n0 = static_cast<uint64_t>(std::max(first, static_cast<double>(position_)));
    const double last = std::floor(at + kHalfWidth);
    for (auto n = n0; static_cast<double>(n) <= last; ++n) {
        const double pos = (static_cast<double>(n) - at + kHalfWidth) * kPhases;
        const auto i = static_cast<int>(pos);
        const double f = pos - i;
        const double s = i + 1 < kTableSize ? table[i] + (table[i + 1] - table[i]) * f : 1.0;
        ring_[slot(n)] += static_cast<float>(height * s);
    }
    const auto after = static_cast<uint64_t>(std::max(last + 1, static_cast<double>(position_)));
    enter_[slot(after)] += static_cast<float>(height);
    settled_ = std::max(settled_, after + 1);
}

uint64_t SpeakerSynth::quiet_until() const
{
    if (connected_ || position_ < settled_) return position_;
    if (pending_.empty()) return UINT64_MAX;
    const double next = std::max(time_in_samples(pending_.front().time_ns), horizon_);
    const double until = std::floor(next) - kHalfWidth;
    return until > static_cast<double>(position_) ? static_cast<uint64_t>(until) : position_;
}

void SpeakerSynth::apply(double at, uint16_t divisor)
{
    if (divisor == 0) {
        if (!connected_) return;
        connected_ = false;
        step(at, -wave_level_);
        wave_level_ = 0;
        return;
    }
    if (connected_) {  // a new count: the half wave under way finishes, then the new pitch
        divisor_ = divisor;
        return;
    }
    connected_ = true;
    divisor_ = divisor;
    high_ = true;
    step(at, amplitude_ - wave_level_);
    wave_level_ = amplitude_;
    origin_ = at;
    ticks_ = half_ticks(divisor_, true);
    next_edge_ = origin_ + ticks_ * kSamplesPerTick;
}

void SpeakerSynth::edges_until(double limit)
{
    constexpr double kNever = std::numeric_limits<double>::infinity();
    for (;;) {
        double at_transition = kNever;
        if (!pending_.empty()) {
            at_transition = time_in_samples(pending_.front().time_ns);
            if (at_transition < horizon_) {
                ++late_;
                at_transition = horizon_;
            }
        }
        const double at_edge = connected_ ? next_edge_ : kNever;
        const double at = std::min(at_transition, at_edge);
        if (at >= limit) break;
        horizon_ = at;
        if (at_transition <= at_edge) {
            apply(at_transition, pending_.front().divisor);
            pending_.pop_front();
            continue;
        }
        high_ = !high_;
        const double target = high_ ? amplitude_ : -amplitude_;
        step(at_edge, target - wave_level_);
        wave_level_ = target;
        ticks_ += half_ticks(divisor_, high_);
        next_edge_ = origin_ + ticks_ * kSamplesPerTick;
    }
    horizon_ = std::max(horizon_, limit);
}

void SpeakerSynth::render(int16_t* out, std::size_t n)
{
    constexpr std::size_t kChunk = 8192;
    while (n > 0) {
        const std::size_t count = std::min(n, kChunk);
        edges_until(static_cast<double>(position_ + count) + kHalfWidth);
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t s = slot(position_);
            level_ += enter_[s];
            const double v = level_ + ring_[s];
            ring_[s] = 0;
            enter_[s] = 0;
            ++position_;
            if (out != nullptr) out[k] = static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
        }
        if (out != nullptr) out += count;
        n -= count;
    }
}

void SpeakerSynth::skip_to(uint64_t to)
{
    if (to > position_) render(nullptr, static_cast<std::size_t>(to - position_));
}

}  // namespace pc
