// The outputs connected to a run: the WAV recording of the speaker.
#include "pc/capture/recordings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pc/formats/wav_file.h"
#include "pc/machine/machine.h"

namespace {

constexpr uint64_t kMs = 1'000'000;

// The machine is shared by the whole process, so the test sets up clock, speaker, settings and
// sample cap itself and puts the last three back before its checks, where a failed ASSERT would
// leave the function.
TEST(WavRecording, SaysOnceWhenTheFormatsLimitIsReachedAndStaysValid)
{
    auto& m = pc::machine();
    const auto path = std::filesystem::temp_directory_path() / ("zapnik-limit-" + std::to_string(getpid()) + ".wav");
    m.clock = pc::Clock(true);
    m.speaker = pc::Speaker();
    m.settings = pc::Settings();
    m.settings.wav_path = path.string();
    m.settings.given_as.names[pc::SettingId::wav] = "ZAPNIK_WAV";  // named as the user gave it
    m.wav_max_samples = 48000;                                     // one second stands in for the format's 4 GiB
    std::string error;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(pc::connect_recordings(m, {"zapnik"}, error)) << error;
    // Six tones of 250 ms begin at 0, 500 and so on up to 2500 ms. With the cap at 48000 samples
    // the four tones from 1000 ms on lie past the end of the recording, yet the warning is
    // expected once.
    for (uint64_t ms = 0; ms < 3000; ms += 500) {
        m.speaker.sound(1000, ms * kMs);
        m.speaker.nosound((ms + 250) * kMs);
    }
    m.clock.advance_ns(3000 * kMs);
    // The hooks run last registered first, and the file is read only after them. Clearing the list
    // keeps them from being called again.
    for (auto it = m.shutdown_hooks.rbegin(); it != m.shutdown_hooks.rend(); ++it) (*it)();
    m.shutdown_hooks.clear();
    const std::string said = testing::internal::GetCapturedStderr();
    m.speaker = pc::Speaker();
    m.settings = pc::Settings();
    m.wav_max_samples = pc::WavFile::kMaxSamples;

    EXPECT_EQ(said, "zapnik: ZAPNIK_WAV: " + path.string() +
                        " has reached the 4 GiB limit of a WAV file; the sound after this point is not recorded\n");
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    ASSERT_EQ(bytes.size(), 44u + 2 * 48000);
    uint32_t riff = 0, data = 0;
    std::memcpy(&riff, bytes.data() + 4, 4);
    std::memcpy(&data, bytes.data() + 40, 4);
    // The RIFF size leaves out the first eight bytes of the file: 96044 - 8 = 96036.
    EXPECT_EQ(riff, bytes.size() - 8);
    EXPECT_EQ(data, 2u * 48000);
}

}  // namespace
