// What a window shows over its picture: when the notice and the keys come down, and which
// keys they keep from the program; the help's text as the box shows it.
#include "pc/render/overlay.h"

#include <gtest/gtest.h>

#include "pc/render/notice.h"

namespace {

using pc::Overlay;
using namespace std::chrono_literals;

TEST(Overlay, ANoticeIsAsciiAndComesDownOnceItsTimeHasCome)
{
    Overlay overlay;
    const Overlay::Clock::time_point start{};
    overlay.show_notice("Look: sharp \xe2\x80\x94 ok", 2s, start);
    EXPECT_EQ(overlay.notice(), "Look: sharp ??? ok");
    EXPECT_EQ(overlay.notice_until(), start + 2s);
    EXPECT_FALSE(overlay.take_notice_down(start + 1999ms));
    EXPECT_EQ(overlay.notice(), "Look: sharp ??? ok");
    EXPECT_TRUE(overlay.take_notice_down(start + 2s));
    EXPECT_TRUE(overlay.notice().empty());
    EXPECT_FALSE(overlay.take_notice_down(start + 3s)) << "nothing left to take down";
}

// Keys as a window system numbers them; 0 is the code of a key it has no name for.
constexpr uint64_t kA = 'a', kB = 'b', kShift = 1000;

struct Press {
    uint64_t key;
    bool repeat, modifier;
    bool taken;      // the window keeps it from the program
    bool keys_left;  // the keys still shown after it
};

TEST(Overlay, TheKeyThatTakesTheKeysDownAndItsRepeatsReachNothingElse)
{
    const std::vector<Press> presses = {
        {kShift, false, true, false, true},  // a modifier leaves them up: it may start Ctrl+F7
        {kA, false, false, true, false},     // takes them down
        {kA, true, false, true, false},      // its repeats too, while held
        {kA, true, false, true, false},     {kB, false, false, false, false},  // another key reaches the program
        {kA, false, false, false, false},                                      // and so does the first, pressed again
        {kA, true, false, false, false},                                       // with its repeats
    };
    Overlay overlay;
    overlay.show_keys({"F1  the keys", "Esc  end play"});
    for (std::size_t i = 0; i < presses.size(); ++i) {
        const Press& p = presses[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(overlay.takes_key(p.key, p.repeat, p.modifier), p.taken);
        EXPECT_EQ(!overlay.keys().empty(), p.keys_left);
    }

    // With no keys shown, every key reaches the program, repeats too.
    Overlay plain;
    EXPECT_FALSE(plain.takes_key(kA, false, false));
    EXPECT_FALSE(plain.takes_key(kA, true, false));
    // A modifier that went down while they were up still lets the next key take them down.
    overlay.show_keys({"F1  the keys"});
    EXPECT_FALSE(overlay.takes_key(kShift, false, true));
    EXPECT_TRUE(overlay.takes_key(kB, false, false));
    overlay.hide_keys();
    EXPECT_TRUE(overlay.keys().empty());
}

// The help is shown in code page 437 (what it lacks, and control characters, as '?'), its
// paragraphs wrapped at blanks to the box's columns (76 on a 640-wide window), a word longer
// than a line broken.
TEST(Overlay, TheHelpIsCodePage437WrappedToTheWindow)
{
    Overlay overlay;
    overlay.show_help({"Caf\xC3\xA9 \xE2\x82\xAC\t\xFF", ""});
    EXPECT_EQ(overlay.help(), (std::vector<std::string>{"Caf\x82 ???", ""}));

    const std::string path = "/" + std::string(100, 'p');
    const struct {
        std::vector<std::string> paragraphs;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {{"no znk.001 in the current folder (/home/a)"}, 640, {"no znk.001 in the current folder (/home/a)"}},
        {{"one two three four", "five"}, 16 + 16 + 8 * 9, {"one two", "three", "four", "five"}},
        {{"in " + path + " end"}, 640, {"in", path.substr(0, 76), path.substr(76) + " end"}},
        {{"a", "", "b"}, 640, {"a", "", "b"}},
        {{"many   blanks "}, 640, {"many blanks"}},
    };
    for (const auto& c : cases) EXPECT_EQ(pc::wrapped_lines(c.paragraphs, c.width), c.lines) << c.paragraphs[0];
}

}  // namespace
