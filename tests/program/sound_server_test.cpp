// The speaker through a real sound server: a private PulseAudio with a null sink, whose
// monitor parec records. Each tone starts soon after its call and lasts as long as it
// should; the fried effects come out whole, on pitch and in order; a silent speaker keeps
// no stream and leaves the program and the server with nothing to do; and a server killed
// during play is said once, play goes on, and the sound comes back at the next tone once a
// server is there again.
#include <signal.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "tests/support/file_text.h"
#include "tests/support/tone_analysis.h"
#include "tests/support/window_session.h"
#include "tools/harness/pulse_server.h"
#include "tools/harness/x_session.h"

namespace {

using pulse_server::MonitorRecording;
using pulse_server::PulseServer;
using window_session::Program;

std::vector<int16_t> wav_samples(const std::string& bytes)
{
    std::vector<int16_t> samples(bytes.size() > 44 ? (bytes.size() - 44) / 2 : 0);
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

// Context switches of every thread of process pid so far, by thread id.
std::map<std::string, long> switches(pid_t pid)
{
    std::map<std::string, long> out;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        std::ifstream status(task.path() / "status");
        std::string line, name;
        long n = 0;
        while (std::getline(status, line)) {
            if (line.rfind("Name:", 0) == 0) name = line.substr(6);
            if (line.find("ctxt_switches:") != std::string::npos) n += std::stol(line.substr(line.find(':') + 1));
        }
        out[name + "/" + task.path().filename().string()] = n;
    }
    return out;
}

// The threads of pid that woke over the next second, with how often.
std::string wakeups_over_a_second(pid_t pid, long& total)
{
    const auto before = switches(pid);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::ostringstream woke;
    total = 0;
    for (const auto& [thread, n] : switches(pid)) {
        const long d = n - (before.count(thread) ? before.at(thread) : n);
        total += d;
        if (d > 0) woke << thread << ": " << d << " ";
    }
    return woke.str();
}

class SoundServer : public window_session::WindowSession {
protected:
    void SetUp() override
    {
        WindowSession::SetUp();
        std::string error;
        ASSERT_TRUE(server.start(error)) << error;
    }

    // The game on the server, as one plays it: no SDL driver asked for.
    std::map<std::string, std::string> on_server(std::map<std::string, std::string> settings)
    {
        settings.emplace("PULSE_SERVER", server.address());
        settings.emplace("SDL_AUDIODRIVER", "");
        return settings;
    }

    PulseServer server;
};

TEST_F(SoundServer, AToneStartsWithin30msOfItsCallAndLastsAsLongAsItShould)
{
    // The measuring program sounds 8 tones of 50 ms through the desktop's output and times
    // each in the server's monitor.
    FILE* p =
        popen(("PULSE_SERVER=" + server.address() + " SDL_AUDIODRIVER= " ZAPNIK_SOUND_LATENCY " 8 50 250 2>&1").c_str(),
              "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char line[512];
    while (std::fgets(line, sizeof line, p) != nullptr) out += line;
    ASSERT_EQ(pclose(p), 0) << out;
    int heard = 0, called = 0;
    double median = 0, most = 0, off = 0;
    const auto summary = out.rfind("heard ");
    ASSERT_NE(summary, std::string::npos) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + summary,
                          "heard %d of %d tones; delay median %lf ms, most %lf ms; length off by at most %lf", &heard,
                          &called, &median, &most, &off),
              5)
        << out;
    EXPECT_EQ(heard, called) << out;
    // Under the sanitizers every thread runs several times slower.
    EXPECT_LE(most, std::getenv("ZAPNIK_SANITIZED") != nullptr ? 60 : 30) << out;
    EXPECT_LE(off, 1) << out;
}

