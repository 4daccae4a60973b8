#include "pc/machine/stop.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "pc/machine/machine.h"

namespace pc {
namespace {

volatile std::sig_atomic_t stopping = 0;
bool said_out_of_memory = false;

// A crash: put the terminal back, then die of the signal as usual.
void on_crash(int sig)
{
    if (the_machine != nullptr) the_machine->stdin_keys.restore();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// An end that cannot finish (an output whose reader stopped reading holds a write) is cut
// short this long after the stop signal, so that one signal always ends the program.
constexpr unsigned kStopGraceSeconds = 3;

// Ctrl+C, a closed terminal or a kill: the waits see it, play ends as if by a key and the
// program ends cleanly (files complete, terminal restored). A second one does not wait, nor
// does the grace time's alarm; either ends the program by the first signal.
void on_stop(int sig)
{
    if (the_machine == nullptr || the_machine->quit_signal != 0) {
        const int first = the_machine != nullptr ? static_cast<int>(the_machine->quit_signal) : 0;
        on_crash(first != 0 ? first : sig);
        return;
    }
    the_machine->quit_signal = sig;
    the_machine->quit_requested = true;
    alarm(kStopGraceSeconds);
}

// An integer division by zero ends the program as the runtime's handler does.
void on_divide_error(int)
{
    if (the_machine != nullptr) the_machine->stdin_keys.restore();
    static const char message[] = "Divide error\n";
    [[maybe_unused]] const auto written = write(2, message, sizeof message - 1);
    _exit(3);
}

}  // namespace

void catch_ending_signals()
{
    std::signal(SIGPIPE, SIG_IGN);  // a closed output loses text, it does not end the program
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                    SIGXFSZ, SIGIO, SIGPWR, SIGSTKFLT})
        std::signal(sig, on_stop);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) std::signal(sig, on_stop);
    for (int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGTRAP, SIGSYS}) std::signal(sig, on_crash);
    std::signal(SIGFPE, on_divide_error);
}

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
    m.display.reset();
    m.stdin_keys.restore();
    m.trace.close();
}

void end_process(int status)
{
    Machine& m = machine();
    stop_machine();
    std::fflush(nullptr);
    if (status == 0 && (m.run_faulted || m.trace.failed())) status = 1;
    if (m.quit_signal != 0) {
        std::signal(m.quit_signal, SIG_DFL);
        std::raise(m.quit_signal);
    }
    std::_Exit(status & 0xFF);
}

void out_of_memory()
{
    if (!said_out_of_memory) std::fputs("zapnik: out of memory: the program ends\n", stderr);
    said_out_of_memory = true;
    // That line says it all: the outputs that cannot be completed for want of memory now
    // are not said one by one.
    std::fflush(stderr);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0 && null != STDERR_FILENO) dup2(null, STDERR_FILENO), ::close(null);
    end_process(1);
}

void exit_program(Machine& m, int status)
{
    if (m.display) m.display->program_ending(m, status & 0xFF);
    end_process(status);
}

}  // namespace pc
