// The stop and crash signals of a POSIX host, and its job control: a stop from the terminal
// (Ctrl+Z) and the program going on after it.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <vector>

#include "pc/machine/machine.h"
#include "pc/machine/stop.h"
#include "pc/machine/stop_signals.h"
#include "util/output_file.h"

namespace pc {
namespace {

// A crash: put the terminal back, then die of the signal as usual.
void on_crash(int sig)
{
    if (the_machine != nullptr) the_machine->stdin_keys.restore();
    wait_for_readers_again();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// An end that waits (an output whose reader stopped reading holds a write) waits no longer
// this long after the stop signal, and again each time as long, so that one signal always
// ends the program.
constexpr unsigned kStopGraceSeconds = 3;

// Ctrl+C, a closed terminal or a kill: the waits see it, play ends as if by a key and the
// program ends cleanly (files complete, terminal restored). However many more come (a
// closed terminal sends SIGHUP, SIGCONT and SIGHUP again), and when the grace time's alarm
// rings, every output is still completed: outputs that are no files stop waiting for their
// readers, and once the outputs are complete, what is left of the end is not waited for
// and the program ends by the first signal.
void on_stop(int sig)
{
    Machine* m = the_machine;
    if (m == nullptr) {
        on_crash(sig);
        return;
    }
    if (m->quit_signal == 0) {
        m->quit_signal = sig;
        m->quit_requested = true;
        alarm(kStopGraceSeconds);
        return;
    }
    if (outputs_complete()) {
        on_crash(m->quit_signal);
        return;
    }
    // The streams are looked at again, which may fail and set errno under a write that
    // has just failed and not yet read it.
    const int saved_errno = errno;
    stop_waiting_for_readers();
    alarm(kStopGraceSeconds);
    errno = saved_errno;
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
    // One stop at a time: signals that come together are taken one after the other, the
    // lowest first, never one inside another.
    std::vector<int> stops{SIGINT,    SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,  SIGALRM,
                           SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR,  SIGSTKFLT};
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) stops.push_back(sig);
    struct sigaction stop {};
    stop.sa_handler = on_stop;
    stop.sa_flags = SA_RESTART;
    sigemptyset(&stop.sa_mask);
    for (const int sig : stops) sigaddset(&stop.sa_mask, sig);
    for (const int sig : stops) sigaction(sig, &stop, nullptr);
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
