// The speaker as the program drives it: the timer's divisor for a pitch, pitches too low
// for it ignored, and the divisor kept when the speaker is cut off.
#include "pc/hardware/sound/speaker.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Speaker, LoadsTheTimerDivisorAndIgnoresPitchesTooLowForIt)
{
    pc::Speaker speaker;
    std::vector<pc::SpeakerTransition> seen;
    speaker.add_sink([&](const pc::SpeakerTransition& t) { seen.push_back(t); });
    struct Case {
        uint16_t hz;
        uint16_t divisor;
    };
    for (const auto& c : {Case{6000, 198}, Case{7000, 170}, Case{8830, 135}, Case{19, 62799}, Case{65535, 18}}) {
        speaker.sound(c.hz, 5);
        EXPECT_EQ(speaker.divisor(), c.divisor) << c.hz;
    }
    EXPECT_NEAR(pc::divisor_hz(198), 6026.2, 0.05);
    const auto before = seen.size();
    speaker.sound(18, 6);
    speaker.sound(0, 6);
    EXPECT_EQ(seen.size(), before);  // nothing at all happens
    speaker.nosound(7);
    EXPECT_FALSE(speaker.connected());
    EXPECT_EQ(speaker.divisor(), 18);  // the timer keeps its divisor
    EXPECT_EQ(seen.back(), (pc::SpeakerTransition{7, 0}));
}

}  // namespace
