// The one emulated PC that the program runs on: its devices and the state of its runtime.
// The public calls (pc/dos/graphics.h, pc/dos/runtime.h) all work on this.
#pragma once

#include <atomic>
#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/formats/key_script.h"
#include "pc/formats/wav_file.h"
#include "pc/hardware/clock.h"
#include "pc/hardware/keyboard/bios_hold.h"
#include "pc/hardware/keyboard/key_buffer.h"
#include "pc/hardware/sound/speaker.h"
#include "pc/hardware/video/screen.h"
#include "pc/machine/display.h"
#include "pc/machine/heap.h"
#include "pc/machine/stdio/standard_output.h"
#include "pc/machine/stdio/stdin_keys.h"
#include "pc/machine/trace.h"
#include "pc/settings/settings.h"

namespace pc {

struct Machine {
    Settings settings;
    // The display adapter installed: the setting's, or none when there is no screen to draw on.
    Adapter adapter = Adapter::vga;
    Clock clock;
    Screen screen;
    KeyBuffer keys;
    BiosHold bios_hold;  // keys typed on a display go in through it
    Speaker speaker;
    Trace trace;
    KeyScript script;
    StdinKeys stdin_keys;
    StandardOutput console;
    std::unique_ptr<Display> display;

    // Told what the graphics screen shows at each wait, and the machine time it shows from.
    std::vector<std::function<void(const Screen&, uint64_t at_ns)>> screen_watchers;
    // Told the machine time at each wait, whatever the screen shows: the streamed outputs
    // keep themselves whole up to it.
    std::vector<std::function<void(uint64_t at_ns)>> wait_watchers;
    // The machine time by which a wait that nothing else ends is to be serviced again, as
    // the wait watchers ask (UINT64_MAX: none does): the streamed outputs keep up with the
    // time a long wait takes. Each service starts it anew.
    uint64_t service_due_ns = UINT64_MAX;
    // Called while graphics are on, just before closegraph switches them off.
    std::vector<std::function<void(const Screen&)>> graphics_closing;
    // Run at exit, last registered first: flush files, close devices.
    std::vector<std::function<void()>> shutdown_hooks;

    // Most samples a WAV recording holds: the format's limit (smaller in tests).
    uint64_t wav_max_samples = WavFile::kMaxSamples;
    // A FIFO named as the snapshot, opened at start so that the program never waits for a
    // reader; -1 when the snapshot is a plain file, opened when graphics close.
    int snapshot_fd = -1;

    // The runtime's own state.
    Heap heap;
    uint32_t rand_state = 1;
    uint64_t kbhit_calls = 0;
    bool key_at_last_poll = false;      // so whether a key or a quit ended play is known later
    std::optional<uint32_t> time_read;  // the first answer of time(), which seeds the bugs
    uint64_t next_frame_ns = 0;
    uint64_t last_delay_due_ns = 0;  // when the latest delay was due to end
    int draw_colour = 15;            // the graphics library's current colour and fill (solid only)
    int fill_colour = 15;

    // Set when the window is closed or a stop signal comes: the waits give up, play ends
    // as if by a key, and the program ends cleanly.
    std::atomic<bool> quit_requested = false;
    volatile std::sig_atomic_t quit_signal = 0;  // the signal that asked, if one did
    // An output that was asked for is not complete (it could not be written, the display
    // went away), or a replay ended otherwise than its run: the program's status says so,
    // 1 where it would be 0.
    bool run_faulted = false;
    // The printable text of the program's last write to standard output that had any: the
    // score line at the end, which the program prints with one call.
    std::string last_line;

    // Machine time at which the program's current call happens. Right after a delay this is
    // the delay's due time, so speaker transitions land exactly where the program meant them.
    uint64_t timeline_ns() const;
};

Machine& create_machine();
extern Machine* the_machine;

// The machine; started before the program's entry runs.
inline Machine& machine() { return the_machine != nullptr ? *the_machine : create_machine(); }

}  // namespace pc
