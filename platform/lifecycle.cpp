#include "platform/lifecycle.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/console_output.h"
#include "platform/headless/headless_display.h"
#include "platform/machine.h"
#include "platform/outputs.h"

namespace pc {
namespace {

volatile std::sig_atomic_t stopping = 0;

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

// Ctrl+C, a closed terminal or a kill: the waits see it, play ends as if by a key and the
// program ends cleanly (files complete, terminal restored). A second one does not wait.
void on_stop(int sig)
{
    if (the_machine == nullptr || the_machine->quit_signal != 0) {
        on_crash(sig);
        return;
    }
    the_machine->quit_signal = sig;
    the_machine->quit_requested = true;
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

void start_machine(WindowFactory open_window)
{
    Machine& m = machine();
    std::string error;
    auto settings = read_settings(environment_lookup(), error);
    if (!settings) setting_error(error);
    m.settings = *settings;
    m.clock = Clock(m.settings.virtual_clock);

    auto script = KeyScript::parse(m.settings.key_script, error);
    if (!script) setting_error("ZAPNIK_KEYS: " + error);
    m.script = std::move(*script);

    if (!connect_outputs(m, error)) setting_error(error);

    std::signal(SIGPIPE, SIG_IGN);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(sig, on_stop);
    for (int sig : {SIGSEGV, SIGBUS, SIGABRT}) std::signal(sig, on_crash);
    std::signal(SIGFPE, on_divide_error);
    m.console.utf8 = is_utf8_terminal(1);
    m.stdin_keys.open(0, is_utf8_terminal(0));

    if (m.settings.display == DisplayKind::window) {
        std::string why = "this build has no window display";
        if (open_window != nullptr) m.display = open_window(m, why);
        if (!m.display) {
            // No window means no screen to draw on: the adapter is missing.
            std::fprintf(stderr, "zapnik: no window: %s\n", why.c_str());
            m.settings.adapter = Adapter::none;
        }
    }
    if (!m.display) m.display = make_headless_display();

    m.script.deliver(0, m.keys);  // keys typed while the program loads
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
