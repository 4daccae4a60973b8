// The frame wait at the key poll: a key that comes ends it at once; the frames' deadlines
// stay where pacing puts them.
#include <gtest/gtest.h>

#include "pc/machine/machine.h"
#include "pc/machine/waits.h"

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

}  // namespace
