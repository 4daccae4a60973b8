#include "pc/machine/life.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "pc/machine/standard_output.h"
#include "pc/machine/standard_error.h"
#include "pc/machine/headless_display.h"
#include "pc/machine/host_files.h"
#include "pc/machine/machine.h"
#include "pc/capture/recordings.h"
#include "pc/capture/replay.h"

namespace pc {
namespace {

volatile std::sig_atomic_t stopping = 0;

// The folder that holds this file is the one all data files come from.
constexpr const char* kFirstDataFile = "znk.001";

[[noreturn]] void setting_error(const std::string& why)
{
    std::fprintf(stderr, "zapnik: %s\n", why.c_str());
    std::exit(2);
}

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

// Descriptors 0, 1 and 2 that the program was started without are opened on /dev/null, so
// that no file the machine opens takes their place and receives the program's text.
void open_standard_descriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) ::close(opened);  // cannot happen: the lowest is free
    }
}

// Every signal whose default action ends the process. The stop signals end play as a key
// does; the crash signals put the terminal back and die as usual.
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

}  // namespace

void start_machine(const Settings& settings, WindowFactory open_window)
{
    open_standard_descriptors();
    Machine& m = machine();
    std::string error;
    m.settings = settings;
    m.clock = Clock(m.settings.virtual_clock);

    auto script = KeyScript::parse(m.settings.key_script, error);  // checked with the settings
    if (!script) setting_error("ZAPNIK_KEYS: " + error);
    m.script = std::move(*script);
    choose_data_folder(kFirstDataFile, m.settings.data_dir);

    if (!connect_outputs(m, error)) setting_error(error);

    catch_ending_signals();
    m.console.utf8 = is_utf8_terminal(1);
    if (!m.settings.screensaver) m.stdin_keys.open(0, is_utf8_terminal(0));  // no key ends a screensaver
    route_error_output(m);

    if (m.settings.display == DisplayKind::window) {
        std::string why = "this build has no window display";
        if (open_window != nullptr) m.display = open_window(m, why);
        // A screensaver's window that cannot be drawn on is a bad argument, not a missing
        // screen; the outputs already made are completed on the way out.
        if (!m.display && m.settings.given_window.kind != GivenWindow::Kind::none) {
            std::fprintf(stderr, "zapnik: %s\n", why.c_str());
            end_process(2);
        }
        if (!m.display) {
            // No window means no screen to draw on: the adapter is missing.
            std::fprintf(stderr, "zapnik: no window: %s\n", why.c_str());
            m.settings.adapter = Adapter::none;
        }
    }
    if (!m.display) m.display = make_headless_display();

    m.script.deliver(0, m.keys);  // keys typed while the program loads
    follow_replay(m, 0);
    if (m.settings.screensaver) {  // no typed key reaches a screensaver: it types the one that starts play
        m.keys.shut_out_typed(true);
        m.keys.push_scripted(Key::character(' '));
    }
}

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
    if (m.quit_signal != 0) {
        std::signal(m.quit_signal, SIG_DFL);
        std::raise(m.quit_signal);
    }
    std::_Exit(status & 0xFF);
}

void exit_program(Machine& m, int status)
{
    if (m.display) m.display->program_ending(m, status & 0xFF);
    end_process(status);
}

}  // namespace pc
