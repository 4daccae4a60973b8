#include "pc/machine/start.h"

#include <cstdio>
#include <cstdlib>

#include "pc/machine/headless_display.h"
#include "pc/machine/host_files.h"
#include "pc/machine/machine.h"
#include "pc/machine/stdio/console_text.h"
#include "pc/machine/stdio/standard_error.h"
#include "pc/machine/stdio/standard_output.h"
#include "pc/machine/stop.h"
#include "pc/machine/stop_signals.h"

namespace pc {
namespace {

// The folder that holds this file is the one all data files come from.
constexpr const char* kFirstDataFile = "znk.001";

[[noreturn]] void setting_error(const std::string& why)
{
    std::fprintf(stderr, "zapnik: %s\n", why.c_str());
    std::exit(2);
}

}  // namespace

void prepare_machine(Machine& m, const Settings& settings)
{
    prepare_standard_streams();
    std::string error;
    m.settings = settings;
    m.adapter = settings.adapter;
    m.clock = Clock(m.settings.virtual_clock);

    auto script = KeyScript::parse(m.settings.key_script, error);  // checked with the settings
    if (!script) setting_error(setting_name(m.settings, SettingId::keys) + ": " + error);
    m.script = std::move(*script);
    choose_data_folder(kFirstDataFile, m.settings.data_dir, setting_name(m.settings, SettingId::data));
}

StartOutcome switch_on_machine(Machine& m, WindowFactory open_window)
{
    catch_ending_signals();
    m.console.terminal = is_terminal(1);
    m.console.utf8 = is_utf8_terminal(1);
    if (!m.settings.screensaver) m.stdin_keys.open(0, is_utf8_terminal(0));  // no key ends a screensaver
    route_error_output(m);

    StartOutcome outcome = StartOutcome::as_set;
    if (m.settings.display == DisplayKind::window) {
        std::string error = "this build has no window display";
        if (open_window != nullptr) m.display = open_window(m, error);
        // A screensaver's window that cannot be drawn on is a bad argument, not a missing
        // screen; the outputs already made are completed on the way out.
        if (!m.display && m.settings.manager_window.kind != ManagerWindow::Kind::none) {
            std::fprintf(stderr, "zapnik: %s\n", error.c_str());
            end_process(2);
        }
        if (!m.display) {
            std::fprintf(stderr, "zapnik: no window: %s\n", error.c_str());
            outcome = StartOutcome::no_window;
            m.adapter = Adapter::none;  // no screen to draw on
        }
    }
    if (!m.display) m.display = make_headless_display();

    m.script.deliver(0, m.keys);   // keys typed while the program loads
    if (m.settings.screensaver) {  // no typed key reaches a screensaver: it types the one that starts play
        m.keys.shut_out_typed(true);
        m.keys.push_scripted(Key::character(' '));
    }
    return outcome;
}

}  // namespace pc
