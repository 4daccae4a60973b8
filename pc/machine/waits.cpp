#include "pc/machine/waits.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "pc/machine/machine.h"
#include "pc/machine/stop.h"

namespace pc {
namespace {

constexpr uint64_t kMs = 1'000'000;

// Pause holds the program inside the wait it is in, until the key that ends the hold. The
// machine's clock stands still meanwhile, so the wait, the frame pacing and a tone that was
// sounding go on afterwards for the time they had left. Standard input waits its turn.
void hold_while_paused(Machine& m)
{
    if (!m.bios_hold.held()) return;
    m.clock.hold();
    while (m.bios_hold.held()) {
        if (m.quit_requested || !m.display || !m.display->delivers_keys()) {
            m.bios_hold.end();
            break;
        }
        m.display->idle_until(m, kForeverNs, kNoWakeSource);
        m.display->pump(m);
    }
    m.clock.release();
}

void service(Machine& m)
{
    if (!m.wait_watchers.empty()) {
        const uint64_t at_ns = m.timeline_ns();
        m.service_due_ns = kForeverNs;
        for (const auto& watch : m.wait_watchers) watch(at_ns);
    }
    m.stdin_keys.pull(m.keys, monotonic_ns());
    if (m.display) m.display->pump(m);
    hold_while_paused(m);
}

// What the program has drawn shows from the moment it waits: those who record the screen
// are told then. Nothing changes the screen while the machine waits.
void screen_shown(Machine& m)
{
    if (m.screen_watchers.empty() || !m.screen.active()) return;
    const uint64_t at_ns = m.timeline_ns();
    for (const auto& watch : m.screen_watchers) watch(m.screen, at_ns);
}

// Until machine time due_ns, with the screen's watchers told already.
void sleep_until_ns(Machine& m, uint64_t due_ns)
{
    if (m.clock.is_virtual()) {
        const uint64_t now = m.clock.now_ns();
        if (now < due_ns) m.clock.advance_ns(due_ns - now);
        service(m);
        return;
    }
    sleep_serviced(m, due_ns, false);
}

// When standard input wants to be looked at again without new bytes, in machine time.
uint64_t input_wake_ns(Machine& m)
{
    const uint64_t wake = m.stdin_keys.wake_ns();
    if (wake == kForeverNs) return kForeverNs;
    const uint64_t now = monotonic_ns();
    return m.clock.now_ns() + (wake > now ? wake - now : 0);
}

}  // namespace

void sleep_serviced(Machine& m, uint64_t deadline_ns, bool until_key)
{
    for (;;) {
        service(m);
        if (m.quit_requested || (until_key && m.keys.has_code())) return;
        if (deadline_ns != kForeverNs && m.clock.now_ns() >= deadline_ns) return;
        const uint64_t wake_ns = std::min(deadline_ns, input_wake_ns(m));
        // The streamed outputs keep up with a long wait, such as the title's for a key, on
        // the real clock; virtual time stands still while waiting.
        const uint64_t idle_ns = m.clock.is_virtual() ? wake_ns : std::min(wake_ns, m.service_due_ns);
        if (m.display) {
            m.display->idle_until(m, idle_ns, m.stdin_keys.wake_source(m.keys));
        } else {
            if (wake_ns == kForeverNs) return;  // nothing can wake us: the caller decides
            m.clock.sleep_until_ns(idle_ns);
        }
    }
}

void wait_ms(Machine& m, uint16_t ms)
{
    if (ms == 0) return;
    screen_shown(m);  // before the delay's due time moves the timeline on
    const uint64_t due = m.timeline_ns() + ms * kMs;
    m.last_delay_due_ns = due;
    sleep_until_ns(m, due);
}

void wait_until_ns(Machine& m, uint64_t due_ns)
{
    screen_shown(m);
    sleep_until_ns(m, due_ns);
}

uint8_t wait_for_code(Machine& m)
{
    screen_shown(m);
    for (;;) {
        service(m);
        if (m.keys.has_code()) return m.keys.take_code();
        if (m.quit_requested) {
            // The window was closed: during play that is the key that ends it; before, the end.
            if (m.screen.active()) return 27;
            end_process(0);
        }
        if (!m.stdin_keys.live() && !m.display->delivers_keys()) {
            std::fflush(stdout);
            std::fputs(
                "zapnik: waiting for a key, but none can come: standard input has ended "
                "and there is no window\n",
                stderr);
            exit_program(m, 1);
        }
        sleep_serviced(m, kForeverNs, true);
    }
}

void pace_frame(Machine& m)
{
    screen_shown(m);
    const unsigned fps = m.settings.fps;
    if (fps == 0) {
        service(m);
        return;
    }
    const uint64_t period = 1'000'000'000u / fps;
    if (m.clock.is_virtual()) {
        m.clock.advance_ns(period);
        service(m);
        return;
    }
    const uint64_t now = m.clock.now_ns();
    if (m.next_frame_ns == 0 || now > m.next_frame_ns + period) m.next_frame_ns = now;  // fell behind
    m.next_frame_ns += period;
    // A key ends the wait at once, so the poll that follows sees it a frame sooner; the
    // frame's deadline stays where it was.
    sleep_serviced(m, m.next_frame_ns, true);
}

}  // namespace pc
