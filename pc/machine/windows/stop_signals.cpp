// The stop requests of a Windows console (Ctrl+C, Ctrl+Break, its window closed, the user
// logging off, the system shutting down) and the crash signals of Windows' C runtime.
#include <windows.h>

#include <io.h>

#include <csignal>

#include "pc/machine/machine.h"
#include "pc/machine/stop.h"
#include "pc/machine/stop_signals.h"
#include "util/output_file.h"

namespace pc {
namespace {

// How a process that a console event ended ends on Windows.
constexpr UINT kEndedByConsole = 0xC000013A;  // STATUS_CONTROL_C_EXIT

// An end that waits (an output that takes no more holds a write) waits no longer this long
// after the request, and again each time as long, so that one request always ends the
// program.
constexpr DWORD kStopGraceMs = 3000;

HANDLE stop_event = nullptr;   // set once a stop is asked for: it wakes every wait
HANDLE main_thread = nullptr;  // the machine's, whose waiting write a stop cuts short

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

// Outputs that are no files stop waiting for their readers: the write the machine waits in
// is cancelled, and the writes after it fail where they would wait.
void stop_waiting()
{
    stop_waiting_for_readers();
    if (main_thread != nullptr) CancelSynchronousIo(main_thread);
}

[[noreturn]] void end_now()
{
    the_machine->stdin_keys.restore();
    ExitProcess(kEndedByConsole);
}

// Runs on a thread of its own, one for each event: the waits see the request, play ends as
// if by a key and the program ends cleanly, every output completed. A second request, and
// each grace time that passes, stop the waits for the readers of outputs that are no files;
// once the outputs are complete, what is left of the end is not waited for. A handler never
// returns: the console's closing would end the process at once.
BOOL WINAPI on_console_event(DWORD event)
{
    if (the_machine == nullptr) ExitProcess(kEndedByConsole);
    if (the_machine->quit_signal == 0) {
        the_machine->quit_signal = signal_of(event);
        the_machine->quit_requested = true;
        SetEvent(stop_event);
    } else if (outputs_complete()) {
        end_now();
    } else {
        stop_waiting();
    }
    for (;;) {
        Sleep(kStopGraceMs);
        if (outputs_complete()) end_now();
        stop_waiting();
    }
}

}  // namespace

void catch_ending_signals()
{
    stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    main_thread = OpenThread(THREAD_TERMINATE, FALSE, GetCurrentThreadId());
    SetConsoleCtrlHandler(on_console_event, TRUE);
    for (int sig : {SIGSEGV, SIGILL, SIGABRT}) std::signal(sig, on_crash);
    std::signal(SIGFPE, on_divide_error);
}

WakeSource stop_wake_source() { return stop_event; }

void end_by_signal(int) { ExitProcess(kEndedByConsole); }

}  // namespace pc
