#include "pc/capture/replay.h"

#include <cstdio>
#include <optional>

#include "pc/capture/data_digest.h"
#include "pc/formats/run_file.h"
#include "pc/machine/host_files.h"
#include "pc/machine/machine.h"
#include "util/shown_text.h"

namespace pc {
namespace {

std::string crc_text(uint32_t crc)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(crc));
    return text;
}

// How the replay's play ended, in the recorded run's terms. A replay stopped where its run
// ended ends as that run did; none when a stop from outside (a signal, its window closed)
// cut it short.
struct EndOfPlay {
    uint64_t poll = 0;
    RecordedRun::Ending ending = RecordedRun::Ending::key;
    int signal = 0;
    bool operator==(const EndOfPlay&) const = default;
};

std::optional<EndOfPlay> end_of_replay(const Machine& m, const RecordedRun& run)
{
    if (m.quit_signal != 0) return std::nullopt;
    if (m.key_at_last_poll || !m.quit_requested) return EndOfPlay{m.kbhit_calls};  // a key, or the program by itself
    if (m.kbhit_calls < run.end_poll) return std::nullopt;
    return EndOfPlay{m.kbhit_calls, run.ending, run.signal};
}

}  // namespace

void check_replay(Machine& m)
{
    if (!m.settings.replay) return;
    const std::string named = setting_name(m.settings, SettingId::replay) + ": " + shown_text(m.settings.replay_path);
    for (const RecordedRun::DataFile& file : m.settings.replay->data_files) {
        const std::string path = data_file_path(file.name);
        const auto crc = path.empty() ? std::nullopt : data_file_crc32(path);
        if (crc == file.crc32) continue;
        const std::string now = !crc ? "there is no " + shown_text(file.name) + " to read now"
                                     : shown_text(path) + " has CRC-32 " + crc_text(*crc);
        std::fprintf(stderr, "zapnik: %s was recorded with %s of CRC-32 %s, and %s: the replay may go otherwise\n",
                     named.c_str(), shown_text(file.name).c_str(), crc_text(file.crc32).c_str(), now.c_str());
    }
    // A replay that ends otherwise than its run did (at another key poll, in another way),
    // or at its end with another line (another score), says so, and its status is 1.
    Machine* mp = &m;
    m.shutdown_hooks.push_back([mp, named] {
        const auto& run = mp->settings.replay;
        const auto end = end_of_replay(*mp, *run);
        if (!end) return;
        if (*end != EndOfPlay{run->end_poll, run->ending, run->signal}) {
            std::fprintf(stderr, "zapnik: %s ended %s, the recorded run %s\n", named.c_str(),
                         end_of_play_words(end->poll, end->ending, end->signal).c_str(),
                         end_of_play_words(run->end_poll, run->ending, run->signal).c_str());
            mp->run_faulted = true;
            return;
        }
        if (!run->last_line || mp->last_line == *run->last_line) return;
        std::fprintf(stderr, "zapnik: %s ended with '%s', the recorded run with '%s'\n", named.c_str(),
                     shown_text(mp->last_line).c_str(), shown_text(*run->last_line).c_str());
        mp->run_faulted = true;
    });
}

void follow_replay(Machine& m, uint64_t call)
{
    if (!m.settings.replay) return;
    // With end_poll 500, call 499 still shuts typed keys out and call 500 lets them in. The quit
    // then waits until no key code is left.
    const bool over = call >= m.settings.replay->end_poll;
    m.keys.shut_out_typed(!over);
    if (over && !m.keys.has_code()) m.quit_requested = true;
}

}  // namespace pc
