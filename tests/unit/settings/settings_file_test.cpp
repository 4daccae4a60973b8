// The settings file under the options and the environment: which value wins, which files
// are refused and how, and that what --print-config and --save-config write reads back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "pc/settings/command_line.h"
#include "pc/settings/settings_file.h"
#include "tests/support/command_line_read.h"
#include "tests/support/file_text.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using Action = pc::CommandLine::Action;
using command_line_read::Env;

using file_text::slurp;

// Makes the missing folders and replaces what the file held. Binary mode keeps CRLF and byte-order
// marks as the test wrote them.
void write_text(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A folder of its own that XDG_CONFIG_HOME points at, so the usual settings file is
// dir/zapnik/zapnik.conf.
class SettingsFile : public test_folder::Test {
protected:
    fs::path usual_file() const { return dir / "zapnik" / "zapnik.conf"; }

    // The command line read with env over a lookup of XDG_CONFIG_HOME = dir; "@" in an
    // argument stands for dir.
    pc::CommandLine read(std::vector<std::string> args, Env env = {}) const
    {
        // emplace does not replace a key that is there, so a case can give its own
        // XDG_CONFIG_HOME, even an empty one, and keep it. The "nowhere to save" case depends on
        // this.
        env.emplace("XDG_CONFIG_HOME", dir.string());
        for (auto& a : args)
            if (const auto at = a.find('@'); at != std::string::npos) a.replace(at, 1, dir.string());
        // Both args and env came in by value, so the changes above stay out of the caller's table.
        return command_line_read::read(std::move(args), env);
    }

    // The settings that options alone give, with no file read.
    pc::Settings from_options(std::vector<std::string> args) const
    {
        // Without this the usual file that the test has just written would be read here too, and
        // the expected settings would change along with the ones under test.
        args.insert(args.begin(), "--no-config");
        const auto c = read(args);
        // A fatal ASSERT cannot be used in a function that returns a value, so a refusal is
        // reported here and the settings are returned all the same.
        EXPECT_EQ(c.action, Action::run) << c.error;
        return c.settings;
    }
};

// A row either runs and must equal the settings of same_as, or is refused and must name what is in
// named. In "option over environment" the file says 30, the variable 40 and the option 50, and 50
// must win. A bad value in the file is refused even where an option would have covered it, as with
// scale = 99 under --scale=2.
TEST_F(SettingsFile, OptionBeatsEnvironmentBeatsFileBeatsDefaultAndBadFilesAreRefused)
{
    // One byte more than 1 MiB, all of it a single comment line, so that nothing but its length
    // can be the reason for the refusal. The table holds a pointer into this string, which must
    // therefore outlive the loop.
    const std::string too_long(1024 * 1024 + 1, '#');
    const struct {
        const char* name;
        const char* file;  // the usual file's text; null: no file; "/": a folder in its place
        Env env;
        std::vector<std::string> args;
        // Empty means the plain defaults, which is what a file of unknown names alone must give.
        std::vector<std::string> same_as;  // when it runs: the options that give its settings
        // Empty means the case must run, so a refused case needs at least one word here.
        std::vector<std::string> named;    // when refused: what the message names
    } cases[] = {
        {"no file", nullptr, {}, {}, {}, {}},
        {"file",
         "fps = 30\nscale = 2\nadapter = ega\nvolume = 20\n",
         {},
         {},
         {"--fps=30", "--scale=2", "--adapter=ega", "--volume=20"},
         {}},
        {"environment over file", "fps = 30\nscale = 2\n", {{"ZAPNIK_FPS", "40"}}, {}, {"--fps=40", "--scale=2"}, {}},
        {"option over environment",
         "fps = 30\nsound = off\n",
         {{"ZAPNIK_FPS", "40"}, {"ZAPNIK_SOUND", "on"}},
         {"--fps=50", "--nosound"},
         {"--fps=50", "--sound=off"},
         {}},
        {"each setting from its own place",
         "adapter = ega\nfullscreen = on\ndata = /srv/znk\n",
         {{"ZAPNIK_FULLSCREEN", "off"}},
         {"--adapter=ega-mono"},
         {"--adapter=ega-mono", "--fullscreen=off", "--data=/srv/znk"},
         {}},
        {"comments, blanks and CRLF",
         "# mine\n\n  \t\r\n\tfps\t=  25 \r\n   # fps = 1\nkeys = 0:32 10:0,72\n",
         {},
         {},
         {"--fps=25", "--keys=0:32 10:0,72"},
         {}},
        {"= in a value", "data = /srv/a=b\n", {}, {}, {"--data=/srv/a=b"}, {}},
        {"an empty value", "screenshots =\n", {}, {}, {}, {}},
        {"--no-config", "fps = 30\n", {}, {"--no-config"}, {}, {}},
        {"--config", "fps = 30\n", {}, {"--config=@/zapnik/zapnik.conf", "--scale=3"}, {"--fps=30", "--scale=3"}, {}},
        {"--config FILE", "fps = 30\n", {}, {"--config", "@/zapnik/zapnik.conf"}, {"--fps=30"}, {}},

        {"bad value", "\nfps = sixty\n", {}, {}, {}, {"zapnik.conf:2: fps", "sixty"}},
        {"bad value beneath an option", "scale = 99\n", {}, {"--scale=2"}, {}, {"zapnik.conf:1: scale", "99"}},
        // A name that is no setting of this version is left out, and the rest is taken.
        {"unknown name", "fps = 30\n# x\nzoom = 2\n", {}, {}, {"--fps=30"}, {}},
        {"names are the options' own", "Fps = 30\n", {}, {}, {}, {}},
        {"an alias is no setting", "window = on\nscale = 1\n", {}, {}, {"--scale=1"}, {}},
        {"a variable's name is no setting", "ZAPNIK_FPS = 30\n", {}, {}, {}, {}},
        {"a byte-order mark first", "\xEF\xBB\xBFscale = 2\n", {}, {}, {"--scale=2"}, {}},
        {"a byte-order mark later is part of a name", "fps = 30\n\xEF\xBB\xBFscale = 2\n", {}, {}, {"--fps=30"}, {}},
        {"a bad value beside an unknown name", "zoom = 3\nfps = fast\n", {}, {}, {}, {"zapnik.conf:2: fps", "fast"}},
        {"no =", "fps 30\n", {}, {}, {}, {"zapnik.conf:1:", "name = value", "'fps 30'"}},
        {"no name", " = 30\n", {}, {}, {}, {"zapnik.conf:1:", "name = value"}},
        {"given twice", "fps = 30\nscale = 1\nfps = 40\n", {}, {}, {}, {"zapnik.conf:3: fps", "line 1"}},
        {"a control character", "data = /srv\x1b[2J\n", {}, {}, {}, {"zapnik.conf:1:", "\\x1B"}},
        {"unreadable file", "/", {}, {}, {}, {"cannot read", "zapnik.conf", "Is a directory"}},
        {"missing --config file",
         nullptr,
         {},
         {"--config=@/other.conf"},
         {},
         {"cannot read", "other.conf", "No such file"}},
        {"too long a file", too_long.c_str(), {}, {}, {}, {"zapnik.conf", "longer"}},
        {"--config with --no-config", nullptr, {}, {"--config=@/a", "--no-config"}, {}, {"--config", "--no-config"}},
        {"--config=", nullptr, {}, {"--config="}, {}, {"--config needs a file name"}},
        {"--config alone", nullptr, {}, {"--config"}, {}, {"--config=FILE"}},
        {"--print-config=yes", nullptr, {}, {"--print-config=yes"}, {}, {"--print-config takes no value"}},
        {"print and save", nullptr, {}, {"--print-config", "--save-config"}, {}, {"--print-config", "--save-config"}},
        {"nowhere to save", nullptr, {{"XDG_CONFIG_HOME", ""}}, {"--save-config"}, {}, {"--save-config", "HOME"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the row before left, be it a file or the folder of "unreadable file", and
        // does nothing if there is neither. Otherwise a row with no file would read its
        // neighbour's.
        fs::remove_all(usual_file());
        // Null is tested before the text is made into a std::string, which must not be built from
        // null. The folder takes the file's own name, so opening or reading it fails with "Is a
        // directory".
        if (c.file != nullptr && std::string(c.file) == "/") fs::create_directories(usual_file());
        else if (c.file != nullptr) write_text(usual_file(), c.file);

        const auto r = read(c.args, c.env);
        if (c.named.empty()) {
            ASSERT_EQ(r.action, Action::run) << r.error;
            // Both sides pass through the same option reader, so this compares where values come
            // from and which one wins. What a given text means is tested elsewhere.
            EXPECT_TRUE(r.settings == from_options(c.same_as));
        } else {
            ASSERT_EQ(r.action, Action::refuse);
            // The words are looked for one by one, so the message may change its wording and order
            // as long as the file, line, name and value stay in it.
            for (const auto& word : c.named) EXPECT_NE(r.error.find(word), std::string::npos) << r.error;
        }
    }
}

// The paths are only worked out, with no file opened, so made-up folders will do. An
// XDG_CONFIG_HOME that is empty or relative, such as "conf", is passed over for HOME/.config, and
// with no HOME either the answer is an empty path.
TEST_F(SettingsFile, TheUsualFileIsUnderXdgConfigHomeElseHome)
{
    const struct {
        Env env;
        const char* path;
    } cases[] = {
        {{{"XDG_CONFIG_HOME", "/x/conf"}, {"HOME", "/home/u"}}, "/x/conf/zapnik/zapnik.conf"},
        {{{"HOME", "/home/u"}}, "/home/u/.config/zapnik/zapnik.conf"},
        {{{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.config/zapnik/zapnik.conf"},
        {{{"XDG_CONFIG_HOME", "conf"}, {"HOME", "/home/u"}}, "/home/u/.config/zapnik/zapnik.conf"},
        {{{"XDG_CONFIG_HOME", "conf"}}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) {
        // The lookup keeps "not set" (nullopt) apart from "set but empty", so the function under
        // test meets both and must treat them alike for XDG_CONFIG_HOME.
        EXPECT_EQ(pc::default_settings_path([&](const char* name) {
                      const auto it = c.env.find(name);
                      return it == c.env.end() ? std::nullopt : std::optional<std::string>(it->second);
                  }),
                  c.path);
    }
    // Answers for APPDATA alone, so a Windows path that leaned on another variable would come out
    // wrong here. The separators must be backslashes whatever system runs the test.
    const auto windows = [](std::optional<std::string> app_data) {
        return pc::windows_settings_path(
            [&](const char* name) { return std::string(name) == "APPDATA" ? app_data : std::nullopt; });
    };
    EXPECT_EQ(windows("C:\\Users\\u\\AppData\\Roaming"), "C:\\Users\\u\\AppData\\Roaming\\zapnik\\zapnik.conf");
    EXPECT_EQ(windows(""), "");
    EXPECT_EQ(windows(std::nullopt), "");
}

// The settings go from four sources into text, from the text into a file, and from that file alone
// back into settings, which must be equal to the first ones.
TEST_F(SettingsFile, PrintedSettingsReadBackTheSameAndSayWhereEachCameFrom)
{
    write_text(usual_file(), "scale = 3\n# mine\nadapter = ega\n");
    const auto printed = read({"--fps=45", "--data=/srv/z", "--print-config"},
                              {{"ZAPNIK_SOUND", "off"}, {"ZAPNIK_KEYS", "0:32 5:113"}, {"ZAPNIK_TIME", "7"}});
    ASSERT_EQ(printed.action, Action::print_config) << printed.error;
    const std::string text = pc::settings_file_text(printed.in_force, pc::ConfigText::in_force);
    for (const std::string& part :
         {std::string("# from --fps\nfps = 45\n"), std::string("# from ZAPNIK_SOUND\nsound = off\n"),
          std::string("# from ZAPNIK_KEYS\nkeys = 0:32 5:113\n"),
          "# from " + usual_file().string() + ", line 3\nadapter = ega\n", std::string("# default\nclock = real\n")})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\nin\n" << text;
    // Every setting has its line; one without a value (not set) is a comment.
    for (const pc::SettingInfo& info : pc::setting_table()) {
        // The newline in front ties the match to the start of a line, and the " =" after the name
        // keeps a longer name from matching.
        const bool live = text.find(std::string("\n") + info.option + " =") != std::string::npos;
        const bool comment = text.find(std::string("\n# ") + info.option + " =\n") != std::string::npos;
        // For two bools != means exactly one of them: a setting missing from the text fails, and
        // so does one that is there both as a live line and as an empty comment.
        EXPECT_TRUE(live != comment) << info.option;
    }

    // A file beside the usual one, named by --config and read with none of the variables above.
    // What comes back can then only have come from the printed text.
    write_text(dir / "printed.conf", text);
    const auto again = read({"--config=@/printed.conf"});
    ASSERT_EQ(again.action, Action::run) << again.error << "\n" << text;
    EXPECT_TRUE(again.settings == printed.settings);
}

// The sources mix lasting choices (fps, volume, look, and scale from the old file) with things of
// one run (the WAV file, the keys, the display). Only the first kind may come back from the saved
// file.
TEST_F(SettingsFile, SavedSettingsKeepThePreferencesOnlyAndAValueCannotAddALine)
{
    write_text(usual_file(), "scale = 3\n");
    // ZAPNIK_DATA holds a line break. Written out as it is, it would put a second line, fps = 1,
    // into the file beside fps = 45.
    const auto saving =
        read({"--fps=45", "--volume=80", "--look=crt-amber", "--wav=run.wav", "--save-config"},
             {{"ZAPNIK_KEYS", "0:32"}, {"ZAPNIK_DATA", "/srv/z\nfps = 1"}, {"ZAPNIK_DISPLAY", "headless"}});
    ASSERT_EQ(saving.action, Action::save_config) << saving.error;
    // Reading the command line only says where to save. The writing is a separate call, which is
    // why the test can send the text to another place below.
    EXPECT_EQ(saving.config_path, usual_file().string());
    std::string error;
    // Neither "new" nor "folder" exists yet, so saving has to make them.
    const fs::path target = dir / "new" / "folder" / "zapnik.conf";
    ASSERT_TRUE(
        pc::save_settings_file(target.string(), pc::settings_file_text(saving.in_force, pc::ConfigText::kept), error))
        << error;

    const auto again = read({"--config=@/new/folder/zapnik.conf"});
    ASSERT_EQ(again.action, Action::run) << again.error << "\n" << slurp(target);
    // The scale of 3 is not on the command line; it comes from the old file, so saving carries
    // over what that file already held. The WAV file, keys and display are absent from the
    // expected side and must be absent from the file.
    EXPECT_TRUE(again.settings == from_options({"--fps=45", "--volume=80", "--look=crt-amber", "--scale=3"}))
        << slurp(target);
    const std::string text = slurp(target);
    EXPECT_NE(text.find("# adapter = vga\n"), std::string::npos) << "a default stays a comment\n" << text;
    // The data path with the line break is left as a comment, not written as a live setting.
    EXPECT_NE(text.find("# data ="), std::string::npos) << text;
}

// A line that is no setting of this version is said in one line naming the file, the line
// and the name; --save-config keeps it as it was, --print-config shows it as a comment.
TEST_F(SettingsFile, UnknownLinesAreSaidAndKeptAsTheyWere)
{
    // The first line has a byte-order mark, spaces at both ends and a CRLF. The mark and the line
    // end are not part of the line, but the spaces are kept as the user typed them.
    write_text(usual_file(), "\xEF\xBB\xBF  zoom = 3 \r\nfps = 30\nwindow=on\n");
    const auto saving = read({"--scale=2", "--save-config"});
    ASSERT_EQ(saving.action, Action::save_config) << saving.error;
    // Line number, name and the line's own text. The name is trimmed and the text is not: "zoom"
    // beside "  zoom = 3 ".
    const std::vector<pc::UnknownLine> unknown{{1, "zoom", "  zoom = 3 "}, {3, "window", "window=on"}};
    EXPECT_EQ(saving.in_force.unknown, unknown);
    EXPECT_EQ(pc::unknown_line_note(usual_file().string(), unknown[0]),
              usual_file().string() + ":1: unknown setting 'zoom', left out (zapnik --help lists the settings)");

    const std::string kept = pc::settings_file_text(saving.in_force, pc::ConfigText::kept);
    // The two lines stand together in the saved text, although fps stood between them in the file.
    EXPECT_NE(kept.find("\n  zoom = 3 \nwindow=on\n"), std::string::npos) << kept;
    write_text(dir / "saved.conf", kept);
    // Reading the saved file again shows that the lines survive a second round: they are still
    // unknown, still counted, and still without effect on the settings.
    const auto again = read({"--config=@/saved.conf", "--print-config"});
    ASSERT_EQ(again.action, Action::print_config) << again.error;
    EXPECT_TRUE(again.settings == from_options({"--fps=30", "--scale=2"}));
    EXPECT_EQ(again.in_force.unknown.size(), 2u);
    const std::string printed = pc::settings_file_text(again.in_force, pc::ConfigText::in_force);
    // Each line is shown behind "# ", so zoom has three spaces after the sign, one from the prefix
    // and two of its own.
    EXPECT_NE(printed.find("\n#   zoom = 3 \n# window=on\n"), std::string::npos) << printed;
}

// The usual file is a link into a "dotfiles" folder, as some users keep their settings. Saving
// must write through the link and leave the link itself alone.
TEST_F(SettingsFile, SavingReplacesALinksTargetKeepsItsModeAndSaysWhyItFails)
{
    write_text(dir / "dotfiles" / "zapnik.conf", "fps = 1\n");
    // Readable and writable by the owner alone. A file made anew under a common umask would be
    // open to others as well, so a save that lost the mode would show.
    fs::permissions(dir / "dotfiles" / "zapnik.conf", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(dir / "zapnik");
    // The link's folder has to exist first, which is why it is made in the line above. The target
    // comes first in this call, then the link.
    fs::create_symlink(dir / "dotfiles" / "zapnik.conf", usual_file());

    std::string error;
    ASSERT_TRUE(pc::save_settings_file(usual_file().string(), "fps = 2\n", error)) << error;
    // Renaming a new file over the link's own path would leave a plain file here and the dotfiles
    // copy out of date.
    EXPECT_TRUE(fs::is_symlink(usual_file()));
    EXPECT_EQ(slurp(dir / "dotfiles" / "zapnik.conf"), "fps = 2\n");
    // The mask keeps the read, write and execute bits of owner, group and others, and drops any
    // special bits from the comparison.
    EXPECT_EQ(fs::status(dir / "dotfiles" / "zapnik.conf").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // No ".new" file may be left beside the target once the save is done.
    EXPECT_FALSE(fs::exists(dir / "dotfiles" / "zapnik.conf.new"));

    write_text(dir / "plain", "");  // a file where the folder should be, which root cannot pass either
    const std::string path = (dir / "plain" / "zapnik" / "zapnik.conf").string();
    EXPECT_FALSE(pc::save_settings_file(path, "fps = 2\n", error));
    // The message has to name the whole path asked for, even though it is a folder further up that
    // cannot be made.
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

}  // namespace
