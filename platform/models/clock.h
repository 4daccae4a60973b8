// The machine's clock: real monotonic time, or a virtual clock that only delays move.
#pragma once

#include <cstdint>
#include <ctime>

namespace pc {

// Nanoseconds of the system's monotonic clock: real time, whatever the machine's clock is.
uint64_t monotonic_ns();

// A span or a moment of ns nanoseconds, as the system's sleeping and polling calls take it.
inline timespec timespec_of_ns(uint64_t ns)
{
    return timespec{static_cast<time_t>(ns / 1'000'000'000u), static_cast<long>(ns % 1'000'000'000u)};
}

class Clock {
public:
    explicit Clock(bool virtual_time = false);

    bool is_virtual() const { return virtual_; }
    // Nanoseconds since the machine started.
    uint64_t now_ns() const;
    // Moves a virtual clock on; a real clock ignores it.
    void advance_ns(uint64_t ns);
    // Blocks (real clock) until now_ns() >= deadline_ns, or returns at once when it has passed.
    void sleep_until_ns(uint64_t deadline_ns) const;

private:
    bool virtual_;
    uint64_t virtual_now_ns_ = 0;
    uint64_t start_ns_ = 0;
};

}  // namespace pc
