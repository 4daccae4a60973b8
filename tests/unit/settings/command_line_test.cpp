// The machine's options against its settings: each option does what its variable does,
// beats it, leaves the game's arguments alone, and bad ones are refused by name.
#include "pc/settings/command_line.h"

#include <gtest/gtest.h>

#include <map>

#include "pc/hardware/keyboard/hotkeys.h"
#include "tests/support/command_line_read.h"

namespace {

using Action = pc::CommandLine::Action;
using command_line_read::Env;
using command_line_read::read;

// The command line is read twice, once with the option and once with the variable, and the whole
// settings are compared, so an option that also touched some other setting would fail.
TEST(CommandLine, EachOptionHasTheEffectOfItsSetting)
{
    // options is a list because a value may follow as a word of its own, as in "--scale", "3".
    const struct {
        std::vector<std::string> options;
        const char* variable;
        const char* value;
    } cases[] = {
        {{"--adapter=ega"}, "ZAPNIK_ADAPTER", "ega"},
        {{"--adapter", "ega-mono"}, "ZAPNIK_ADAPTER", "ega-mono"},
        {{"--display=headless"}, "ZAPNIK_DISPLAY", "headless"},
        {{"--fps=30"}, "ZAPNIK_FPS", "30"},
        {{"--scale=2"}, "ZAPNIK_SCALE", "2"},
        {{"--scale", "3"}, "ZAPNIK_SCALE", "3"},
        {{"--fullscreen"}, "ZAPNIK_FULLSCREEN", "on"},
        {{"--fullscreen=yes"}, "ZAPNIK_FULLSCREEN", "on"},
        {{"--sound=off"}, "ZAPNIK_SOUND", "off"},
        {{"--nosound"}, "ZAPNIK_SOUND", "off"},
        {{"--volume=80"}, "ZAPNIK_VOLUME", "80"},
        {{"--wav=out.wav"}, "ZAPNIK_WAV", "out.wav"},
        {{"--snapshot=s.png"}, "ZAPNIK_SNAPSHOT", "s.png"},
        {{"--gif=run.gif"}, "ZAPNIK_GIF", "run.gif"},
        {{"--video=run.webm"}, "ZAPNIK_VIDEO", "run.webm"},
        {{"--trace=t.txt"}, "ZAPNIK_TRACE", "t.txt"},
        {{"--keys=0:32 10:0,72"}, "ZAPNIK_KEYS", "0:32 10:0,72"},
        {{"--record=run.txt"}, "ZAPNIK_RECORD", "run.txt"},
        {{"--replay=run.txt"}, "ZAPNIK_REPLAY", "run.txt"},
        {{"--time=1000"}, "ZAPNIK_TIME", "1000"},
        {{"--clock=virtual"}, "ZAPNIK_CLOCK", "virtual"},
        {{"--data=/srv/znk"}, "ZAPNIK_DATA", "/srv/znk"},
        {{"--screenshots=."}, "ZAPNIK_SCREENSHOTS", "."},
        {{"--screensaver"}, "ZAPNIK_SCREENSAVER", "on"},
        {{"--look=crt"}, "ZAPNIK_LOOK", "crt"},
    };
    // What no options and no variables give. A case must differ from it, or an option that did
    // nothing would pass, so a value in the table has to change if it becomes the default.
    const pc::Settings defaults = read({}).settings;
    for (const auto& c : cases) {
        std::vector<std::string> args = c.options;
        // The game's own argument follows, to show that the option takes its own words and no
        // more: of "--scale", "3", "7" the 7 must be left over.
        args.push_back("7");
        const auto by_option = read(args);
        const auto by_variable = read({"7"}, {{c.variable, c.value}});
        ASSERT_EQ(by_option.action, Action::run) << c.options[0] << ": " << by_option.error;
        ASSERT_EQ(by_variable.action, Action::run) << c.variable << ": " << by_variable.error;
        EXPECT_TRUE(by_option.settings == by_variable.settings) << c.options[0];
        EXPECT_FALSE(by_option.settings == defaults) << c.options[0] << " changes nothing";
        EXPECT_EQ(by_option.program_args, (std::vector<std::string>{"zapnik", "7"})) << c.options[0];
    }
    // Every setting has an option in the table above.
    for (const pc::SettingInfo& info : pc::setting_table()) {
        bool covered = false;
        // One side is made a std::string so that the text is compared, not the addresses of two
        // character arrays.
        for (const auto& c : cases) covered |= std::string(c.variable) == info.variable;
        EXPECT_TRUE(covered) << info.variable;
    }
}

TEST(CommandLine, AnOptionBeatsItsVariable)
{
    // The value abc is no number, yet the run isn't refused: a variable that an option overrides
    // must do no harm. --window in turn has to undo a full screen asked for by its variable.
    const auto c = read({"--fps=30", "--window", "--sound=on"},
                        {{"ZAPNIK_FPS", "abc"}, {"ZAPNIK_FULLSCREEN", "on"}, {"ZAPNIK_SOUND", "off"}});
    ASSERT_EQ(c.action, Action::run) << c.error;
    EXPECT_EQ(c.settings.fps, 30u);
    EXPECT_FALSE(c.settings.fullscreen);
    EXPECT_TRUE(c.settings.sound);
}

TEST(CommandLine, TheGamesArgumentsStayAsTyped)
{
    // The options end at the first word that isn't one, and the rest goes to the game as typed.
    // "--" ends them too and is dropped, but only the first: "--nosound -- -- 3" leaves "--" and
    // "3". "-5" and a lone "-" are the game's, and the program's name always comes first.
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> program_args;
    } cases[] = {
        {{}, {"zapnik"}},
        {{"-5"}, {"zapnik", "-5"}},
        {{"7", "--fullscreen"}, {"zapnik", "7", "--fullscreen"}},
        {{"--", "--fps=3"}, {"zapnik", "--fps=3"}},
        {{"--nosound", "--", "--", "3"}, {"zapnik", "--", "3"}},
        {{"--fps=3", "x", "--bogus"}, {"zapnik", "x", "--bogus"}},
        {{"-"}, {"zapnik", "-"}},
    };
    for (const auto& c : cases) {
        const auto r = read(c.args);
        ASSERT_EQ(r.action, Action::run) << r.error;
        EXPECT_EQ(r.program_args, c.program_args);
    }
    // Staying in the game's arguments isn't enough: the word must have no effect on the settings
    // either.
    EXPECT_FALSE(read({"7", "--fullscreen"}).settings.fullscreen)
        << "an option after the game's argument is the game's";
}

