// The window as a run left it, kept for the next run in $XDG_STATE_HOME/zapnik/window (by
// default ~/.local/state/zapnik/window): where it was, how big, and whether full screen.
// It is no setting: the program writes it at the end of every run with its own window, and
// the settings (--scale, --fullscreen) beat it. The file explains itself:
//
//   zapnik-window 1
//   position 120 80
//   size 920 690
//   fullscreen off
//
// A file that is not exactly that (another version, a line missing or bad) is no state.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pc/settings/settings.h"
#include "util/rect.h"

namespace pc {

struct WindowState {
    Rect window;  // in a window, not full screen: its frame's top-left corner, its inside's size
    bool fullscreen = false;
    bool operator==(const WindowState&) const = default;
};

// Where the state is kept: $XDG_STATE_HOME/zapnik/window, else ~/.local/state/zapnik/window
// (a relative XDG_STATE_HOME counts as unset); empty when neither that nor HOME is set.
std::string window_state_path(const Lookup& environment);

std::string window_state_text(const WindowState& state);
std::optional<WindowState> parse_window_state(std::string_view text);

// The state kept at path; nothing when there is none or it cannot be read.
std::optional<WindowState> read_window_state(const std::string& path);

// Keeps state at path, making its folder: written whole beside it, then put in its place,
// so that a run that dies meanwhile leaves the old state whole. false, with the reason in
// error, when it cannot be written.
bool write_window_state(const std::string& path, const WindowState& state, std::string& error);

}  // namespace pc
