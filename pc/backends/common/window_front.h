// What the window and the Windows window share, between the machine and the host's window:
// the picture shown at most every few ms (window_timing.h), the waits' budget, the machine's
// hotkeys, the notice and the keys over the picture, the title while the program is held,
// and the last screen that waits for a key. A back end derives from it and gives the hooks
// for what its host does its own way: full screen, the window's size, painting, the title
// and the wait for the host's events.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "pc/backends/common/window_timing.h"
#include "pc/capture/hotkey_gif.h"
#include "pc/capture/hotkey_video.h"
#include "pc/hardware/keyboard/key_meaning.h"
#include "pc/machine/display.h"
#include "pc/machine/text_console.h"
#include "pc/render/overlay.h"
#include "pc/render/presenter.h"
#include "pc/render/shown_frame.h"

namespace pc {

inline constexpr const char* kWindowTitle = "Zapnik";
// How long a notice shows (where a screenshot went, the look).
inline constexpr std::chrono::milliseconds kNoticeTime{2000};

// A key going down in the window, as its host tells it.
struct WindowKey {
    uint64_t id = 0;           // the host's code for the key, which its repeats share
    bool repeat = false;       // a repeat of a key held down
    bool modifier = false;     // Shift, Ctrl, Alt, the system keys, the locks
    bool text_counts = false;  // the character of the host's text event that follows is typed
    KeyMeaning meaning;
};

struct WindowSize {
    int width = 0, height = 0;
};

class WindowFront : public Display {
public:
    // Waits within the budget (window_timing.h): on the clock, or for the host's events.
    void idle_until(Machine& machine, uint64_t deadline_ns, WakeSource wake) override;
    // Shows the last screen; started without a terminal to show it, it stays up until a key,
    // with what the program told the user (told_user.h) in a box under the program's text.
    void program_ending(Machine& machine, int status) override;

protected:
    WindowFront();
    ~WindowFront() override = default;

    // The hooks.
    virtual void toggle_fullscreen() = 0;
    // The window's inside, in pixels.
    virtual WindowSize window_size() const = 0;
    // Draws frame (all of it, or what changed since) through presenter, with the overlay over
    // it, and shows it; false when the window has nothing to draw on now.
    virtual bool paint(Presenter& presenter, const Frame& frame, const Overlay& overlay, bool all) = 0;
    // Whether a frame can go to the host now. A host that paces its windows' frames (a
    // Wayland compositor, which says when it has shown the last one) answers false until
    // then: the change waits without a turn of its own, and the host's word ends the wait.
    virtual bool ready_to_paint() { return true; }
    virtual void set_title(const char* utf8) = 0;
    // Waits for the host's events for left_ns (-1: no limit), or until wake is ready.
    virtual void wait_for_events(Machine& machine, uint64_t deadline_ns, int64_t left_ns, WakeSource wake) = 0;

    // The machine's look and text screen, once the window is open.
    void start(Machine& machine);
    // Shows what changed, in its turn; now: at once, all the same.
    void present(Machine& machine, bool now);
    // Types the key, or does the hotkey it is; the key that takes the keys down does nothing.
    void take_key(Machine& machine, const WindowKey& key);
    // Whether the character of the host's text event that follows the latest key is typed.
    bool takes_text() const { return text_counts_; }
    // The title tells when the BIOS holds the program.
    void follow_hold(const Machine& machine);
    // The notice stays up for a while over the picture, then the picture is shown whole.
    void show_notice(const std::string& text, std::chrono::milliseconds shown = kNoticeTime);
    // All of the picture is drawn at the next present (the window was uncovered, resized).
    void redraw_all() { redraw_all_ = true; }
    // The window is gone (its display was lost): nothing more is shown.
    void lose_window() { lost_ = true; }
    bool lost() const { return lost_; }
    // The window closes: the GIF and the video it records are ended.
    void stop_recordings()
    {
        gif_.stop();
        video_.stop();
    }

private:
    // What the machine shows now: the graphics screen while it is on, else the text screen.
    Frame frame(Machine& machine);
    void hotkey(Machine& machine, Hotkey hotkey, bool repeat);
    void screenshot(Machine& machine);

    std::shared_ptr<TextConsole> console_;
    ShownFrame frame_;
    Presenter presenter_;
    Overlay overlay_;  // the notice and the keys over the picture
    PictureState shown_;
    std::chrono::steady_clock::time_point shown_at_{};
    bool redraw_all_ = true;
    bool pending_ = false;      // a change waits for its turn
    bool host_paces_ = false;   // ... or for the host to be ready for it (ready_to_paint)
    bool text_counts_ = true;   // see takes_text()
    bool last_screen_ = false;  // the program has ended; the last screen waits for a key
    bool title_held_ = false;   // the title says the program is held
    bool lost_ = false;
    WindowGif gif_;
    WindowVideo video_;
};

// The sound device that open (machine, error) gives; none, said on standard error, when there
// is none: the run goes on silent.
template <class Open>
auto open_sound(Machine& machine, Open open)
{
    std::string error;
    auto device = open(machine, error);
    if (!device) std::fprintf(stderr, "zapnik: no audio device (%s): running silent\n", error.c_str());
    return device;
}

// Opens a window of type W (with open(machine, error)): none, with the reason in error,
// when it cannot.
template <class W>
std::unique_ptr<Display> open_window(Machine& machine, std::string& error)
{
    auto window = std::make_unique<W>();
    if (!window->open(machine, error)) return nullptr;
    return window;
}

}  // namespace pc
