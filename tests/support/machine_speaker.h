// The machine's speaker on a virtual clock, its timeline watched: for the routines that
// sound it, timed by the machine's delays.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/hardware/sound/speaker.h"
#include "pc/machine/headless_display.h"
#include "pc/machine/machine.h"

namespace machine_speaker {

class Test : public ::testing::Test {
protected:
    static constexpr uint64_t kMs = 1'000'000;

    void SetUp() override
    {
        auto& m = pc::machine();
        m.clock = pc::Clock(true);
        m.clock.advance_ns(1000 * kMs);  // well apart from any earlier test's delays
        start_ns = m.clock.now_ns();
        if (!m.display) m.display = pc::make_headless_display();
        m.speaker = pc::Speaker();
        m.speaker.add_sink([this](const pc::SpeakerTransition& t) { timeline.push_back(t); });
    }
    void TearDown() override { pc::machine().speaker = pc::Speaker(); }

    struct Tone {
        uint64_t on_ms, off_ms;
        uint16_t divisor;
    };
    // The tones heard: every stretch in which the speaker sounds, split where the pitch changes.
    std::vector<Tone> tones() const
    {
        std::vector<Tone> out;
        for (std::size_t i = 0; i + 1 < timeline.size(); ++i)
            if (timeline[i].divisor != 0)
                out.push_back({(timeline[i].time_ns - start_ns) / kMs, (timeline[i + 1].time_ns - start_ns) / kMs,
                               timeline[i].divisor});
        return out;
    }
    uint64_t elapsed_ms() const { return (pc::machine().clock.now_ns() - start_ns) / kMs; }

    uint64_t start_ns = 0;
    std::vector<pc::SpeakerTransition> timeline;
};

}  // namespace machine_speaker
