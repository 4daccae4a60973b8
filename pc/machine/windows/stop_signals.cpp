// The stop requests of a Windows console (Ctrl+C, Ctrl+Break, its window closed, the user
// logging off, the system shutting down) and the crash signals of Windows' C runtime.
#include <windows.h>

#include <io.h>

#include <csignal>

#include "pc/machine/machine.h"
#include "pc/machine/stop_signals.h"

namespace pc {
namespace {

// How a process that a console event ended ends on Windows.
constexpr UINT kEndedByConsole = 0xC000013A;  // STATUS_CONTROL_C_EXIT

// An end that cannot finish (an output that takes no more holds a write) is cut short this
// long after the request, so that one request always ends the program.
constexpr DWORD kStopGraceMs = 3000;

HANDLE stop_event = nullptr;  // set once a stop is asked for: it wakes every wait

void on_crash(int sig)
{
    if (the_machine != nullptr) the_machine->stdin_keys.restore();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// An integer division by zero ends the program as the runtime's handler does.
void on_divide_error(int)
{
    if (the_machine != nullptr) the_machine->stdin_keys.restore();
    static const char message[] = "Divide error\n";
    [[maybe_unused]] const int written = _write(2, message, sizeof message - 1);
    _exit(3);
}

int signal_of(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT: return SIGINT;
    case CTRL_BREAK_EVENT: return SIGBREAK;
    default: return SIGTERM;  // the console closed, the user logging off, the system shutting down
    }
}

// Runs on a thread of its own, one for each event: the waits see the request, play ends as
// if by a key and the program ends cleanly. A second request does not wait, nor does the
// end of the grace time.
BOOL WINAPI on_console_event(DWORD event)
{
    if (the_machine == nullptr || the_machine->quit_signal != 0) {
        if (the_machine != nullptr) the_machine->stdin_keys.restore();
        ExitProcess(kEndedByConsole);
    }
    the_machine->quit_signal = signal_of(event);
    the_machine->quit_requested = true;
    SetEvent(stop_event);
    Sleep(kStopGraceMs);
    the_machine->stdin_keys.restore();
    ExitProcess(kEndedByConsole);
}

}  // namespace

void catch_ending_signals()
{
    stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(on_console_event, TRUE);
    for (int sig : {SIGSEGV, SIGILL, SIGABRT}) std::signal(sig, on_crash);
    std::signal(SIGFPE, on_divide_error);
}

WakeSource stop_wake_source() { return stop_event; }

void end_by_signal(int) { ExitProcess(kEndedByConsole); }

}  // namespace pc
