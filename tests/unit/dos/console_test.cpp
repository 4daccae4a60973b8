// The console as the program writes to it.
#include "pc/dos/console.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/machine_speaker.h"

namespace {

class ConsoleBell : public machine_speaker::Test {};

// A BEL on the console is the BIOS beep on the machine's speaker, whatever display shows the
// run: 896 Hz for a quarter of a second, one beep after the other; none with sound off.
TEST_F(ConsoleBell, ABelOnTheConsoleIsTheBiosBeep)
{
    auto& m = pc::machine();
    m.settings.sound = true;
    pc::write_console(m, "\a\a");
    const uint16_t divisor = static_cast<uint16_t>(pc::kTimerHz / pc::kBellHz);
    const auto heard = tones();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].on_ms, 0u);
    EXPECT_EQ(heard[0].off_ms, 250u);
    EXPECT_EQ(heard[1].on_ms, 250u);
    EXPECT_EQ(heard[1].off_ms, 500u);
    EXPECT_EQ(heard[0].divisor, divisor);
    EXPECT_EQ(heard[1].divisor, divisor);
    EXPECT_EQ(divisor, 1331);
    EXPECT_EQ(timeline.back().divisor, 0);
    EXPECT_EQ(elapsed_ms(), 500u);

    SetUp();
    timeline.clear();
    m.settings.sound = false;
    pc::write_console(m, "\a");
    m.settings.sound = true;
    EXPECT_TRUE(timeline.empty());
    EXPECT_EQ(elapsed_ms(), 0u);
}

}  // namespace
