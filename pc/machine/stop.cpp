#include "pc/machine/stop.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "pc/machine/machine.h"
#include "pc/machine/stdio/console_text.h"
#include "pc/machine/stop_signals.h"
#include "util/output_file.h"

namespace pc {
namespace {

volatile std::sig_atomic_t stopping = 0;
volatile std::sig_atomic_t outputs_done = 0;
bool said_out_of_memory = false;

}  // namespace

void stop_machine()
{
    if (stopping) return;
    stopping = 1;
    Machine& m = machine();
    m.speaker.nosound(m.clock.now_ns());
    // Each output is closed as far as it can be, also when another one runs out of memory.
    for (auto it = m.shutdown_hooks.rbegin(); it != m.shutdown_hooks.rend(); ++it) {
        try {
            (*it)();
        } catch (const std::bad_alloc&) {
            if (!said_out_of_memory) std::fputs("zapnik: out of memory: an output is not complete\n", stderr);
            said_out_of_memory = true;
            m.run_faulted = true;
        }
    }
    m.shutdown_hooks.clear();
    outputs_done = 1;
    m.display.reset();
    m.stdin_keys.restore();
    m.trace.close();
}

bool outputs_complete() { return outputs_done != 0; }

void end_process(int status)
{
    Machine& m = machine();
    stop_machine();
    std::fflush(nullptr);
    wait_for_readers_again();
    if (status == 0 && (m.run_faulted || m.trace.failed())) status = 1;
    if (m.quit_signal != 0) end_by_signal(m.quit_signal);
    std::_Exit(status & 0xFF);
}

void out_of_memory()
{
    if (!said_out_of_memory) std::fputs("zapnik: out of memory: the program ends\n", stderr);
    said_out_of_memory = true;
    // That line says it all: the outputs that cannot be completed for want of memory now
    // are not said one by one.
    std::fflush(stderr);
    silence_standard_error();
    end_process(1);
}

void exit_program(Machine& m, int status)
{
    if (m.display) m.display->program_ending(m, status & 0xFF);
    end_process(status);
}

}  // namespace pc