TEST(CommandLine, HelpVersionAndRefusals)
{
    EXPECT_EQ(read({"-h"}).action, Action::help);
    // Help wins over the unknown option after it, so a wrong line can still ask for help.
    EXPECT_EQ(read({"--fps=30", "--help", "--bogus"}).action, Action::help);
    EXPECT_EQ(read({"--version"}).action, Action::version);

    // The refusals cover unknown names, values out of range or of the wrong kind, missing values,
    // and values given to options that take none. Names mind their case, so --Fps is unknown. A
    // bad variable is refused by the variable's name, not the option's.
    const struct {
        std::vector<std::string> args;
        Env env;
        std::vector<std::string> named;  // what the message must name
    } refusals[] = {
        {{"--bogus"}, {}, {"--bogus"}},
        {{"--fps=sixty"}, {}, {"--fps", "sixty"}},
        {{"--scale=17"}, {}, {"--scale", "17"}},
        {{"--adapter=cga", "5"}, {}, {"--adapter", "cga"}},
        {{"--fullscreen=maybe"}, {}, {"--fullscreen", "maybe"}},
        {{"--keys=3"}, {}, {"--keys", "'3'"}},
        {{"--trace"}, {}, {"--trace", "FILE"}},
        {{"--window=on"}, {}, {"--window"}},
        {{"--nosound=yes"}, {}, {"--nosound"}},
        {{"--Fps=30"}, {}, {"--Fps"}},
        {{"--data"}, {}, {"--data"}},
        {{"7"}, {{"ZAPNIK_CLOCK", "fast"}}, {"ZAPNIK_CLOCK", "fast"}},
    };
    for (const auto& r : refusals) {
        const auto c = read(r.args, r.env);
        EXPECT_EQ(c.action, Action::refuse) << r.args.size();
        // Only these words are looked for, so the rest of a message may be reworded freely.
        for (const auto& word : r.named) EXPECT_NE(c.error.find(word), std::string::npos) << c.error;
    }
}

