// The machine's waits. The frame wait at the key poll: a key that comes ends it at once; the
// frames' deadlines stay where pacing puts them. Pause during a wait: the program is held
// until the next key, which it never sees; the machine's clock stands still meanwhile, so
// the wait goes on for the time it had left.
#include "pc/machine/waits.h"

#include <gtest/gtest.h>

#include <thread>

#include "pc/machine/machine.h"

namespace {

// A display on which a key is typed during the first wait.
class TypingDisplay final : public pc::Display {
public:
    bool type_key = true;
    int idles = 0;
    void pump(pc::Machine&) override {}
    void idle_until(pc::Machine& m, uint64_t deadline_ns, int) override
    {
        ++idles;
        if (type_key && idles == 1) m.keys.push(pc::Key::character('a'));
        else m.clock.sleep_until_ns(deadline_ns);
    }
    bool delivers_keys() const override { return true; }
};

TEST(FrameWait, AKeyEndsItAtOnceAndTheDeadlineStays)
{
    pc::Machine m;
    m.clock = pc::Clock(false);
    auto display = std::make_unique<TypingDisplay>();
    TypingDisplay& d = *display;
    m.display = std::move(display);
    m.settings.fps = 1;  // a second a frame: a wait that ran to its end could not go unseen

    const uint64_t before = m.clock.now_ns();
    pc::pace_frame(m);
    EXPECT_TRUE(m.keys.has_code());
    EXPECT_EQ(d.idles, 1);
    EXPECT_LT(m.clock.now_ns(), m.next_frame_ns) << "the key ended the wait before the frame's deadline";
    EXPECT_GE(m.next_frame_ns, before + 1'000'000'000u);
    EXPECT_LE(m.next_frame_ns, m.clock.now_ns() + 1'000'000'000u);

    // Without a key the wait runs to the deadline, which moves on by one period.
    m.keys.clear();
    d.type_key = false;
    m.settings.fps = 1000;
    m.next_frame_ns = m.clock.now_ns();
    const uint64_t due = m.next_frame_ns + 1'000'000u;
    pc::pace_frame(m);
    EXPECT_EQ(m.next_frame_ns, due);
    EXPECT_GE(m.clock.now_ns(), due);
}

constexpr uint64_t kMs = 1'000'000;

// A display on which Pause is pressed at the first look, and a key typed once the hold has
// lasted hold_ns of real time (or the window is closed, with close_instead).
class PausingDisplay final : public pc::Display {
public:
    uint64_t hold_ns = 100 * kMs;
    bool close_instead = false;
    uint64_t held_since_ns = 0;
    std::vector<uint64_t> clock_while_held;

    void pump(pc::Machine& m) override
    {
        if (held_since_ns == 0) {
            m.bios_hold.pause();
            held_since_ns = pc::monotonic_ns();
            return;
        }
        if (!m.bios_hold.held()) return;
        clock_while_held.push_back(m.clock.now_ns());
        if (pc::monotonic_ns() - held_since_ns < hold_ns) return;
        if (close_instead) m.quit_requested = true;
        else m.bios_hold.type(pc::Key::character('q'), m.keys);
    }
    void idle_until(pc::Machine& m, uint64_t deadline_ns, int) override
    {
        if (m.bios_hold.held()) {
            EXPECT_EQ(deadline_ns, pc::kForeverNs) << "a hold has no end but a key";
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return;
        }
        m.clock.sleep_until_ns(deadline_ns);
    }
    bool delivers_keys() const override { return true; }
};

struct Held {
    pc::Machine m;
    PausingDisplay* display;
    Held()
    {
        m.clock = pc::Clock(false);
        auto d = std::make_unique<PausingDisplay>();
        display = d.get();
        m.display = std::move(d);
    }
};

TEST(PauseWait, ADelayIsHeldAndThenRunsTheTimeItHadLeft)
{
    Held h;
    const uint64_t before = h.m.clock.now_ns();
    const uint64_t real_before = pc::monotonic_ns();
    pc::wait_ms(h.m, 30);
    const uint64_t machine_spent = h.m.clock.now_ns() - before;
    const uint64_t real_spent = pc::monotonic_ns() - real_before;

    EXPECT_FALSE(h.m.bios_hold.held());
    EXPECT_FALSE(h.m.clock.held());
    EXPECT_FALSE(h.m.keys.has_code()) << "the key that ended the hold reached the program";
    EXPECT_GE(machine_spent, 30 * kMs);
    EXPECT_GE(real_spent, 130 * kMs);
    EXPECT_LE(machine_spent, real_spent - 100 * kMs) << "the held time counted on the machine's clock";
    ASSERT_GE(h.display->clock_while_held.size(), 2u);
    for (const uint64_t t : h.display->clock_while_held) EXPECT_EQ(t, h.display->clock_while_held.front());
}

TEST(PauseWait, ClosingTheWindowEndsTheHold)
{
    Held h;
    h.display->hold_ns = 20 * kMs;
    h.display->close_instead = true;
    pc::wait_ms(h.m, 1000);  // gives up at once: the end is asked for
    EXPECT_FALSE(h.m.bios_hold.held());
    EXPECT_FALSE(h.m.clock.held());
    EXPECT_LT(h.m.clock.now_ns(), 1000 * kMs);
}

}  // namespace
