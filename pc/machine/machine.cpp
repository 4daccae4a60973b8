/*
 * Creates the process's single machine on first request and dates the program's calls.
 */
#include "pc/machine/machine.h"

namespace pc {

Machine* the_machine = nullptr;

uint64_t Machine::timeline_ns() const
{
    const uint64_t now = clock.now_ns();
    const uint64_t slack = display ? display->wake_slack_ns() : kDefaultWakeSlackNs;
    // Due at 1000 with slack 50, 1049 gives 1000 but 1050 stays; before 1000 the unsigned
    // subtraction would wrap.
    return (now >= last_delay_due_ns && now - last_delay_due_ns < slack) ? last_delay_due_ns : now;
}

Machine& create_machine()
{
    if (the_machine == nullptr) the_machine = new Machine();  // lives for the whole process
    return *the_machine;
}

}  // namespace pc
