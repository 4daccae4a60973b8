/*
 * Holds a replayed run against what its recording kept. The data files' digests are compared at
 * once, and the last printed line in a shutdown hook. In between, follow_replay uses the call
 * number to decide whether typed keys get in and when to quit. Without a replay in the settings
 * nothing happens.
 */
#include "pc/capture/replay.h"

#include <cstdio>

#include "pc/capture/data_digest.h"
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

}  // namespace

void check_replay(Machine& m)
{
    if (!m.settings.replay) return;
    const std::string named = setting_name(m.settings, SettingId::replay) + ": " + shown_text(m.settings.replay_path);
    for (const RecordedRun::DataFile& file : m.settings.replay->data_files) {
        const std::string path = data_file_path(file.name);
        // An empty result never equals the recorded CRC, so a missing or unreadable file is
        // reported too.
        const auto crc = path.empty() ? std::nullopt : data_file_crc32(path);
        if (crc == file.crc32) continue;
        const std::string now = !crc ? "there is no " + shown_text(file.name) + " to read now"
                                     : shown_text(path) + " has CRC-32 " + crc_text(*crc);
        std::fprintf(stderr, "zapnik: %s was recorded with %s of CRC-32 %s, and %s: the replay may go otherwise\n",
                     named.c_str(), shown_text(file.name).c_str(), crc_text(file.crc32).c_str(), now.c_str());
    }
    // A replay that plays to its recorded end, and ends with another line than the run did
    // (another score), says so, and its status is 1.
    Machine* mp = &m;
    m.shutdown_hooks.push_back([mp, named] {
        const auto& run = mp->settings.replay;
        // A replay cut short is not compared: with end_poll 500, one that stopped after 499 calls
        // returns here.
        if (!run->last_line || mp->quit_signal != 0 || mp->kbhit_calls < run->end_poll) return;
        if (mp->last_line == *run->last_line) return;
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
