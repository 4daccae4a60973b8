// Where Ctrl+F5 saves: the setting's folder, else the pictures folder by xdg-user-dir's rules;
// where Ctrl+F8 saves: the videos folder by the same rules.
#include "pc/capture/screenshots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(ScreenshotFolder, ThePicturesFolderFollowsTheUsersDirsFile)
{
    const fs::path home = test_folder::fresh("home");
    fs::create_directories(home / ".config");
    fs::create_directories(home / "elsewhere");
    // Each row gives the text of user-dirs.dirs, the folder it is put in, and the pictures folder
    // that must come out. A missing file, a missing entry and a path that is neither absolute nor
    // under $HOME all fall back to Pictures in the home folder.
    const struct {
        const char* name;
        const char* file;  // user-dirs.dirs in ~/.config, or null for none
        bool config_elsewhere;
        std::string folder;
    } cases[] = {
        {"no file", nullptr, false, home.string() + "/Pictures"},
        {"home relative", "# comment\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", false, home.string() + "/Bilder"},
        {"absolute", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"/srv/pics\"\n", false, "/srv/pics"},
        {"relative is not a folder", "XDG_PICTURES_DIR=\"Pics\"\n", false, home.string() + "/Pictures"},
        {"no pictures entry", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", false, home.string() + "/Pictures"},
        {"XDG_CONFIG_HOME", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n", true, home.string() + "/Fotos"},
    };
    for (const auto& c : cases) {
        // Both places are emptied first, because a row writes at most one of them and a file left
        // by the row before would answer in its place.
        fs::remove(home / ".config" / "user-dirs.dirs");
        fs::remove(home / "elsewhere" / "user-dirs.dirs");
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before the lookups below read it.
        if (c.file != nullptr)
            std::ofstream(home / (c.config_elsewhere ? "elsewhere" : ".config") / "user-dirs.dirs") << c.file;
        std::map<std::string, std::string> env{{"HOME", home.string()}};
        if (c.config_elsewhere) env["XDG_CONFIG_HOME"] = (home / "elsewhere").string();
        // Variables come from this map alone, so the environment of whoever runs the tests cannot
        // change the result.
        const pc::Lookup lookup = [&](const char* name) -> std::optional<std::string> {
            const auto it = env.find(name);
            return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
        EXPECT_EQ(pc::pictures_folder(lookup), c.folder) << c.name;
        // No row has a videos entry, so the videos folder stays at its default even where the
        // pictures folder is set.
        EXPECT_EQ(pc::videos_folder(lookup), home.string() + "/Videos") << c.name << ": no videos entry";

        pc::Settings settings;
        EXPECT_EQ(pc::screenshot_folder(settings, lookup), c.folder) << c.name;
        // The setting comes back as given: "." is not turned into an absolute path.
        settings.screenshots_dir = ".";
        EXPECT_EQ(pc::screenshot_folder(settings, lookup), ".") << "the setting wins";
    }
    fs::remove_all(home);
}

TEST(ScreenshotFolder, TheVideosFolderFollowsTheUsersDirsFileToo)
{
    const fs::path home = test_folder::fresh("home");
    fs::create_directories(home / ".config");
    // Only HOME has a value here. XDG_CONFIG_HOME counts as unset, which leads the search to
    // .config in the home folder.
    const pc::Lookup lookup = [&](const char* name) -> std::optional<std::string> {
        if (std::string(name) == "HOME") return home.string();
        return std::nullopt;
    };
    std::ofstream(home / ".config" / "user-dirs.dirs")
        << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_VIDEOS_DIR=\"$HOME/Filme\"\n";
    // Both entries stand in one file, so each function has to pick out its own and not simply the
    // first.
    EXPECT_EQ(pc::videos_folder(lookup), home.string() + "/Filme");
    EXPECT_EQ(pc::pictures_folder(lookup), home.string() + "/Bilder");
    fs::remove_all(home);
}

}  // namespace
