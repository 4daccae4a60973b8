// The screensaver's command line as managers write it: the window words wherever they put
// them, XSCREENSAVER_WINDOW, which window wins, bad ids refused by name, and the speaker
// silent unless asked for.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "pc/settings/command_line.h"
#include "pc/settings/setting_sources.h"
#include "tests/support/command_line_read.h"
#include "tests/support/test_folder.h"

namespace {

using Action = pc::CommandLine::Action;
using command_line_read::decide;
using command_line_read::Env;
using Kind = pc::ManagerWindow::Kind;

// Every row must run, not be refused. The expected program_args show which words were taken as
// window words: "--root 5" leaves 5 to the game because --root takes no value, while "-window-id
// 0x1a00003 4" uses up the first number and leaves 4.
TEST(ScreensaverArguments, TheWindowWordsNameTheWindowAndLeaveTheGamesArgument)
{
    // The ids come in pairs that say the same number two ways, 0x1a00003 = 27262979 and 0x400007 =
    // 4194311, so hex and decimal must end in the same window. An id on the command line wins over
    // the variable, the variable wins over -root, and an empty variable counts as none.
    const struct {
        std::vector<std::string> args;
        Env env;
        pc::ManagerWindow window;
        // Holds the program's name first, then the words left for the game.
        std::vector<std::string> program_args;
    } cases[] = {
        {{"--screensaver"}, {}, {Kind::none, 0}, {"zapnik"}},
        {{"--screensaver", "-root"}, {}, {Kind::root, 0}, {"zapnik"}},
        {{"--screensaver", "--root", "5"}, {}, {Kind::root, 0}, {"zapnik", "5"}},
        {{"--screensaver", "5", "-root"}, {}, {Kind::root, 0}, {"zapnik", "5"}},
        {{"--screensaver", "-window-id", "0x1a00003", "4"}, {}, {Kind::id, 0x1a00003}, {"zapnik", "4"}},
        {{"--screensaver", "--window-id", "27262979"}, {}, {Kind::id, 27262979}, {"zapnik"}},
        {{"--screensaver", "--window-id=0X1A00003", "--fps=30"}, {}, {Kind::id, 0x1a00003}, {"zapnik"}},
        // A manager hands its window over in the environment, and still says -root.
        {{"--screensaver", "-root"}, {{"XSCREENSAVER_WINDOW", "0x400007"}}, {Kind::id, 0x400007}, {"zapnik"}},
        {{"--screensaver"}, {{"XSCREENSAVER_WINDOW", "4194311"}}, {Kind::id, 4194311}, {"zapnik"}},
        {{"--screensaver", "-window-id", "0x99"}, {{"XSCREENSAVER_WINDOW", "0x400007"}}, {Kind::id, 0x99}, {"zapnik"}},
        {{"--screensaver", "-root"}, {{"XSCREENSAVER_WINDOW", ""}}, {Kind::root, 0}, {"zapnik"}},
        // After "--" all is the game's.
        {{"--screensaver", "--", "-root"}, {}, {Kind::none, 0}, {"zapnik", "-root"}},
        // Without the screensaver, the one-dash words are the game's as any word is.
        {{"-root", "-window-id", "5"}, {}, {Kind::none, 0}, {"zapnik", "-root", "-window-id", "5"}},
        {{}, {{"XSCREENSAVER_WINDOW", "junk"}}, {Kind::none, 0}, {"zapnik"}},
    };
    for (const auto& c : cases) {
        const auto r = decide(c.args, c.env);
        const std::string what = ::testing::PrintToString(c.args);
        // Fatal, because the settings of a refused command line say nothing about the window. The
        // refusal's own message is printed with the arguments.
        ASSERT_EQ(r.action, Action::run) << what << ": " << r.error;
        EXPECT_TRUE(r.settings.manager_window == c.window) << what;
        EXPECT_EQ(r.program_args, c.program_args) << what;
        // An option after the window words is still an option.
        if (!c.args.empty() && c.args.back() == "--fps=30") {
            // Reached by the --window-id=0X1A00003 row. The empty() test before back() matters,
            // since the last row has no arguments at all.
            EXPECT_EQ(r.settings.fps, 30u);
        }
    }
    // Here a variable turns the screensaver on, and -window-id still counts as a window word.
    // Whether the one-dash words belong to the game therefore cannot be settled from the arguments
    // alone.
    EXPECT_TRUE(decide({"-window-id", "5"}, {{"ZAPNIK_SCREENSAVER", "on"}}).settings.manager_window ==
                (pc::ManagerWindow{Kind::id, 5}));
}

// A window word with nothing after it "needs a window id", while one with an empty or wrong value
// gets the "must be" message. X keeps the top three bits of an id clear, so 0x20000000 is the
// first number too large, and twenty nines would not fit in 64 bits either.
TEST(ScreensaverArguments, BadWindowsAndWordsAreRefusedByName)
{
    const struct {
        std::vector<std::string> args;
        Env env;
        // A piece of the message, not always the whole of it. It carries the spelling the user
        // typed, one dash or two, or the variable's name.
        const char* named;
    } cases[] = {
        {{"--screensaver", "-window-id", "zz"},
         {},
         "-window-id must be an X window id (0x1a00003 or 27262979), not 'zz'"},
        {{"--screensaver", "-window-id"}, {}, "-window-id needs a window id"},
        {{"--screensaver", "--window-id"}, {}, "--window-id needs a window id"},
        {{"--screensaver", "--window-id="}, {}, "--window-id must be an X window id"},
        {{"--screensaver", "--window-id=0"}, {}, "not '0'"},
        {{"--screensaver", "--window-id=0x"}, {}, "not '0x'"},
        {{"--screensaver", "--window-id=-5"}, {}, "not '-5'"},
        {{"--screensaver", "--window-id=0x12 "}, {}, "not '0x12 '"},
        {{"--screensaver", "--window-id=0x20000000"}, {}, "not '0x20000000'"},
        {{"--screensaver", "--window-id=99999999999999999999"}, {}, "not '99999999999999999999'"},
        {{"--screensaver", "-root"}, {{"XSCREENSAVER_WINDOW", "0x4g"}}, "XSCREENSAVER_WINDOW must be an X window id"},
        {{"--screensaver", "-root"}, {{"XSCREENSAVER_WINDOW", "\x1b[2J"}}, "not '\\x1B[2J'"},
        {{"--root"}, {}, "--root goes with --screensaver only"},
        {{"--window-id=0x5"}, {}, "--window-id=0x5 goes with --screensaver only"},
        // Named as they were given.
        {{"--screensaver", "--keys=0:32"}, {}, "--keys does not go with --screensaver"},
        {{"--screensaver"}, {{"ZAPNIK_KEYS", "0:32"}}, "ZAPNIK_KEYS does not go with --screensaver"},
        {{"--replay=run.txt"}, {{"ZAPNIK_SCREENSAVER", "on"}}, "--replay does not go with ZAPNIK_SCREENSAVER"},
    };
    for (const auto& c : cases) {
        const auto r = decide(c.args, c.env);
        const std::string what = ::testing::PrintToString(c.args);
        ASSERT_EQ(r.action, Action::refuse) << what;
        EXPECT_NE(r.error.find(c.named), std::string::npos) << what << ": " << r.error;
    }
}

// The screensaver changes the default of sound from on to off. An option or a variable can turn it
// back on, and --screensaver=off leaves the usual default.
TEST(ScreensaverArguments, SilentUnlessSoundIsAskedFor)
{
    EXPECT_TRUE(decide({}).settings.sound);
    EXPECT_FALSE(decide({"--screensaver"}).settings.sound);
    EXPECT_FALSE(decide({}, {{"ZAPNIK_SCREENSAVER", "on"}}).settings.sound);
    EXPECT_TRUE(decide({"--screensaver", "--sound=on"}).settings.sound);
    EXPECT_TRUE(decide({"--screensaver"}, {{"ZAPNIK_SOUND", "on"}}).settings.sound);
    EXPECT_TRUE(decide({"--screensaver=off"}).settings.sound);

    // The settings file keeps sound on as a preference of play, not as a request of this run.
    const auto folder = test_folder::fresh("screensaver-sound");
    const std::string file = (folder / "zapnik.conf").string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before decide reads it.
    std::ofstream(file) << "sound = on\n";
    EXPECT_TRUE(decide({"--config=" + file}).settings.sound);
    // The same file gives sound in the line above and silence here, so the file's "on" must be
    // told apart from the same value given by an option or a variable.
    EXPECT_FALSE(decide({"--config=" + file}, {{"ZAPNIK_SCREENSAVER", "on"}}).settings.sound);
    std::filesystem::remove_all(folder);
}

}  // namespace
