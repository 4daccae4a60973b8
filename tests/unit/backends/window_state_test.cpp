// The window kept from one run to the next: its file and where it is kept, and where and how
// big the next window opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "pc/backends/sdl/window_placement.h"
#include "pc/backends/sdl/window_state.h"

namespace pc {
namespace {

// The layout of the text is pinned exactly, down to the newline after the last line, because a
// later run has to parse what an earlier one wrote. The position may be negative, as -120 shows.
TEST(WindowState, TextRoundTripsAndAnythingElseIsNoState)
{
    const WindowState state{Rect{-120, 80, 920, 690}, true};
    const std::string text = window_state_text(state);
    EXPECT_EQ(text, "zapnik-window 1\nposition -120 80\nsize 920 690\nfullscreen on\n");
    EXPECT_EQ(parse_window_state(text), state);
    // After the first, these texts break the format one rule at a time: another version number, no
    // newline at the end, a position with one number, a width of 0, a negative height, a word
    // other than on or off, a number beyond 32 bits, and a line too many. One broken line loses
    // the whole state, so no half-read window comes back.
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
    // The inner function keeps its own copy of the map, since the argument is gone by the time the
    // path is worked out. A name that is not in the map gives nullopt, as an unset variable would.
    const auto lookup = [](std::map<std::string, std::string> env) {
        return [env](const char* name) -> std::optional<std::string> {
            const auto it = env.find(name);
            return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
    };
    EXPECT_EQ(window_state_path(lookup({{"XDG_STATE_HOME", "/s"}, {"HOME", "/h"}})), "/s/zapnik/window");
    // A relative XDG_STATE_HOME is passed over as if it were unset, and the path falls back to
    // .local/state under HOME.
    EXPECT_EQ(window_state_path(lookup({{"XDG_STATE_HOME", "rel"}, {"HOME", "/h"}})), "/h/.local/state/zapnik/window");
    EXPECT_EQ(window_state_path(lookup({})), "");
}

TEST(WindowState, WrittenWholeAndReadBack)
{
    // The process id keeps test runs at the same time out of each other's folder, and the removal
    // clears what an earlier process with the same id may have left.
    const auto dir = std::filesystem::temp_directory_path() / ("zapnik-state-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    // Neither folder above the file exists yet, so the write has to make both.
    const std::string path = (dir / "zapnik" / "window").string();
    std::string error;
    const WindowState state{Rect{1, 2, 640, 480}, false};
    ASSERT_TRUE(write_window_state(path, state, error)) << error;
    EXPECT_EQ(read_window_state(path), state);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "zapnik"), {}), 1) << "a temporary file is left";
    std::filesystem::remove_all(dir);
}

// The height often decides: nine tenths of 768 is 691.2, and the largest 4:3 size within that is
// 920 x 690. At 1080 the same share would allow 1296 x 972, but 1280 x 960, twice 640 x 480, is
// wanted. On very small desktops the smallest window takes over: 400 x 260 gives 320 x 240, though
// that is more than nine tenths of the height.
TEST(WindowPlacement, TheFirstWindowSuitsTheDesktop)
{
    const struct {
        int w, h;
        Rect window;
    } cases[] = {
        {1366, 768, {0, 0, 920, 690}}, {1920, 1080, {0, 0, 1280, 960}},  {1024, 768, {0, 0, 920, 690}},
        {800, 600, {0, 0, 720, 540}},  {3840, 2160, {0, 0, 2560, 1920}}, {640, 480, {0, 0, 576, 432}},
        {680, 560, {0, 0, 640, 480}},  {400, 260, {0, 0, 320, 240}},     {320, 200, {0, 0, 264, 198}},
        {200, 100, {0, 0, 132, 99}},
    };
    for (const auto& c : cases) {
        const Rect first = first_window_size(c.w, c.h);
        EXPECT_EQ(first, c.window) << c.w << "x" << c.h;
        EXPECT_TRUE(fits_some_area(first, std::vector<Rect>{{0, 0, c.w, c.h}})) << c.w << "x" << c.h;
    }
}

// The smallest window is 320 x 240 while the desktop has room for it, and otherwise the largest
// 4:3 size that fits. A height of 200 holds 66 whole units of 3, so the window is 4 * 66 = 264 by
// 3 * 66 = 198.
TEST(WindowPlacement, TheSmallestWindowFitsTheDesktop)
{
    EXPECT_EQ(smallest_window(1366, 768), (Rect{0, 0, 320, 240}));
    EXPECT_EQ(smallest_window(320, 240), (Rect{0, 0, 320, 240}));
    EXPECT_EQ(smallest_window(320, 200), (Rect{0, 0, 264, 198}));
    EXPECT_EQ(smallest_window(1000, 100), (Rect{0, 0, 132, 99}));
}

// The sides are 4n and 3n, with n the smaller of w / 4 and h / 3 rounded down. For 800 x 500 that
// is the smaller of 200 and 166, giving 664 x 498. Where no unit fits, or a side is negative, the
// size is 0 x 0.
TEST(WindowPlacement, FourByThreeInWholePixels)
{
    const struct {
        int w, h;
        Rect size;
    } cases[] = {
        {920, 690, {0, 0, 920, 690}}, {800, 500, {0, 0, 664, 498}}, {1280, 768, {0, 0, 1024, 768}},
        {923, 692, {0, 0, 920, 690}}, {3, 3, {0, 0, 0, 0}},         {-5, 10, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(four_by_three_within(c.w, c.h), c.size) << c.w << "x" << c.h;
}

TEST(WindowPlacement, APlaceIsTakenOnlyWhereTheWholeWindowFits)
{
    // The areas touch at x = 1920, so the window from 1500 to 2300 is covered by the two together
    // and still does not fit: one area must hold all of it. Touching an edge is allowed.
    const std::vector<Rect> areas{{0, 0, 1920, 1040}, {1920, 0, 1280, 1024}};
    const struct {
        Rect window;
        bool fits;
        const char* what;
    } cases[] = {
        {{100, 50, 800, 600}, true, "on the first screen"},
        {{2000, 400, 800, 600}, true, "on the second screen"},
        {{0, 0, 1920, 1040}, true, "the whole first area"},
        {{-700, 10, 800, 600}, false, "left of the first screen"},
        {{100, 500, 800, 600}, false, "below the first area's bottom"},
        {{1500, 50, 800, 600}, false, "across both screens"},
        {{5000, 5000, 800, 600}, false, "off every screen"},
    };
    for (const auto& c : cases) EXPECT_EQ(fits_some_area(c.window, areas), c.fits) << c.what;
    EXPECT_FALSE(fits_some_area({100, 50, 800, 600}, {}));
}

TEST(WindowPlacement, SettingsBeatTheRememberedWindow)
{
    const std::vector<Rect> areas{{0, 0, 1366, 768}};
    const WindowState last{Rect{100, 50, 800, 600}, true};
    Settings plain;
    WindowPlacement p = place_window(plain, last, areas);
    EXPECT_EQ(p.window, (Rect{100, 50, 800, 600}));
    EXPECT_TRUE(p.placed);
    EXPECT_TRUE(p.fullscreen);

    Settings preferred;  // the settings file's scale, which the remembered window beats
    preferred.scale = 2;
    EXPECT_EQ(place_window(preferred, last, areas).window, (Rect{100, 50, 800, 600}));
    // The scale is not cut to the desktop here: 1280 x 960 comes back although the area is only
    // 768 high.
    EXPECT_EQ(place_window(preferred, std::nullopt, areas).window, (Rect{0, 0, 1280, 960}));

    Settings given;
    // The same kind of scale now beats the remembered size, because window_asked marks it as asked
    // for. The remembered place stays, and the remembered fullscreen is dropped.
    given.scale = 1, given.window_asked = {true, true};
    p = place_window(given, last, areas);
    EXPECT_EQ(p.window, (Rect{100, 50, 640, 480})) << "--scale=1 keeps the place";
    EXPECT_FALSE(p.fullscreen);

    given.scale = 0;  // --scale=0: fit the desktop
    // The place holds for the larger size too: 50 + 690 = 740 is within 768.
    EXPECT_EQ(place_window(given, last, areas).window, (Rect{100, 50, 920, 690}));

    p = place_window(plain, std::nullopt, {});
    EXPECT_EQ(p.window, (Rect{0, 0, 640, 480}));
    EXPECT_FALSE(p.placed);
}

// A remembered window opens as it was only where all of it fits the desktop's usable area
// now; a size that fits opens centred where its place does not; else the first run decides.
TEST(WindowPlacement, TheRememberedWindowOpensOnlyWhereItFits)
{
    const std::vector<Rect> laptop{{0, 0, 1366, 768}};
    const Settings plain;
    // The size is settled before the place. 3000 x 100 shrinks to a 132 x 99 picture, below the
    // smallest window, so the first run's size is used. 800 x 600 at 900 reaches 1700, past 1366,
    // so only its place is lost. A window without a place has 0, 0 and placed false.
    const struct {
        Rect last;
        std::vector<Rect> areas;
        Rect window;
        bool placed;
        const char* what;
    } cases[] = {
        {{161, 140, 1280, 960}, laptop, {0, 0, 920, 690}, false, "from a larger desktop: as the first run"},
        {{320, 60, 1280, 960}, laptop, {0, 0, 920, 690}, false, "its place alone is no reason"},
        {{900, 300, 800, 600}, laptop, {0, 0, 800, 600}, false, "out over the edge: centred"},
        {{566, 168, 800, 600}, laptop, {566, 168, 800, 600}, true, "in the bottom right corner"},
        {{100, 50, 800, 500}, laptop, {100, 50, 664, 498}, true, "not 4:3: the picture it showed"},
        {{5000, 5000, 3000, 100}, laptop, {0, 0, 920, 690}, false, "smaller than a window may be"},
        {{0, 0, 320, 240}, {{0, 0, 320, 200}}, {0, 0, 264, 198}, false, "taller than the desktop"},
        {{2000, 100, 1280, 960},
         {{0, 0, 1366, 768}, {1366, 0, 1920, 1080}},
         {2000, 100, 1280, 960},
         true,
         "on the larger second screen"},
    };
    for (const auto& c : cases) {
        const WindowPlacement p = place_window(plain, WindowState{c.last, false}, c.areas);
        EXPECT_EQ(p.window, c.window) << c.what;
        EXPECT_EQ(p.placed, c.placed) << c.what;
    }
    // The minimum size has to shrink with the desktop as well, or it would be larger than the
    // window that opens.
    EXPECT_EQ(place_window(plain, WindowState{{0, 0, 320, 240}, false}, std::vector<Rect>{{0, 0, 320, 200}}).smallest,
              (Rect{0, 0, 264, 198}));
}

// What is kept is the picture's 4:3 size, on the desktop, never a negative place.
TEST(WindowPlacement, TheWindowKeptIsFourByThreeAndOnTheDesktop)
{
    const std::vector<Rect> laptop{{0, 0, 1366, 768}};
    // The size becomes 4:3 first and the place is then moved by the new size: 800 x 500 turns into
    // 664 x 498, so the furthest place is 1366 - 664 = 702 and 768 - 498 = 270. With no areas
    // known, only the negative coordinate is raised to 0.
    const struct {
        Rect window;
        std::vector<Rect> areas;
        Rect kept;
        const char* what;
    } cases[] = {
        {{223, 39, 920, 690}, laptop, {223, 39, 920, 690}, "as it was"},
        {{900, 300, 800, 500}, laptop, {702, 270, 664, 498}, "not 4:3, out over the bottom right"},
        {{-20, -30, 640, 480}, laptop, {0, 0, 640, 480}, "out over the top left"},
        {{161, 140, 1280, 768}, laptop, {161, 0, 1024, 768}, "as tall as the desktop, and lower"},
        {{0, -20, 320, 240}, {{0, 0, 320, 200}}, {0, 0, 264, 198}, "larger than the desktop"},
        {{5000, 5000, 800, 600}, laptop, {566, 168, 800, 600}, "off every screen: onto the first"},
        {{1400, 100, 800, 600},
         {{0, 0, 1366, 768}, {1366, 0, 1920, 1080}},
         {1400, 100, 800, 600},
         "on the second screen"},
        {{-50, 10, 800, 600}, {}, {0, 10, 800, 600}, "no desktop known"},
    };
    for (const auto& c : cases) EXPECT_EQ(window_to_keep(c.window, c.areas), c.kept) << c.what;
}

}  // namespace
}  // namespace pc
