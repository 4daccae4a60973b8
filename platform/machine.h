// The one emulated PC that the program runs on: its devices and the state of its runtime.
// The public calls (video.h, input.h, sound.h, timer.h, runtime.h) all work on this.
#pragma once

#include <atomic>
#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/key_buffer.h"
#include "platform/key_script.h"
#include "platform/screen.h"
#include "platform/settings.h"
#include "platform/speaker.h"
#include "platform/stdin_keys.h"
#include "platform/trace.h"

namespace pc {

struct Machine {
    Settings settings;
    Clock clock;
    Screen screen;
    KeyBuffer keys;
    Speaker speaker;
    Trace trace;
    KeyScript script;
    StdinKeys stdin_keys;
    std::unique_ptr<Display> display;

    bool stdout_utf8 = false;  // standard output is a UTF-8 terminal
    // Everything the program writes to standard output, after line ends became CR LF.
    std::vector<std::function<void(std::string_view)>> text_sinks;
    // Run at exit, last registered first: flush files, close devices.
    std::vector<std::function<void()>> shutdown_hooks;

    uint64_t kbhit_calls = 0;
    uint64_t next_frame_ns = 0;
    // Set when the window is closed or a stop signal comes: the waits give up, play ends
    // as if by a key, and the program ends cleanly.
    std::atomic<bool> quit_requested = false;
    volatile std::sig_atomic_t quit_signal = 0;  // the signal that asked, if one did
    uint64_t last_delay_due_ns = 0;  // when the latest delay was due to end
    int draw_colour = 15;  // the graphics library's current colour and fill (solid only)
    int fill_colour = 15;
};

Machine& create_machine();
extern Machine* the_machine;

// The machine; set up by start_machine before the program's entry runs.
inline Machine& machine() { return the_machine != nullptr ? *the_machine : create_machine(); }

// Opens a window display, or gives null and says why (no desktop, no SDL...).
using WindowFactory = std::unique_ptr<Display> (*)(Machine& machine, std::string& why);

// Switches the devices on with these settings (read_command_line checked them). A trace
// file that cannot be written says why and exits 2. Without a window factory, or when it
// fails, the machine runs headless.
void start_machine(const Settings& settings, WindowFactory open_window = nullptr);
// Silences the speaker, restores the terminal, runs the shutdown hooks. Safe to call twice.
void stop_machine();

// Stops the machine and ends the process: with status, or, when a signal asked for the
// end, by that signal as usual.
[[noreturn]] void end_process(int status);

}  // namespace pc
