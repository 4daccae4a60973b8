// The words Windows starts a screensaver (a .scr file) with, and the screensaver's own
// preferences. Windows sends "/s" (play full screen), "/p HWND" (draw in the preview window
// HWND of the screensaver settings), "/c" or "/c:HWND" (show the settings box, owned by
// HWND), and nothing (the settings box too); the letter in either case, after "/" or "-",
// the window after a blank or a colon. Kept free of <windows.h>, so that it is tested on
// every host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/render/look.h"

namespace pc {

struct ScreensaverArgs {
    enum class Mode { settings_box, full_screen, preview, refused };
    Mode mode = Mode::settings_box;
    uint32_t window = 0;  // the preview's window, or the settings box's owner (0: none)
    std::string error;    // when refused
};

// args are the words after the program's name.
ScreensaverArgs parse_screensaver_args(const std::vector<std::string>& args);

// What the settings box sets, kept in a file of the screensaver's own.
struct ScreensaverPreferences {
    bool sound = false;
    Look look = Look::sharp;
    unsigned bugs = 0;  // 1-9; 0: as many as the game plays with by default

    bool operator==(const ScreensaverPreferences&) const = default;
};

// Where the preferences are kept: zapnik\screensaver.conf in the user's application data
// folder (APPDATA, where zapnik.conf is too); empty when APPDATA is not set.
std::string screensaver_preferences_path(const std::optional<std::string>& app_data);

// The preferences in a file's text (lines "name = value" as in the settings file); what a
// line does not say, or says wrongly, stays at its default.
ScreensaverPreferences parse_screensaver_preferences(std::string_view text);
std::string screensaver_preferences_text(const ScreensaverPreferences& preferences);

// The command line that plays as the screensaver with these preferences: the program's
// name, the options, the number of bugs.
std::vector<std::string> screensaver_command(const ScreensaverArgs& args, const ScreensaverPreferences& preferences);

}  // namespace pc
