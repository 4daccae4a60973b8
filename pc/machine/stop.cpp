#include "pc/machine/stop.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "pc/machine/machine.h"
#include "pc/machine/stop_signals.h"

namespace pc {
namespace {

volatile std::sig_atomic_t stopping = 0;

}  // namespace

void stop_machine()
{
    if (stopping) return;
    stopping = 1;
    Machine& m = machine();
    m.speaker.nosound(m.clock.now_ns());
    for (auto it = m.shutdown_hooks.rbegin(); it != m.shutdown_hooks.rend(); ++it) (*it)();
    m.shutdown_hooks.clear();
    m.display.reset();
    m.stdin_keys.restore();
    m.trace.close();
}

void end_process(int status)
{
    Machine& m = machine();
    stop_machine();
    std::fflush(nullptr);
    if (m.quit_signal != 0) end_by_signal(m.quit_signal);
    std::_Exit(status & 0xFF);
}

void exit_program(Machine& m, int status)
{
    if (m.display) m.display->program_ending(m, status & 0xFF);
    end_process(status);
}

}  // namespace pc
