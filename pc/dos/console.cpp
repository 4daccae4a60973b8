/*
 * Text goes out in pieces that end at each BEL, and the beep's wait holds back what follows:
 * "a\ab" writes "a" and the BEL, rings, then writes "b".
 */
#include "pc/dos/console.h"

#include <algorithm>

#include "pc/machine/machine.h"
#include "pc/machine/waits.h"

namespace pc {

void write_console(Machine& m, std::string_view bytes)
{
    for (std::size_t bell = bytes.find('\a'); bell != std::string_view::npos; bell = bytes.find('\a')) {
        m.console.write(bytes.substr(0, bell + 1));
        ring_bell(m);
        bytes.remove_prefix(bell + 1);
    }
    if (!bytes.empty()) m.console.write(bytes);
}

void ring_bell(Machine& m)
{
    if (!m.settings.sound) return;
    constexpr uint64_t kMs = 1'000'000;
    const uint64_t start = m.timeline_ns();
    const uint64_t end = start + kBellMs * kMs;
    m.speaker.sound(kBellHz, start);
    wait_until_ns(m, end);
    // The stop time is held between start and end, so waking late does not lengthen the beep,
    // while a wait cut short ends it at the time reached.
    m.speaker.nosound(std::min(end, std::max(start, m.clock.now_ns())));
}

}  // namespace pc
