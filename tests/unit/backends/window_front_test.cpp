// The windows' common front, over a window that only counts what it is asked: the hotkeys
// act once a press (Pause holds on), never in a screensaver nor at the last screen; the key
// that takes the keys down types nothing; a change waits for its turn and the wait wakes for
// it; the title follows the hold; the last screen closes on a key, not on a repeat.
#include "pc/backends/common/window_front.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "pc/hardware/keyboard/key_meaning.h"
#include "pc/machine/machine.h"
#include "pc/machine/waits.h"

namespace {

using pc::Hotkey;
using pc::Key;
using pc::KeyMeaning;
using pc::WindowKey;

class CountingWindow final : public pc::WindowFront {
public:
    using WindowFront::present;
    using WindowFront::take_key;
    using WindowFront::takes_text;

    explicit CountingWindow(pc::Machine& m)
    {
        start(m);
        present(m, true);
    }

    int fullscreen_switches = 0;
    int paints = 0;
    bool ready = true;  // what ready_to_paint answers
    std::vector<std::string> titles;
    std::vector<int64_t> waits_ns;
    std::vector<WindowKey> keys_to_come;  // each pump takes the next; then the window is closed

    void pump(pc::Machine& m) override
    {
        if (keys_to_come.empty()) {
            m.quit_requested = true;
            return;
        }
        take_key(m, keys_to_come.front());
        keys_to_come.erase(keys_to_come.begin());
        follow_hold(m);
    }
    bool delivers_keys() const override { return true; }

private:
    void toggle_fullscreen() override { ++fullscreen_switches; }
    pc::WindowSize window_size() const override { return {640, 480}; }
    bool paint(pc::Presenter&, const pc::Frame&, const pc::Overlay&, bool) override
    {
        ++paints;
        return true;
    }
    bool ready_to_paint() override { return ready; }
    void set_title(const char* utf8) override { titles.emplace_back(utf8); }
    void wait_for_events(pc::Machine&, uint64_t, int64_t left_ns, pc::WakeSource) override
    {
        waits_ns.push_back(left_ns);
    }
};

WindowKey hotkey(Hotkey h, bool repeat = false)
{
    return WindowKey{.id = 100 + static_cast<uint64_t>(h), .repeat = repeat, .meaning = KeyMeaning::of(h)};
}
WindowKey character(char c, bool repeat = false)
{
    return WindowKey{.id = static_cast<uint64_t>(c),
                     .repeat = repeat,
                     .meaning = KeyMeaning::of(Key::character(static_cast<uint8_t>(c)))};
}

class WindowFrontTest : public ::testing::Test {
protected:
    WindowFrontTest() { m.clock = pc::Clock(false); }
    pc::Machine m;
};

TEST_F(WindowFrontTest, OneShotHotkeysActOncePerPressAndAHeldPauseHoldsOn)
{
    CountingWindow window(m);
    window.take_key(m, hotkey(Hotkey::toggle_fullscreen));
    window.take_key(m, hotkey(Hotkey::toggle_fullscreen, true));
    window.take_key(m, hotkey(Hotkey::toggle_fullscreen, true));
    EXPECT_EQ(window.fullscreen_switches, 1);

    window.take_key(m, hotkey(Hotkey::pause, true));  // a repeat of Pause holds too
    EXPECT_TRUE(m.bios_hold.held());
    window.take_key(m, character('a'));  // the key that ends the hold, which the program never sees
    EXPECT_FALSE(m.bios_hold.held());
    EXPECT_FALSE(m.keys.has_code());

    window.take_key(m, character('b'));
    window.take_key(m, character('b', true));  // repeats type
    ASSERT_TRUE(m.keys.has_code());
    EXPECT_EQ(m.keys.take_code(), 'b');
    EXPECT_EQ(m.keys.take_code(), 'b');
    EXPECT_FALSE(m.keys.has_code());
}

TEST_F(WindowFrontTest, AScreensaverHasNoPauseAndNoKeysToShow)
{
    m.settings.screensaver = true;
    CountingWindow window(m);
    window.take_key(m, hotkey(Hotkey::pause));
    EXPECT_FALSE(m.bios_hold.held());
    window.take_key(m, hotkey(Hotkey::show_keys));
    window.take_key(m, character('x'));  // with no keys shown, it is a key like any other
    EXPECT_TRUE(m.keys.has_code());
}

TEST_F(WindowFrontTest, TheKeyThatTakesTheKeysDownTypesNothingNorDoItsRepeats)
{
    CountingWindow window(m);
    window.take_key(m, hotkey(Hotkey::show_keys));
    window.take_key(m, WindowKey{.id = 'x', .text_counts = true, .meaning = KeyMeaning::text()});
    EXPECT_FALSE(window.takes_text()) << "its character is no key either";
    window.take_key(m, WindowKey{.id = 'x', .repeat = true, .text_counts = true, .meaning = KeyMeaning::text()});
    EXPECT_FALSE(window.takes_text());
    window.take_key(m, character('y'));
    ASSERT_TRUE(m.keys.has_code());
    EXPECT_EQ(m.keys.take_code(), 'y');
    EXPECT_FALSE(m.keys.has_code());
}

TEST_F(WindowFrontTest, AChangeWithinItsTurnWaitsAndTheWaitWakesForIt)
{
    CountingWindow window(m);
    const int first = window.paints;
    m.console.write("x");  // the text changes
    window.present(m, false);
    window.present(m, false);
    EXPECT_EQ(window.paints, first) << "shown again within 8 ms";
    window.idle_until(m, pc::kForeverNs, pc::kNoWakeSource);
    ASSERT_EQ(window.waits_ns.size(), 1u);
    EXPECT_GE(window.waits_ns[0], 0) << "a wait for ever ends for the change's turn";
    EXPECT_LE(window.waits_ns[0], 8'000'000);

    m.screen.start(*pc::detected_mode(pc::Adapter::vga));  // graphics, at once
    window.present(m, false);
    EXPECT_EQ(window.paints, first + 1);
    window.idle_until(m, pc::kForeverNs, pc::kNoWakeSource);
    EXPECT_EQ(window.waits_ns.back(), -1) << "nothing waits to be shown";
}

// A host that paces the frames holds a change back until it is ready for it, and the wait
// is for the host's word alone: no turn on the clock, which would only spin.
TEST_F(WindowFrontTest, AChangeTheHostIsNotReadyForWaitsForTheHost)
{
    CountingWindow window(m);
    const int first = window.paints;
    window.ready = false;
    m.screen.start(*pc::detected_mode(pc::Adapter::vga));  // a change shown at once when it can be
    window.present(m, false);
    EXPECT_EQ(window.paints, first);
    window.idle_until(m, pc::kForeverNs, pc::kNoWakeSource);
    ASSERT_EQ(window.waits_ns.size(), 1u);
    EXPECT_EQ(window.waits_ns[0], -1) << "woken by the clock, not the host";
    window.ready = true;
    window.present(m, false);
    EXPECT_EQ(window.paints, first + 1) << "the change that waited";
    window.present(m, false);
    EXPECT_EQ(window.paints, first + 1);

    // A change within its turn waits for the host alone too, while it is not ready.
    window.ready = false;
    m.screen.put_pixel(0, 0, 1);
    window.present(m, false);
    window.idle_until(m, pc::kForeverNs, pc::kNoWakeSource);
    EXPECT_EQ(window.waits_ns.back(), -1) << "woken for a turn the host is not ready for";
    EXPECT_EQ(window.paints, first + 1);
}

// Started without a terminal, the last screen stays up until a key: not a repeat of the key
// that ended play, nor Pause, which would hold a program that has ended.
TEST_F(WindowFrontTest, TheLastScreenClosesOnAKeyNotARepeatNorPause)
{
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const int saved_in = dup(0), saved_out = dup(1);
    dup2(pipe_fds[0], 0);  // standard input and output that are no terminal
    dup2(pipe_fds[1], 1);
    auto owned = std::make_unique<CountingWindow>(m);
    CountingWindow& window = *owned;
    m.display = std::move(owned);  // the waits pump it
    window.keys_to_come = {character('q', true), hotkey(Hotkey::pause), character('z')};
    window.program_ending(m, 0);
    dup2(saved_in, 0);
    dup2(saved_out, 1);
    EXPECT_TRUE(window.keys_to_come.empty());
    EXPECT_FALSE(m.quit_requested) << "a key closed it";
    EXPECT_EQ(window.titles, std::vector<std::string>{"Zapnik \u2014 press a key to close"}) << "never held";
    ASSERT_TRUE(m.keys.has_code());
    EXPECT_EQ(m.keys.take_code(), 'z');
    for (const int fd : {saved_in, saved_out, pipe_fds[0], pipe_fds[1]}) close(fd);
}

TEST_F(WindowFrontTest, TheTitleSaysWhenTheProgramIsHeld)
{
    CountingWindow window(m);
    window.keys_to_come = {hotkey(Hotkey::pause), character('a')};
    window.pump(m);
    window.pump(m);
    EXPECT_EQ(window.titles, (std::vector<std::string>{"Zapnik \u2014 Paused", "Zapnik"}));
}

}  // namespace
