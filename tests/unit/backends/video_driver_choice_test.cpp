/*
 * Checks how the SDL video driver is chosen from the environment and from what a Wayland
 * compositor offers. choose_video_driver takes the environment and a callback that examines the
 * compositor; here the callback returns a prepared WaylandDesktop, so no real desktop is needed.
 * The result holds either a driver, with a note if Wayland was passed over, or the reason why no
 * window can open.
 */
#include "pc/backends/sdl/video_driver_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pc::DesktopEnvironment;
using pc::WaylandDesktop;

// WAYLAND_DISPLAY, DISPLAY and SDL_VIDEODRIVER, "" for unset; given: an X window to draw on.
DesktopEnvironment env(const char* wayland, const char* x, const char* asked = "", bool given = false)
{
    return DesktopEnvironment{.wayland_display = wayland,
                              .x_display = x,
                              .asked_driver = asked,
                              .x_window_given = given};
}

WaylandDesktop usable()
{
    // These five flags are enough for missing() to be empty. The other helpers and tests vary this
    // state, so a newly required global has to be set here too.
    WaylandDesktop d;
    d.connected = d.seat = d.shm = d.compositor = d.wm_base = true;
    return d;
}
WaylandDesktop seatless()
{
    WaylandDesktop d = usable();
    d.seat = false;
    return d;
}
WaylandDesktop unreachable()
{
    // The flags keep their defaults; the error text is what the message must repeat after the
    // display's name.
    WaylandDesktop d;
    d.error = "cannot connect: No such file or directory";
    return d;
}

TEST(VideoDriverChoice, WaylandFirstWhereItCanHaveTheWindow)
{
    struct Case {
        const char* name;
        DesktopEnvironment env;
        WaylandDesktop compositor;
        std::string driver;
        // True only where Wayland was tried and passed over. Choosing X11 because it was asked
        // for, or because a window was given, needs no note.
        bool noted;
    } cases[] = {
        {"a Wayland session with XWayland", env("wayland-0", ":0"), usable(), "wayland", false},
        {"Wayland alone", env("wayland-0", ""), usable(), "wayland", false},
        {"X11 alone", env("", ":0"), usable(), "x11", false},
        {"X11 asked for on Wayland", env("w", ":0", "x11"), usable(), "x11", false},
        {"a seatless compositor falls back on X11", env("w", ":0"), seatless(), "x11", true},
        {"an unreachable compositor falls back on X11", env("w", ":0"), unreachable(), "x11", true},
        {"a list asked for, its Wayland passed over", env("w", "", "wayland,offscreen"), seatless(), "offscreen", true},
        {"a driver asked for by name", env("", ":0", "dummy"), usable(), "dummy", false},
        {"a manager's X window on a Wayland desktop", env("w", ":0", "", true), usable(), "x11", false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> asked;
        // The callback records each name it is asked about, so the test sees whether the
        // compositor was examined, how often and under which name.
        const auto choice = pc::choose_video_driver(c.env, [&](const std::string& name) {
            asked.push_back(name);
            return c.compositor;
        });
        EXPECT_EQ(choice.driver, c.driver) << c.name;
        EXPECT_EQ(choice.no_window, "") << c.name;
        EXPECT_EQ(!choice.note.empty(), c.noted) << c.name << ": " << choice.note;
        // The compositor is asked only when its driver is a candidate, and then by its name.
        const bool wayland_candidate = c.env.asked_driver.empty()
                                           ? !c.env.wayland_display.empty() && !c.env.x_window_given
                                           : c.env.asked_driver.starts_with("wayland");
        // For "wayland,offscreen" the list must be exactly {"w"}; for "x11" it must be empty
        // although WAYLAND_DISPLAY is set. A second query would fail as well.
        EXPECT_EQ(asked,
                  wayland_candidate ? std::vector<std::string>{c.env.wayland_display} : std::vector<std::string>{})
            << c.name;
    }
}

TEST(VideoDriverChoice, TheNoteSaysWhyAndWhere)
{
    const auto choice = pc::choose_video_driver(env("wayland-1", ":0"), [](const std::string&) { return seatless(); });
    EXPECT_EQ(choice.note,
              "the Wayland compositor on WAYLAND_DISPLAY=wayland-1 offers no seat (keyboard or pointer); the window "
              "opens through X11 instead");
}

// A driver asked for by name has no fallback: "wayland" with a seatless compositor gives no window
// even though DISPLAY is set to :0. A given X window likewise rules out Wayland, so a usable
// compositor does not help there.
TEST(VideoDriverChoice, NoWindowSaysWhy)
{
    struct Case {
        DesktopEnvironment env;
        WaylandDesktop compositor;
        std::string why;
    } cases[] = {
        {env("", ""), usable(), "no desktop to open a window on (neither WAYLAND_DISPLAY nor DISPLAY is set)"},
        {env("w", ""), seatless(), "the Wayland compositor on WAYLAND_DISPLAY=w offers no seat (keyboard or pointer)"},
        {env("w", "", "wayland"), unreachable(),
         "the Wayland compositor on WAYLAND_DISPLAY=w: cannot connect: No such file or directory"},
        // Asked for by name, SDL would look for wayland-0 itself: asked there, not crashed on.
        {env("", ":0", "wayland"), seatless(),
         "the Wayland compositor on WAYLAND_DISPLAY=wayland-0 offers no seat (keyboard or pointer)"},
        {env("w", "", "", true), usable(),
         "a Wayland desktop has no root window or X window to draw on (zapnik --screensaver alone plays in a "
         "full-screen window)"},
        {env("", "", "", true), usable(), "no desktop to open a window on (DISPLAY is not set)"},
    };
    for (const Case& c : cases) {
        // The name is ignored here, so the wayland-0 in the expected message has to come from
        // choose_video_driver itself.
        const auto choice = pc::choose_video_driver(c.env, [&](const std::string&) { return c.compositor; });
        EXPECT_EQ(choice.driver, "");
        EXPECT_EQ(choice.no_window, c.why);
    }
}

// Without any global, all four are named in a fixed order, joined by commas. The messages above
// carry this same text, as with the seatless compositor, so a change of wording here affects those
// tests too.
TEST(WaylandDesktop, MissingNamesEachGlobalAWindowNeeds)
{
    WaylandDesktop d;
    EXPECT_EQ(d.missing(),
              "no seat (keyboard or pointer), no wl_compositor, no wl_shm (shared-memory buffers), no xdg_wm_base "
              "(desktop windows)");
    EXPECT_EQ(usable().missing(), "");
}

}  // namespace
