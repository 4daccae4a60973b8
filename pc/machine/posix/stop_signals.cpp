// The stop and crash signals of a POSIX host.
#include <unistd.h>

#include <csignal>

#include "pc/machine/machine.h"
#include "pc/machine/stop_signals.h"

namespace pc {
namespace {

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
    // A file grown to the size limit is a full disk to its output, whose write fails and
    // says so; the program goes on.
    std::signal(SIGXFSZ, SIG_IGN);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
                    SIGPWR, SIGSTKFLT})
        std::signal(sig, on_stop);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) std::signal(sig, on_stop);
    for (int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGTRAP, SIGSYS}) std::signal(sig, on_crash);
    std::signal(SIGFPE, on_divide_error);
}

WakeSource stop_wake_source() { return kNoWakeSource; }

void end_by_signal(int sig)
{
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace pc
