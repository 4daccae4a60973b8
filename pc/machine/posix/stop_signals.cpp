// The stop and crash signals of a POSIX host, and its job control: a stop from the terminal
// (Ctrl+Z) and the program going on after it.
#include <unistd.h>

#include <cerrno>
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

// Ctrl+Z: the terminal goes back to the shell as it was, the program stops as usual, and
// when it goes on (fg) the terminal is raw again.
void on_terminal_stop(int sig)
{
    const int saved_errno = errno;
    if (the_machine != nullptr) the_machine->stdin_keys.hold();
    std::signal(sig, SIG_DFL);
    sigset_t stop{};
    sigemptyset(&stop);
    sigaddset(&stop, sig);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    std::raise(sig);  // stopped here until continued
    std::signal(sig, on_terminal_stop);
    if (the_machine != nullptr) the_machine->stdin_keys.resume();
    errno = saved_errno;
}

// Continued after any stop (one that could not be caught, too): the terminal, which the
// shell may have set back meanwhile, is raw again.
void on_continue(int)
{
    const int saved_errno = errno;
    if (the_machine != nullptr) the_machine->stdin_keys.resume();
    errno = saved_errno;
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
    std::signal(SIGTSTP, on_terminal_stop);
    std::signal(SIGCONT, on_continue);
    std::signal(SIGFPE, on_divide_error);
}

WakeSource stop_wake_source() { return kNoWakeSource; }

void end_by_signal(int sig)
{
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace pc
