#include "pc/capture/recordings.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "pc/capture/gif_recording.h"
#include "pc/capture/run_recorder.h"
#include "pc/capture/video_recording.h"
#include "pc/formats/screen_png.h"
#include "pc/formats/video/video_file.h"
#include "pc/formats/wav_file.h"
#include "pc/machine/machine.h"
#include "util/file_calls.h"
#include "util/host_path.h"
#include "util/output_file.h"
#include "util/output_rule.h"
#include "util/replaced_file.h"
#include "util/shown_text.h"

namespace pc {
namespace {

// How often, in machine time, the WAV file is brought up to date when no tone changes.
constexpr uint64_t kSettleEveryNs = 1'000'000'000;

bool open_trace(Machine& m, std::string& error)
{
    const std::string& path = m.settings.trace_path;
    const std::string name = setting_name(m.settings, SettingId::trace);
    if (path.empty() || m.trace.open(path, name, error)) return true;
    error = name + ": cannot write the trace file '" + shown_text(path) + "': " + error;
    return false;
}

// The speaker from machine time 0 into ZAPNIK_WAV. The format cannot hold more than about
// 12 hours of sound; the recording stops there, and says so once.
bool record_speaker(Machine& m, std::string& error)
{
    if (m.settings.wav_path.empty()) return true;
    const std::string name = setting_name(m.settings, SettingId::wav);
    auto recording = std::make_shared<SpeakerRecording>(m.wav_max_samples, m.settings.volume);
    if (!recording->open(m.settings.wav_path, error)) {
        error = name + ": " + error;
        return false;
    }
    const std::string path = shown_text(m.settings.wav_path);
    auto said_full = std::make_shared<bool>(false);
    const auto say_if_full = [recording, said_full, path, name] {
        if (*said_full || !recording->full()) return;
        *said_full = true;
        std::fprintf(stderr,
                     "zapnik: %s: %s has reached the 4 GiB limit of a WAV file; the sound "
                     "after this point is not recorded\n",
                     name.c_str(), path.c_str());
    };
    m.speaker.add_sink([recording, say_if_full](const SpeakerTransition& t) {
        recording->add(t);
        say_if_full();
    });
    // Silence goes into the file as time passes too, at least once a second of machine
    // time (a long wait is serviced for it), so that the file is whole up to about the last
    // second whenever the run dies.
    auto settled_ns = std::make_shared<uint64_t>(0);
    Machine* mp = &m;
    m.wait_watchers.push_back([recording, settled_ns, mp](uint64_t at_ns) {
        if (at_ns >= *settled_ns + kSettleEveryNs) {
            *settled_ns = at_ns;
            recording->settle(at_ns);
        }
        mp->service_due_ns = std::min(mp->service_due_ns, *settled_ns + kSettleEveryNs);
    });
    m.shutdown_hooks.push_back([recording, say_if_full, mp, name] {
        std::string why;
        if (!recording->finish(mp->clock.now_ns(), why)) {
            std::fprintf(stderr, "zapnik: %s: %s\n", name.c_str(), why.c_str());
            mp->run_faulted = true;
        }
        say_if_full();
    });
    return true;
}

// The screen as it is just before graphics close, into ZAPNIK_SNAPSHOT, by the rule of every
// output. A file is replaced only by a whole new picture; that it can be made is seen now. A
// FIFO is opened now, so that a missing reader is a bad setting rather than a wait, and held
// open until then; a device (/dev/stdout) is written in place.
bool snapshot_at_close(Machine& m, std::string& error)
{
    const std::string path = m.settings.snapshot_path;
    if (path.empty()) return true;
    const std::string failed =
        setting_name(m.settings, SettingId::snapshot) + ": cannot write the snapshot '" + shown_text(path) + "': ";
    const OutputPlace place = output_place(path, true);
    if (place.way == OutputWay::refused) {
        return error = failed + place.refusal, false;
    } else if (place.way == OutputWay::file) {
        ReplacedFile probe;
        if (!probe.open(path, error)) return error = failed + error, false;
    } else if (is_fifo(path)) {
        m.snapshot_fd = open_output_file(path, error);
        if (m.snapshot_fd < 0) return error = failed + error, false;
    } else {
        const int fd = open_without_blocking(path.c_str(), O_WRONLY);
        if (fd < 0) return error = failed + std::strerror(errno), false;
        ::close(fd);
    }
    Machine* mp = &m;
    m.graphics_closing.push_back([path, failed, mp](const Screen& screen) {
        std::string why;
        const bool ok = write_whole_file(
            path, true,
            [&screen](const std::string& name, std::string& error) { return write_snapshot(screen, name, error); },
            why);
        if (!ok) {
            std::fprintf(stderr, "zapnik: %s%s\n", failed.c_str(), why.c_str());
            mp->run_faulted = true;
        }
        if (mp->snapshot_fd >= 0) ::close(mp->snapshot_fd);
        mp->snapshot_fd = -1;
    });
    return true;
}

// A recording that runs with the whole run, into PATH: it is started now, so that a path it
// cannot write is a bad setting, and stopped as the program ends. A write that fails later
// stops it with one line and fails the run; FAILED begins every message.
template <typename Recording>
bool record_whole_run(Machine& m, const std::string& path, const std::string& failed, std::string& error)
{
    Machine* mp = &m;
    const auto said = [failed, mp](bool ok, const std::string& why) {
        if (ok) return;
        std::fprintf(stderr, "zapnik: %s%s; the recording stops here\n", failed.c_str(), why.c_str());
        mp->run_faulted = true;
    };
    auto recording = Recording::start(m, path, said, error);
    if (!recording) {
        error = failed + error;
        return false;
    }
    m.shutdown_hooks.push_back([recording] { recording->stop(); });
    return true;
}

// The graphics screen from its first frame to its last, into ZAPNIK_GIF.
bool record_gif(Machine& m, std::string& error)
{
    const std::string path = m.settings.gif_path;
    if (path.empty()) return true;
    return record_whole_run<GifRecording>(
        m, path,
        setting_name(m.settings, SettingId::gif) + ": cannot write the GIF '" + shown_text(path) + "': ", error);
}

// What the machine shows and the speaker's sound from the start to the end, into ZAPNIK_VIDEO.
bool record_video(Machine& m, std::string& error)
{
    const std::string path = m.settings.video_path;
    if (path.empty()) return true;
    const std::string name = setting_name(m.settings, SettingId::video);
    if (!VideoFile::available()) return error = name + ": this build makes no video files", false;
    return record_whole_run<VideoRecording>(m, path,
                                            name + ": cannot write the video '" + shown_text(path) + "': ", error);
}

// The last line the program printed is kept: a recorded run holds it, and a replay checks
// that it ends with the same.
void follow_last_line(Machine& m)
{
    Machine* mp = &m;
    m.console.text_sinks.push_back([mp](std::string_view bytes) {
        std::string text;
        for (const char c : bytes)
            if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) text += c;
        const std::size_t first = text.find_first_not_of(' ');
        if (first != std::string::npos) mp->last_line = text.substr(first, text.find_last_not_of(' ') - first + 1);
    });
}

// Two outputs named onto one file would mix their bytes there: refused before anything is
// made, naming both settings.
bool outputs_apart(const Machine& m, std::string& error)
{
    const Settings& s = m.settings;
    const std::pair<SettingId, const std::string*> outputs[] = {
        {SettingId::trace, &s.trace_path}, {SettingId::wav, &s.wav_path},     {SettingId::snapshot, &s.snapshot_path},
        {SettingId::gif, &s.gif_path},     {SettingId::video, &s.video_path}, {SettingId::record, &s.record_path},
    };
    for (std::size_t i = 0; i < std::size(outputs); ++i) {
        for (std::size_t j = i + 1; j < std::size(outputs); ++j) {
            const std::string &a = *outputs[i].second, &b = *outputs[j].second;
            if (a.empty() || b.empty() || !same_output_file(a, b)) continue;
            error = setting_name(s, outputs[i].first) + " and " + setting_name(s, outputs[j].first) +
                    " name one file ('" + shown_text(a) + "'" + (a == b ? "" : " and '" + shown_text(b) + "'") +
                    "): each output needs a file of its own";
            return false;
        }
    }
    return true;
}

}  // namespace

bool connect_recordings(Machine& m, const std::vector<std::string>& program_args, std::string& error)
{
    if (!outputs_apart(m, error)) return false;
    // An output that cannot be made stops the program before it starts: the ones made
    // before it, new files, are taken away again, so that none is left empty.
    std::vector<std::string> made;
    for (const std::string* path :
         {&m.settings.trace_path, &m.settings.wav_path, &m.settings.gif_path, &m.settings.video_path}) {
        std::error_code ec;
        if (!path->empty() && !std::filesystem::exists(std::filesystem::symlink_status(host_path(*path), ec)))
            made.push_back(*path);
    }
    follow_last_line(m);
    if (open_trace(m, error) && record_speaker(m, error) && snapshot_at_close(m, error) && record_gif(m, error) &&
        record_video(m, error) && record_run(m, program_args, error))
        return true;
    for (const std::string& path : made) remove_file(path);
    return false;
}

}  // namespace pc
