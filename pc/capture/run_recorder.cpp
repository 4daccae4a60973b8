#include "pc/capture/run_recorder.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "pc/capture/data_digest.h"
#include "pc/formats/key_script.h"
#include "pc/formats/run_file.h"
#include "pc/machine/machine.h"
#include "util/output_file.h"
#include "util/replaced_file.h"
#include "util/shown_text.h"

namespace pc {
namespace {

struct Recording {
    uint32_t start_time = 0;  // what the clock read at the start
    int fd = -1;              // a FIFO's or a device's, held open from the start; -1 for a file replaced at the end
    std::vector<KeyScript::Entry> keys;
    std::vector<std::string> arguments;  // the game's, after the program's name
};

// Before the first key poll every key counts as typed at the start: the one the title waits
// for is taken first, as it was, and the rest wait in the buffer for the first poll.
uint64_t poll_to_come(const Machine& m) { return m.kbhit_calls == 0 ? 0 : m.kbhit_calls + 1; }

// A key waiting at the last poll ended play, whatever came after it (the last screen's
// window closed, a signal); else the quit that made that poll answer did. A replay that
// stops where its run ended has the ending of that run.
void ending_of_play(const Machine& m, RecordedRun& run)
{
    const auto& replayed = m.settings.replay;
    if (m.key_at_last_poll) return;
    if (replayed && replayed->end_poll == run.end_poll && m.quit_signal == 0) {
        run.ending = replayed->ending;
        run.signal = replayed->signal;
    } else if (m.quit_signal != 0) {
        run.ending = RecordedRun::Ending::signal;
        run.signal = m.quit_signal;
    } else if (m.quit_requested) {
        run.ending = RecordedRun::Ending::window;
    }
}

RecordedRun the_run(const Machine& m, const Recording& recording)
{
    RecordedRun run;
    // Every recording has a time, so that no replay reads the real clock: a run whose
    // program never read it has the reading at its start.
    run.time = m.time_read.value_or(recording.start_time);
    run.adapter = m.adapter;
    run.arguments = recording.arguments;
    run.end_poll = m.kbhit_calls;
    for (const KeyScript::Entry& entry : recording.keys) {
        if (entry.at_call > run.end_poll) continue;  // after play: the program never looked
        if (!run.keys.empty()) run.keys += ' ';
        run.keys += KeyScript::item(entry.at_call, entry.key);
    }
    ending_of_play(m, run);
    run.data_files = data_files_read();
    if (!m.last_line.empty()) run.last_line = m.last_line;
    return run;
}

}  // namespace

bool record_run(Machine& m, const std::vector<std::string>& program_args, std::string& error)
{
    const std::string path = m.settings.record_path;
    if (path.empty()) return true;
    auto recording = std::make_shared<Recording>();
    recording->start_time = m.settings.fixed_time.value_or(static_cast<uint32_t>(std::time(nullptr)));
    if (program_args.size() > 1) recording->arguments.assign(program_args.begin() + 1, program_args.end());
    const std::string failed =
        setting_name(m.settings, SettingId::record) + ": cannot write the recorded run '" + shown_text(path) + "': ";
    // A file is replaced once the run is written whole, so that a run that dies keeps the
    // old one; that it can be made is seen now. A FIFO or a device is written in place, and
    // held open from now on so that the end never waits for a reader.
    const OutputPlace place = output_place(path, true);
    if (place.way == OutputWay::file) {
        ReplacedFile probe;
        if (!probe.open(path, error)) return error = failed + error, false;
    } else {  // the rule's refusal is open_output_file's
        recording->fd = open_output_file(path, error);
        if (recording->fd < 0) return error = failed + error, false;
    }
    Machine* mp = &m;
    m.keys.on_stored = [recording, mp](const Key& key) { recording->keys.push_back({poll_to_come(*mp), key}); };
    m.shutdown_hooks.push_back([recording, mp, path, failed] {
        const std::string text = write_recorded_run(the_run(*mp, *recording));
        std::string why;
        bool ok = true;
        if (recording->fd >= 0) {
            ok = write_all(recording->fd, text);
            if (!ok) why = std::strerror(errno);
            ::close(recording->fd);
            recording->fd = -1;
        } else {
            ReplacedFile file;
            ok = file.open(path, why) && file.write(text, why) && file.commit(why);
        }
        if (ok) return;
        std::fprintf(stderr, "zapnik: %s%s\n", failed.c_str(), why.c_str());
        mp->run_faulted = true;
    });
    return true;
}

}  // namespace pc
