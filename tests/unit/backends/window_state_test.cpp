// The window kept from one run to the next: its file and where it is kept, and where and how
// big the next window opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "pc/backends/sdl/window_placement.h"
#include "pc/backends/sdl/window_state.h"

namespace pc {
namespace {

TEST(WindowState, TextRoundTripsAndAnythingElseIsNoState)
{
    const WindowState state{Rect{-120, 80, 920, 690}, true};
    const std::string text = window_state_text(state);
    EXPECT_EQ(text, "zapnik-window 1\nposition -120 80\nsize 920 690\nfullscreen on\n");
    EXPECT_EQ(parse_window_state(text), state);
    for (const char* bad : {"", "zapnik-window 2\nposition 1 2\nsize 3 4\nfullscreen on\n",
                            "zapnik-window 1\nposition 1 2\nsize 3 4\nfullscreen on",
                            "zapnik-window 1\nposition 1\nsize 3 4\nfullscreen on\n",
                            "zapnik-window 1\nposition 1 2\nsize 0 4\nfullscreen on\n",
                            "zapnik-window 1\nposition 1 2\nsize 3 -4\nfullscreen on\n",
                            "zapnik-window 1\nposition 1 2\nsize 3 4\nfullscreen maybe\n",
                            "zapnik-window 1\nposition 1 2\nsize 3 99999999999\nfullscreen on\n",
                            "zapnik-window 1\nposition 1 2\nsize 3 4\nfullscreen on\nmore\n"})
        EXPECT_FALSE(parse_window_state(bad)) << bad;
}

TEST(WindowState, KeptInTheStateFolder)
{
    const auto lookup = [](std::map<std::string, std::string> env) {
        return [env](const char* name) -> std::optional<std::string> {
            const auto it = env.find(name);
            return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
    };
    EXPECT_EQ(window_state_path(lookup({{"XDG_STATE_HOME", "/s"}, {"HOME", "/h"}})), "/s/zapnik/window");
    EXPECT_EQ(window_state_path(lookup({{"XDG_STATE_HOME", "rel"}, {"HOME", "/h"}})), "/h/.local/state/zapnik/window");
    EXPECT_EQ(window_state_path(lookup({})), "");
}

TEST(WindowState, WrittenWholeAndReadBack)
{
    const auto dir = std::filesystem::temp_directory_path() / ("zapnik-state-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    const std::string path = (dir / "zapnik" / "window").string();
    std::string error;
    const WindowState state{Rect{1, 2, 640, 480}, false};
    ASSERT_TRUE(write_window_state(path, state, error)) << error;
    EXPECT_EQ(read_window_state(path), state);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "zapnik"), {}), 1) << "a temporary file is left";
    std::filesystem::remove_all(dir);
}

TEST(WindowPlacement, TheFirstWindowSuitsTheDesktop)
{
    const struct {
        int w, h;
        Rect window;
    } cases[] = {
        {1366, 768, {0, 0, 920, 690}}, {1920, 1080, {0, 0, 1280, 960}},  {1024, 768, {0, 0, 920, 690}},
        {800, 600, {0, 0, 720, 540}},  {3840, 2160, {0, 0, 2560, 1920}}, {640, 480, {0, 0, 576, 432}},
        {680, 560, {0, 0, 640, 480}},  {200, 100, {0, 0, 320, 240}},
    };
    for (const auto& c : cases) EXPECT_EQ(first_window_size(c.w, c.h), c.window) << c.w << "x" << c.h;
}

TEST(WindowPlacement, APlaceIsTakenOnlyWhereItCanBeReached)
{
    const std::vector<Rect> screens{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    EXPECT_TRUE(reachable_on_some_screen({100, 50, 800, 600}, screens));
    EXPECT_TRUE(reachable_on_some_screen({2000, 900, 800, 600}, screens)) << "on the second screen";
    EXPECT_TRUE(reachable_on_some_screen({-700, 10, 800, 600}, screens)) << "100 columns still show";
    EXPECT_FALSE(reachable_on_some_screen({-780, 10, 800, 600}, screens)) << "20 columns";
    EXPECT_FALSE(reachable_on_some_screen({5000, 5000, 800, 600}, screens));
    EXPECT_FALSE(reachable_on_some_screen({100, 1060, 800, 600}, screens)) << "its top 20 rows";
    EXPECT_FALSE(reachable_on_some_screen({100, 50, 800, 600}, {}));
}

TEST(WindowPlacement, SettingsBeatTheRememberedWindow)
{
    const std::vector<Rect> screens{{0, 0, 1366, 768}};
    const Rect usable{0, 0, 1366, 768};
    const WindowState last{Rect{100, 50, 800, 600}, true};
    Settings plain;
    WindowPlacement p = place_window(plain, last, usable, screens);
    EXPECT_EQ(p.window, (Rect{100, 50, 800, 600}));
    EXPECT_TRUE(p.placed);
    EXPECT_TRUE(p.fullscreen);

    Settings preferred;  // the settings file's scale, which the remembered window beats
    preferred.scale = 2;
    EXPECT_EQ(place_window(preferred, last, usable, screens).window, (Rect{100, 50, 800, 600}));
    EXPECT_EQ(place_window(preferred, std::nullopt, usable, screens).window, (Rect{0, 0, 1280, 960}));

    Settings given;
    given.scale = 1, given.window_asked = {true, true};
    p = place_window(given, last, usable, screens);
    EXPECT_EQ(p.window, (Rect{100, 50, 640, 480})) << "--scale=1 keeps the place";
    EXPECT_FALSE(p.fullscreen);

    given.scale = 0;  // --scale=0: fit the desktop
    EXPECT_EQ(place_window(given, last, usable, screens).window, (Rect{100, 50, 920, 690}));

    p = place_window(plain, WindowState{Rect{5000, 5000, 3000, 100}, false}, usable, screens);
    EXPECT_FALSE(p.placed);
    EXPECT_EQ(p.window, (Rect{5000, 5000, 1366, 240})) << "as big as the desktop at most, 320x240 at least";
    p = place_window(plain, std::nullopt, std::nullopt, screens);
    EXPECT_EQ(p.window, (Rect{0, 0, 640, 480}));
    EXPECT_FALSE(p.placed);
}

}  // namespace
}  // namespace pc
