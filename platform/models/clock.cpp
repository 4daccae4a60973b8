/*
 * Reads and waits on the system's monotonic clock, counting from construction, or keeps a counter
 * that moves only through advance_ns.
 */
#include "platform/models/clock.h"

#include <cerrno>

namespace pc {

uint64_t monotonic_ns()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(ts.tv_nsec);
}

Clock::Clock(bool virtual_time) : virtual_(virtual_time), start_ns_(monotonic_ns()) {}

uint64_t Clock::now_ns() const { return virtual_ ? virtual_now_ns_ : monotonic_ns() - start_ns_; }

void Clock::advance_ns(uint64_t ns)
{
    if (virtual_) virtual_now_ns_ += ns;
}

void Clock::sleep_until_ns(uint64_t deadline_ns) const
{
    if (virtual_) return;
    const uint64_t absolute = start_ns_ + deadline_ns;
    const timespec ts = timespec_of_ns(absolute);
    // The deadline is absolute, so sleeping again after a signal adds no drift.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

}  // namespace pc
