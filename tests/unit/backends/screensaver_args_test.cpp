/*
 * Checks the way from the words Windows passes a screensaver to the command that starts the game.
 * parse_screensaver_args yields a mode and a window number, the preferences are read from their
 * text form, and screensaver_command combines the two into an argument list.
 */
#include "pc/backends/win32/screensaver_args.h"

#include <gtest/gtest.h>

namespace {

using Mode = pc::ScreensaverArgs::Mode;

TEST(ScreensaverArgs, WindowsWordsChooseTheMode)
{
    struct Case {
        std::vector<std::string> args;
        Mode mode;
        // 0 means no window, which is why "/p" with "0" is refused just like "/p" without a
        // number. 99999999999 is refused too, being above 4294967295, the most a uint32_t holds.
        uint32_t window;
    } cases[] = {
        {{}, Mode::settings_box, 0},
        {{"/s"}, Mode::full_screen, 0},
        {{"/S"}, Mode::full_screen, 0},
        {{"-s"}, Mode::full_screen, 0},
        {{"/p", "1234"}, Mode::preview, 1234},
        {{"/P:4242"}, Mode::preview, 4242},
        {{"/c"}, Mode::settings_box, 0},
        {{"/c:66000"}, Mode::settings_box, 66000},
        {{"-C", "12"}, Mode::settings_box, 12},
        {{"/x"}, Mode::refused, 0},
        {{"s"}, Mode::refused, 0},
        {{"/save"}, Mode::refused, 0},
        {{"/p"}, Mode::refused, 0},
        {{"/p", "0"}, Mode::refused, 0},
        {{"/p", "12ab"}, Mode::refused, 0},
        {{"/p", "99999999999"}, Mode::refused, 0},
        {{"/s", "/p"}, Mode::refused, 0},
        {{"/s:5"}, Mode::refused, 0},
    };
    for (const auto& c : cases) {
        const pc::ScreensaverArgs got = pc::parse_screensaver_args(c.args);
        // The first row has no arguments, so args[0] must not be read there.
        const std::string shown = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(got.mode, c.mode) << shown << ": " << got.error;
        EXPECT_EQ(got.window, c.window) << shown;
        // An error text must be present exactly when the mode is refused.
        EXPECT_EQ(got.error.empty(), c.mode != Mode::refused) << shown;
    }
}

TEST(ScreensaverArgs, ThePreferencesComeBackAndMakeTheCommand)
{
    const pc::ScreensaverPreferences chosen{.sound = true, .look = pc::Look::crt_green, .bugs = 7};
    EXPECT_EQ(pc::parse_screensaver_preferences(pc::screensaver_preferences_text(chosen)), chosen);
    // Values that are not accepted, 10 bugs among them, leave the defaults in place.
    EXPECT_EQ(pc::parse_screensaver_preferences("look = plaid\nbugs = 10\nsound = loud\n"),
              pc::ScreensaverPreferences{});

    using Words = std::vector<std::string>;
    // The chosen number of bugs becomes the last word, without an option name.
    EXPECT_EQ(pc::screensaver_command({Mode::full_screen, 0, ""}, chosen),
              (Words{"zapnik", "--screensaver", "--display=window", "--root", "--sound=on", "--look=crt-green", "7"}));
    // A preview is silent, and plays with the game's own number of bugs when none is chosen.
    EXPECT_EQ(pc::screensaver_command({Mode::preview, 99, ""}, {.sound = true}),
              (Words{"zapnik", "--screensaver", "--display=window", "--window-id=99", "--sound=off", "--look=sharp"}));
    EXPECT_EQ(pc::screensaver_preferences_path(std::string("C:\\A")), "C:\\A\\zapnik\\screensaver.conf");
    // Without a base folder the path is empty, not a relative one.
    EXPECT_EQ(pc::screensaver_preferences_path(std::nullopt), "");
}

}  // namespace
