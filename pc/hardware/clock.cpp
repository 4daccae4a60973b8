/*
 * Gives machine time in nanoseconds, either from the system's monotonic clock or from a virtual
 * count that only advance_ns moves. Reading, sleeping, holding and releasing a real clock all go
 * through one atomic word, whose top bit tells a standing time from a held total. A virtual clock
 * ignores holds and never sleeps.
 */
#include "pc/hardware/clock.h"

#include <cerrno>

namespace pc {

uint64_t monotonic_ns()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(ts.tv_nsec);
}

Clock::Clock(bool virtual_time) : virtual_(virtual_time), start_ns_(monotonic_ns()) {}

Clock::Clock(const Clock& other)
    : virtual_(other.virtual_),
      virtual_now_ns_(other.virtual_now_ns_),
      start_ns_(other.start_ns_),
      state_(other.state_.load())
{
}

Clock& Clock::operator=(const Clock& other)
{
    virtual_ = other.virtual_;
    virtual_now_ns_ = other.virtual_now_ns_;
    start_ns_ = other.start_ns_;
    state_.store(other.state_.load());
    return *this;
}

uint64_t Clock::now_ns() const
{
    if (virtual_) return virtual_now_ns_;
    const uint64_t state = state_.load();
    if (state & kHeld) return state & ~kHeld;
    return monotonic_ns() - start_ns_ - state;
}

void Clock::advance_ns(uint64_t ns)
{
    if (virtual_) virtual_now_ns_ += ns;
}

void Clock::sleep_until_ns(uint64_t deadline_ns) const
{
    const uint64_t state = state_.load();
    if (virtual_ || (state & kHeld)) return;
    // now_ns solved for monotonic time. Being absolute, it lets a sleep that a signal interrupts
    // start over without growing longer.
    const uint64_t absolute = start_ns_ + state + deadline_ns;
    const timespec ts = timespec_of_ns(absolute);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {}
}

void Clock::hold()
{
    if (virtual_ || held()) return;
    state_.store(now_ns() | kHeld);
}

void Clock::release()
{
    if (!held()) return;
    const uint64_t stood_at = state_.load() & ~kHeld;
    // Makes now_ns go on from stood_at: started at 100, held at 150, released at 180, the total is
    // 180 - 100 - 50 = 30.
    state_.store(monotonic_ns() - start_ns_ - stood_at);
}

}  // namespace pc
