// The machine's clock: real monotonic time, or a virtual clock that only delays move.
#pragma once

#include <atomic>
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
    Clock(const Clock& other);
    Clock& operator=(const Clock& other);

    bool is_virtual() const { return virtual_; }
    // Nanoseconds since the machine started, less the time it was held. Any thread may ask.
    uint64_t now_ns() const;
    // Moves a virtual clock on; a real clock ignores it.
    void advance_ns(uint64_t ns);
    // Blocks (real clock) until now_ns() >= deadline_ns, or returns at once when it has passed
    // or the clock is held.
    void sleep_until_ns(uint64_t deadline_ns) const;

    // Stops a real clock where it stands until release, so that every deadline in machine
    // time keeps what it had left. A virtual clock stands still between delays anyway.
    void hold();
    void release();
    bool held() const { return (state_.load() & kHeld) != 0; }

private:
    static constexpr uint64_t kHeld = uint64_t{1} << 63;

    bool virtual_;
    uint64_t virtual_now_ns_ = 0;
    uint64_t start_ns_ = 0;
    // One word, so that another thread never sees half a change: while held, kHeld and the
    // time it stands at; else the real time the clock was held for, all told.
    std::atomic<uint64_t> state_{0};
};

}  // namespace pc
