// The one list of the keys, as each build shows it: the window of a build that makes GIF
// files and videos lists every hotkey, one that makes none leaves Ctrl+F6 or Ctrl+F8 out (the
// key says there that it makes none, and never reaches the game), one that reads no game controller leaves them
// out, and the page lists its own keys.
#include "pc/hardware/keyboard/hotkeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

bool lists(const std::vector<std::string>& lines, const std::string& keys)
{
    for (const std::string& line : lines)
        if (line.rfind(keys + "  ", 0) == 0) return true;
    return false;
}

TEST(Hotkeys, EachBuildListsOnlyTheKeysThatDoSomethingThere)
{
    struct Case {
        const char* name;
        pc::BuildFacts build;
        std::vector<const char*> listed, left_out;
    } cases[] = {
        {"posix",
         pc::kPosixBuild,
         {"any key", "gamepad", "Pause", "Alt+Enter", "Ctrl+F5", "Ctrl+F6", "Ctrl+F7", "Ctrl+F8", "F1"},
         {"Tab, Esc"}},
        {"windows",
         pc::kWindowsBuild,
         {"any key", "Pause", "Alt+Enter", "Ctrl+F5", "Ctrl+F7", "F1"},
         {"gamepad", "Ctrl+F6", "Ctrl+F8", "Tab, Esc"}},
        {"posix without videos",
         pc::kPosixBuildWithoutVideos,
         {"any key", "gamepad", "Pause", "Alt+Enter", "Ctrl+F5", "Ctrl+F6", "Ctrl+F7", "F1"},
         {"Ctrl+F8", "Tab, Esc"}},
        {"page",
         pc::kPageBuild,
         {"any key", "gamepad", "Pause", "Alt+Enter", "Ctrl+F5", "Ctrl+F7", "F1", "Tab, Esc"},
         {"Ctrl+F6", "Ctrl+F8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = pc::key_lines(c.build);
        EXPECT_EQ(lines.size(), c.listed.size());
        for (const char* keys : c.listed) EXPECT_TRUE(lists(lines, keys)) << keys;
        for (const char* keys : c.left_out) EXPECT_FALSE(lists(lines, keys)) << keys;
        for (const std::string& line : lines)
            EXPECT_TRUE(c.build.makes_gifs || line.find("GIF") == std::string::npos) << line;
        for (const std::string& line : lines)
            EXPECT_TRUE(c.build.makes_videos || line.find("video") == std::string::npos) << line;
    }
}

// What is left out of a list still belongs to the window: Ctrl+F6 and Ctrl+F8 are the
// machine's keys in every build, so that they never reach the game as the PC's.
TEST(Hotkeys, AKeyLeftOutOfTheListIsStillTheMachines)
{
    EXPECT_EQ(pc::machine_hotkey(pc::PcKey::f6, pc::Modifiers{.ctrl = true}), pc::Hotkey::gif_recording);
    EXPECT_EQ(pc::machine_hotkey(pc::PcKey::f6, pc::Modifiers{}), pc::Hotkey::none);
    EXPECT_EQ(pc::machine_hotkey(pc::PcKey::f8, pc::Modifiers{.ctrl = true}), pc::Hotkey::video_recording);
}

}  // namespace
