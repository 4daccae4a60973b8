// The speaker recorded into a WAV file: a PCM file of the whole timeline, written bit by
// bit as it comes; a file that cannot be written said so; silence at volume 0.
#include "pc/formats/wav_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/speaker_timelines.h"
#include "tests/support/test_folder.h"
#include "tests/support/tone_analysis.h"

namespace {

using namespace speaker_timelines;

// The recording tests pass timelines through open, add and finish, then read the resulting file
// back as raw bytes. An inner scope destroys each recorder before its file is read and the folder
// removed. The first two decode the samples and compare them with render of the same transitions,
// so incremental writing is held to a rendering made in one go. The volume test compares whole
// recordings with each other instead.
std::vector<uint8_t> read_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Goes from the highest byte down, shifting each lower one in: 80 BB 00 00 in hex gives 0xBB80,
// 48000. Nothing checks bounds, so at + bytes must lie within b, and more than four bytes would
// overflow the result.
uint32_t le(const std::vector<uint8_t>& b, std::size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
}

TEST(SpeakerRecording, WritesAPcmWavOfTheWholeTimeline)
{
    const auto dir = test_folder::fresh("wav");
    const auto path = dir / "chirp.wav";
    const auto timeline = chirp(0, 6000, 83, 12);
    const uint64_t end_ns = 300 * kMs;
    {
        pc::SpeakerRecording rec;
        std::string error;
        ASSERT_TRUE(rec.open(path.string(), error)) << error;
        for (const auto& t : timeline) rec.add(t);
        ASSERT_TRUE(rec.finish(end_ns, error)) << error;
    }
    const auto b = read_bytes(path);
    std::filesystem::remove_all(dir);
    // Must stop the test here: on a shorter file the header reads would run past the end and the
    // unsigned b.size() - 44 would wrap.
    ASSERT_GE(b.size(), 44u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le(b, 4, 4), b.size() - 8);
    EXPECT_EQ(le(b, 16, 4), 16u);
    EXPECT_EQ(le(b, 20, 2), 1u) << "PCM";
    EXPECT_EQ(le(b, 22, 2), 1u) << "mono";
    EXPECT_EQ(le(b, 24, 4), 48000u);
    // Bytes per second: 48000 samples of 2 bytes each.
    EXPECT_EQ(le(b, 28, 4), 96000u);
    EXPECT_EQ(le(b, 32, 2), 2u);
    EXPECT_EQ(le(b, 34, 2), 16u);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    const uint32_t data = le(b, 40, 4);
    ASSERT_EQ(data, b.size() - 44);

    std::vector<int16_t> samples(data / 2);
    // le yields 0 to 65535; the cast restores the sign, so 0xFFFF becomes -1.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(le(b, 44 + 2 * i, 2));
    // 300 ms at 48 samples per millisecond is 14400; the upper bound leaves room for a few samples
    // past the end.
    EXPECT_GE(samples.size(), 300u * 48);
    EXPECT_LE(samples.size(), 300u * 48 + 2 * SpeakerSynth::kHalfWidth);
    // Written bit by bit as transitions came, it is the same as the timeline rendered at once.
    const auto whole = render(timeline, samples.size());
    EXPECT_EQ(samples, whole);
    // Counting tones guards against both renderings being equally wrong, such as both silent.
    EXPECT_EQ(tones::find(samples, kRate, kThreshold).size(), 12u);
}

TEST(SpeakerRecording, AToneEndedWhereItWasDueAfterALateWakeIsWhole)
{
    // The BIOS beep: on at 100 ms, its wait wakes (and the file is made whole) 3 ms late,
    // then it ends at its due time, 350 ms.
    const auto dir = test_folder::fresh("wav");
    const auto path = dir / "beep.wav";
    const pc::SpeakerTransition on{100 * kMs, 1331}, off{350 * kMs, 0};
    {
        pc::SpeakerRecording rec;
        std::string error;
        ASSERT_TRUE(rec.open(path.string(), error)) << error;
        rec.add(on);
        // Settling passes the tone's end before that end is known. The off transition added next
        // lies 3 ms, or 144 samples, in the past and must still take effect at 350 ms.
        rec.settle(353 * kMs);
        rec.add(off);
        rec.settle(1500 * kMs);
        ASSERT_TRUE(rec.finish(1600 * kMs, error)) << error;
    }
    const auto b = read_bytes(path);
    std::filesystem::remove_all(dir);
    ASSERT_GE(b.size(), 44u);
    std::vector<int16_t> samples((b.size() - 44) / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(le(b, 44 + 2 * i, 2));
    EXPECT_EQ(samples, render({on, off}, samples.size()));
}

TEST(SpeakerRecording, SaysWhyAFileCannotBeWritten)
{
    pc::SpeakerRecording rec;
    std::string error;
    EXPECT_FALSE(rec.open("/nonexistent-folder/x.wav", error));
    EXPECT_NE(error.find("/nonexistent-folder/x.wav"), std::string::npos) << error;
}

TEST(SpeakerVolume, NoneIsSilenceOfTheSameLength)
{
    const auto timeline = busy_timeline();
    const auto silent = render(timeline, 0, kRate);
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](int16_t s) { return s == 0; }));

    const auto dir = test_folder::fresh("volume");
    // Returns the whole file, header included. Naming files by volume keeps the recordings apart,
    // and the checks inside are EXPECTs because a fatal ASSERT cannot return from a function that
    // yields a value.
    auto record = [&](unsigned volume) {
        const auto path = dir / (std::to_string(volume) + ".wav");
        {
            pc::SpeakerRecording rec(pc::WavFile::kMaxSamples, volume);
            std::string error;
            EXPECT_TRUE(rec.open(path.string(), error)) << error;
            for (const auto& t : timeline) rec.add(t);
            EXPECT_TRUE(rec.finish(timeline.back().time_ns + 10 * kMs, error)) << error;
        }
        std::ifstream in(path, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), {}};
        return bytes;
    };
    const std::string heard = record(50), quiet = record(0), loud = record(100);
    std::filesystem::remove_all(dir);
    // Without this, empty recordings would satisfy the size and header comparisons below.
    ASSERT_GT(heard.size(), 44u);
    EXPECT_EQ(quiet.size(), heard.size());
    EXPECT_EQ(loud.size(), heard.size());
    EXPECT_EQ(quiet.substr(0, 44), heard.substr(0, 44)) << "the same header";
    EXPECT_EQ(quiet.find_first_not_of('\0', 44), std::string::npos) << "silence";

    // The louder recording has its tones where the default one has them.
    auto tones_of = [](const std::string& wav, double volume) {
        std::vector<int16_t> s((wav.size() - 44) / 2);
        std::memcpy(s.data(), wav.data() + 44, s.size() * 2);
        // The threshold scales with volume, half the amplitude at 50 and all of it at 100, so both
        // recordings are cut at the same relative height.
        return tones::find(s, kRate, static_cast<int>(SpeakerSynth::kAmplitude / 2 * volume / 50));
    };
    const auto want = tones_of(heard, 50), got = tones_of(loud, 100);
    ASSERT_GT(want.size(), 10u);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].start, want[i].start, 1) << "tone " << i;
        // Allows 0.1 % plus half a hertz: 1.5 Hz for a 1000 Hz tone.
        EXPECT_NEAR(got[i].hz, want[i].hz, want[i].hz * 0.001 + 0.5) << "tone " << i;
    }
}

}  // namespace
