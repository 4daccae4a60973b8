// How fast a recorded run renders into a video on one core: a seeded run of a minute or so
// (3,600 frames at 60 a second and the fried effects' delays), replayed on the virtual clock
// into an MP4 and into a WebM, the program held to one CPU. Each figure is the program's CPU
// time (user and system) beside the run's own playing time, so their ratio is the render
// speed as a part of real time; the replay without a video is the floor under both.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ratios.h"

namespace {

namespace fs = std::filesystem;

struct Child {
    int status = -1;
    double cpu_s = 0;  // user and system time
};

// Runs the program in dir, held to the first CPU this process may use, with nothing on its
// standard streams.
Child run_program(const fs::path& dir, const std::vector<std::string>& args)
{
    const pid_t pid = fork();
    if (pid == 0) {
        cpu_set_t allowed;
        if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
                if (!CPU_ISSET(cpu, &allowed)) continue;
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(cpu, &one);
                sched_setaffinity(0, sizeof one, &one);
                break;
            }
        }
        if (chdir(dir.c_str()) != 0 || !std::freopen("/dev/null", "r", stdin) ||
            !std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
            _exit(120);
        std::vector<char*> argv{const_cast<char*>(ZAPNIK_BINARY), const_cast<char*>("--no-config")};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::string data = std::string("ZAPNIK_DATA=") + ZAPNIK_DATA;
        char* env[] = {const_cast<char*>("PATH=/usr/bin:/bin"), data.data(), nullptr};
        execve(ZAPNIK_BINARY, argv.data(), env);
        _exit(121);
    }
    Child c;
    int raw = 0;
    rusage usage{};
    if (wait4(pid, &raw, 0, &usage) != pid) return c;
    c.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    c.cpu_s = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return c;
}

// The recorded run, made once, and how long it plays: its WAV's length.
struct Recorded {
    fs::path dir;
    double playing_s = 0;
    std::string error;

    Recorded()
    {
        dir = fs::temp_directory_path() / ("zapnik-video-bench-" + std::to_string(getpid()));
        fs::create_directories(dir);
        if (run_program(dir, {"--display=headless", "--clock=virtual", "--time=42", "--keys=0:32 3600:113",
                              "--record=run.txt", "--wav=run.wav"})
                .status != 0) {
            error = "the run could not be recorded";
            return;
        }
        std::error_code ec;
        const auto wav_bytes = fs::file_size(dir / "run.wav", ec);
        playing_s = ec ? 0 : static_cast<double>(wav_bytes - 44) / 2 / 48000;
    }
    ~Recorded() { fs::remove_all(dir); }
};

Recorded& recorded()
{
    static Recorded r;
    return r;
}

// The run's own time, to set beside the renders.
void BM_PlayingTimeOfTheRun(benchmark::State& state)
{
    Recorded& r = recorded();
    if (!r.error.empty()) state.SkipWithError(r.error.c_str());
    for (auto _ : state) state.SetIterationTime(r.playing_s);
    state.counters["seconds"] = r.playing_s;
}
BENCHMARK(BM_PlayingTimeOfTheRun)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The replay into ext ("" for none).
void BM_ReplayOnOneCore(benchmark::State& state, const std::string& ext)
{
    Recorded& r = recorded();
    if (!r.error.empty()) state.SkipWithError(r.error.c_str());
    std::vector<std::string> args{"--replay=run.txt", "--clock=virtual"};
    if (!ext.empty()) args.push_back("--video=run." + ext);
    double cpu_s = 0;
    for (auto _ : state) {
        const Child c = run_program(r.dir, args);
        if (c.status != 0) state.SkipWithError("the replay failed");
        cpu_s = c.cpu_s;
        state.SetIterationTime(c.cpu_s);
    }
    state.counters["x_real_time"] = r.playing_s > 0 ? cpu_s / r.playing_s : 0;
    if (!ext.empty()) {
        std::error_code ec;
        state.counters["file_MB"] = static_cast<double>(fs::file_size(r.dir / ("run." + ext), ec)) / 1e6;
    }
}
BENCHMARK_CAPTURE(BM_ReplayOnOneCore, none, std::string())
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReplayOnOneCore, mp4, std::string("mp4"))
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReplayOnOneCore, webm, std::string("webm"))
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

const bool kRatios = bench_ratios::against("BM_ReplayOnOneCore/mp4/iterations:1/repeats:3/manual_time",
                                           "BM_PlayingTimeOfTheRun/iterations:1/manual_time", "<= 0.10x") &&
                     bench_ratios::against("BM_ReplayOnOneCore/webm/iterations:1/repeats:3/manual_time",
                                           "BM_PlayingTimeOfTheRun/iterations:1/manual_time", "<= 0.10x") &&
                     bench_ratios::against("BM_ReplayOnOneCore/none/iterations:1/manual_time",
                                           "BM_PlayingTimeOfTheRun/iterations:1/manual_time");

}  // namespace