TEST(CommandLine, TheHelpListsEveryOptionAndVariable)
{
    const std::string help = pc::help_text();
    for (const pc::SettingInfo& info : pc::setting_table()) {
        // An option that can stand without its value is listed with "[=" after its name, the
        // others with "=", so the help must also tell the two kinds apart.
        EXPECT_NE(help.find(std::string("--") + info.option + (info.bare_value ? "[=" : "=")), std::string::npos)
            << info.option;
        EXPECT_NE(help.find(info.variable), std::string::npos) << info.variable;
    }
    // Named by hand, since the loop above only knows the options that setting_table lists.
    for (const char* extra : {"--window", "--nosound", "--version", "--help", "--config=FILE", "--no-config",
                              "--print-config", "--save-config"})
        EXPECT_NE(help.find(extra), std::string::npos) << extra;
}

// Every key of the window, each on a line of its own with what it does, and the help's last
// line says where bugs go.
TEST(CommandLine, TheHelpListsTheWindowsKeysAndWhereBugsGo)
{
    const std::string help = pc::help_text();
    // The line break and blanks around a key make it stand alone at the start of its line: F1
    // can't be found inside a longer name or in a sentence.
    for (const char* key :
         {"any key", "gamepad", "Pause", "Alt+Enter", "Ctrl+F5", "Ctrl+F6", "Ctrl+F7", "Ctrl+F8", "F1"})
        EXPECT_NE(help.find(std::string("\n  ") + key + "  "), std::string::npos) << key;
    for (const std::string& line : pc::key_lines())
        EXPECT_NE(help.find("\n  " + line + "\n"), std::string::npos) << line;
    // The search starts before the closing line break, or it would find that one and leave an
    // empty line. In "a\nb\n", of size 4, it starts at 2, finds the break at 1 and gives "b\n".
    const std::string last = help.substr(help.rfind('\n', help.size() - 2) + 1);
    // An rfind that may only look at position 0 asks whether the line begins with these words.
    EXPECT_EQ(last.rfind("Report bugs to", 0), 0u) << last;
}

// Each build's help says what that build does, in its host's words: a screensaver
// manager's words, GIFs and videos on a desktop of X, Windows' screensaver words and no GIFs
// or videos on Windows; a desktop build without FFmpeg's libraries offers no videos.
TEST(CommandLine, TheHelpOfEachBuildSpeaksItsHostsWords)
{
    // The words are sought as plain substrings, case and all, so GIF and gif are both listed. An
    // unsaid "/s" or "video" also forbids them inside a path or a longer word. The comma in
    // "-root," lets the Windows help keep its --root.
    struct Case {
        const char* name;
        pc::BuildFacts build;
        std::vector<const char*> said, unsaid;
    } cases[] = {
        {"posix",
         pc::kPosixBuild,
         {"-root, --root", "XSCREENSAVER_WINDOW", "the X window ID", "--gif=FILE.gif", "Ctrl+F6", "zapnik-NNN.gif",
          "--video=FILE.mp4|FILE.webm", "Ctrl+F8", "zapnik-NNN.mp4", "~/.config/zapnik/zapnik.conf"},
         {"/s", "/p HWND", "HWND", "%APPDATA%", "zapnik.scr"}},
        {"posix without videos",
         pc::kPosixBuildWithoutVideos,
         {"--gif=FILE.gif", "Ctrl+F6"},
         {"--video", "ZAPNIK_VIDEO", "Ctrl+F8", "video", "zapnik-NNN.mp4"}},
        {"windows",
         pc::kWindowsBuild,
         {"/s plays full screen", "/p HWND", "/c", "zapnik.scr", "--root", "--window-id=HWND", "Pictures folder",
          "%APPDATA%\\zapnik\\zapnik.conf", "--screenshots=DIR", "Report bugs to"},
         {"-root,", "-window-id ID", "XSCREENSAVER_WINDOW", "X window", "root window", "Ctrl+F6", "GIF", "gif",
          "Ctrl+F8", "video", "ZAPNIK_VIDEO", "whoever built this copy", "signal", "~/.config"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The build is passed in, so one run checks the help of all three, whatever system it runs
        // on.
        const std::string help = pc::help_text(c.build);
        for (const char* words : c.said) EXPECT_NE(help.find(words), std::string::npos) << words;
        for (const char* words : c.unsaid) EXPECT_EQ(help.find(words), std::string::npos) << words;
        // The key lines must come from the same build, as a key like Ctrl+F8 is only in the help
        // of some.
        for (const std::string& line : pc::key_lines(c.build))
            EXPECT_NE(help.find("\n  " + line + "\n"), std::string::npos) << line;
    }
}

}  // namespace