TEST_F(SoundServer, FriedEffectsComeOutWholeOnPitchAndInOrderAndSilenceCostsNothing)
{
    MonitorRecording heard;
    std::string error;
    ASSERT_TRUE(heard.start(server.address(), error)) << error;
    // Seed 2 fries three bugs by key poll 625: 72 blips, then the BIOS beep.
    Program p(dir, on_server({{"ZAPNIK_FPS", "0"},
                              {"ZAPNIK_TIME", "2"},
                              {"ZAPNIK_KEYS", "0:32 700:113"},
                              {"ZAPNIK_WAV", "run.wav"},
                              {"ZAPNIK_SCALE", "1"}}));
    const Window w = x.find_window("Zapnik", 10);
    ASSERT_NE(w, 0u) << p.err();
    ASSERT_TRUE(p.out_has("bugs!\r\n\r\n\a", 60)) << p.out();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the beep played out, its stream closed

    // The last screen waits for a key: nothing sounds, so no stream is open, and neither the
    // program's threads nor the server wake (parec, which keeps the server busy, stopped).
    EXPECT_EQ(server.streams(), "") << "a stream stays open in silence";
    heard.stop();
    long program_wakeups = 0, server_wakeups = 0;
    const std::string program_woke = wakeups_over_a_second(p.pid(), program_wakeups);
    const std::string server_woke = wakeups_over_a_second(server.pid(), server_wakeups);
    EXPECT_LE(program_wakeups, 3) << program_woke;
    EXPECT_LE(server_wakeups, 5) << server_woke;

    ASSERT_TRUE(x.key(w, "x"));
    ASSERT_EQ(p.wait(10), 0) << p.err();
    EXPECT_EQ(p.err(), "");
    const auto played = tones::find(heard.samples(), 48000, 4096);
    const auto recorded = tones::find(wav_samples(file_text::slurp(dir / "run.wav")), 48000, 4096);
    ASSERT_EQ(recorded.size(), 3 * 24 + 1u) << "the seed fries another number of bugs now";
    ASSERT_EQ(played.size(), recorded.size());
    const double length_slack = std::getenv("ZAPNIK_SANITIZED") != nullptr ? 480 : 3;
    for (std::size_t i = 0; i + 1 < played.size(); ++i) {
        EXPECT_NEAR(played[i].hz, recorded[i].hz, recorded[i].hz * 0.0015) << "tone " << i;
        EXPECT_NEAR(played[i].length(), recorded[i].length(), length_slack) << "tone " << i;
    }
    EXPECT_NEAR(played.back().hz, 1193181.0 / 1331, 1) << "the BIOS beep";
    EXPECT_NEAR(played.back().length(), 250 * 48, 3) << "the BIOS beep, 250 ms";
}

TEST_F(SoundServer, AServerKilledDuringPlayIsSaidOnceAndTheNextToneFindsANewOne)
{
    // Seed 2 at 60 frames a second fries a bug at key poll 152 and another at 292.
    Program p(dir, on_server({{"ZAPNIK_TIME", "2"},
                              {"ZAPNIK_KEYS", "0:32 320:113"},
                              {"ZAPNIK_TRACE", "trace.txt"},
                              {"ZAPNIK_WAV", "run.wav"},
                              {"ZAPNIK_SCALE", "1"}}));
    const std::string first_fry_over = "sound 8830\n";  // the 24th blip's pitch, then its end
    ASSERT_TRUE(p.trace_has(first_fry_over, 20)) << p.trace().size();
    ASSERT_TRUE(p.trace_has(first_fry_over + "delay 1\nnosound\n", 2));
    // While the program stands still, its server dies and another starts in its place.
    kill(p.pid(), SIGSTOP);
    server.kill_now();
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    MonitorRecording heard;
    ASSERT_TRUE(heard.start(server.address(), error)) << error;
    kill(p.pid(), SIGCONT);

    ASSERT_TRUE(p.out_has("bugs!\r\n\r\n\a", 30)) << "play did not go on: " << p.out() << p.err();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_NE(x.find_window("Zapnik", 1), 0u);
    ASSERT_TRUE(x.key(x.find_window("Zapnik", 1), "x"));
    ASSERT_EQ(p.wait(10), 0) << p.err();
    const std::string err = p.err();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("sound server"), std::string::npos) << err;

    // The second fried bug and the beep, whole, through the new server.
    heard.stop();
    const auto played = tones::find(heard.samples(), 48000, 4096);
    const auto recorded = tones::find(wav_samples(file_text::slurp(dir / "run.wav")), 48000, 4096);
    ASSERT_EQ(recorded.size(), 2 * 24 + 1u);
    ASSERT_EQ(played.size(), 24 + 1u);
    for (std::size_t i = 0; i < played.size(); ++i) {
        const auto& want = recorded[24 + i];
        EXPECT_NEAR(played[i].hz, want.hz, want.hz * 0.0015) << "tone " << i;
        EXPECT_NEAR(played[i].length(), i + 1 < played.size() ? want.length() : 250 * 48, 3) << "tone " << i;
    }
}

}  // namespace
