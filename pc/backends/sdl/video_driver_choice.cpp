/*
 * Decides which SDL video driver to ask for, from the environment and from what the Wayland
 * compositor says of itself. Candidates come from SDL_VIDEODRIVER, or else Wayland before X11 as
 * their variables are set, and the first usable one wins. Only Wayland is probed; any other driver
 * is taken unchecked. The result carries either a driver, perhaps with a note on why Wayland was
 * passed over, or the reason no window can open.
 */
#include "pc/backends/sdl/video_driver_choice.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace pc {
namespace {

// Empty names are skipped: "wayland,,x11" gives two drivers, and a value of commas alone gives
// none, which counts as nothing asked.
std::vector<std::string> drivers_of(const std::string& asked)
{
    std::vector<std::string> names;
    std::stringstream in(asked);
    for (std::string name; std::getline(in, name, ',');)
        if (!name.empty()) names.push_back(name);
    return names;
}

// Why the compositor cannot have the window, or empty when it can.
std::string unusable(const std::string& name, const WaylandDesktop& desktop)
{
    const std::string where = "the Wayland compositor on WAYLAND_DISPLAY=" + name;
    if (!desktop.connected) return where + ": " + desktop.error;
    const std::string missing = desktop.missing();
    return missing.empty() ? std::string() : where + " offers " + missing;
}

}  // namespace

VideoDriverChoice choose_video_driver(const DesktopEnvironment& env,
                                      const std::function<WaylandDesktop(const std::string&)>& probe)
{
    VideoDriverChoice choice;
    const bool have_x = !env.x_display.empty();
    if (env.x_window_given) {
        // A manager's window, or the root, is an X window: only X11 reaches it.
        if (have_x) choice.driver = "x11";
        else if (!env.wayland_display.empty())
            choice.no_window =
                "a Wayland desktop has no root window or X window to draw on (zapnik --screensaver alone plays in a "
                "full-screen window)";
        else choice.no_window = "no desktop to open a window on (DISPLAY is not set)";
        return choice;
    }
    std::vector<std::string> candidates = drivers_of(env.asked_driver);
    const bool asked = !candidates.empty();
    // Drivers asked for by name are tried even when DISPLAY or WAYLAND_DISPLAY is unset.
    if (!asked) {
        if (!env.wayland_display.empty()) candidates.push_back("wayland");
        if (have_x) candidates.push_back("x11");
    }
    if (candidates.empty()) {
        choice.no_window = "no desktop to open a window on (neither WAYLAND_DISPLAY nor DISPLAY is set)";
        return choice;
    }
    // With both displays set and the compositor refused, the loop goes on to "x11" and this reason
    // becomes the note. With "x11" as the first candidate it stays empty, and there is no note.
    std::string refused;  // why Wayland was passed over
    for (const std::string& driver : candidates) {
        if (driver != "wayland") {
            choice.driver = driver;
            break;
        }
        // SDL's own default name when WAYLAND_DISPLAY is unset.
        const std::string name = env.wayland_display.empty() ? "wayland-0" : env.wayland_display;
        refused = unusable(name, probe(name));
        if (refused.empty()) {
            choice.driver = driver;
            return choice;
        }
    }
    // Every candidate was Wayland and none was usable, so the last refusal is the reason given.
    if (choice.driver.empty()) {
        choice.no_window = refused;
        return choice;
    }
    if (!refused.empty())
        choice.note = refused + "; the window opens through " +
                      (choice.driver == "x11" ? std::string("X11") : "SDL's " + choice.driver + " driver") + " instead";
    return choice;
}

DesktopEnvironment desktop_environment(bool x_window_given)
{
    const auto get = [](const char* name) {
        // getenv gives null for an unset variable, which a std::string cannot be built from; unset
        // and empty become the same here.
        const char* value = std::getenv(name);
        return value != nullptr ? std::string(value) : std::string();
    };
    return DesktopEnvironment{.wayland_display = get("WAYLAND_DISPLAY"),
                              .x_display = get("DISPLAY"),
                              .asked_driver = get("SDL_VIDEODRIVER"),
                              .x_window_given = x_window_given};
}

}  // namespace pc
