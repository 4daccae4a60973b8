#include "pc/capture/recordings.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "pc/capture/gif_recording.h"
#include "pc/capture/run_recorder.h"
#include "pc/formats/screen_png.h"
#include "pc/formats/wav_file.h"
#include "pc/machine/machine.h"
#include "util/output_file.h"
#include "util/shown_text.h"

namespace pc {
namespace {

bool open_trace(Machine& m, std::string& error)
{
    const std::string& path = m.settings.trace_path;
    if (path.empty() || m.trace.open(path, error)) return true;
    error = "cannot write the trace file '" + shown_text(path) + "': " + error;
    return false;
}

// The speaker from machine time 0 into ZAPNIK_WAV. The format cannot hold more than about
// 12 hours of sound; the recording stops there, and says so once.
bool record_speaker(Machine& m, std::string& error)
{
    if (m.settings.wav_path.empty()) return true;
    auto recording = std::make_shared<SpeakerRecording>(m.wav_max_samples, m.settings.volume);
    if (!recording->open(m.settings.wav_path, error)) {
        error = "ZAPNIK_WAV: " + error;
        return false;
    }
    const std::string path = shown_text(m.settings.wav_path);
    auto said_full = std::make_shared<bool>(false);
    const auto say_if_full = [recording, said_full, path] {
        if (*said_full || !recording->full()) return;
        *said_full = true;
        std::fprintf(stderr, "zapnik: ZAPNIK_WAV: %s has reached the 4 GiB limit of a WAV file; the sound "
                             "after this point is not recorded\n", path.c_str());
    };
    m.speaker.add_sink([recording, say_if_full](const SpeakerTransition& t) {
        recording->add(t);
        say_if_full();
    });
    Machine* mp = &m;
    m.shutdown_hooks.push_back([recording, say_if_full, mp] {
        std::string why;
        if (!recording->finish(mp->clock.now_ns(), why))
            std::fprintf(stderr, "zapnik: ZAPNIK_WAV: %s\n", why.c_str());
        say_if_full();
    });
    return true;
}

// The screen as it is just before graphics close, into ZAPNIK_SNAPSHOT. A FIFO is opened now,
// so that a missing reader is a bad setting rather than a wait, and held open until then.
bool snapshot_at_close(Machine& m, std::string& error)
{
    const std::string path = m.settings.snapshot_path;
    if (path.empty()) return true;
    if (is_fifo(path)) {
        m.snapshot_fd = open_output_file(path, error);
        if (m.snapshot_fd < 0) {
            error = "cannot write the snapshot '" + shown_text(path) + "': " + error;
            return false;
        }
    }
    Machine* mp = &m;
    m.graphics_closing.push_back([path, mp](const Screen& screen) {
        std::string why;
        if (!write_snapshot(screen, path, why))
            std::fprintf(stderr, "zapnik: cannot write the snapshot '%s': %s\n", shown_text(path).c_str(),
                         why.c_str());
        if (mp->snapshot_fd >= 0) ::close(mp->snapshot_fd);
        mp->snapshot_fd = -1;
    });
    return true;
}

// The graphics screen from its first frame to its last, into ZAPNIK_GIF.
bool record_gif(Machine& m, std::string& error)
{
    const std::string path = m.settings.gif_path;
    if (path.empty()) return true;
    const auto said = [path](bool ok, const std::string& why) {
        if (!ok)
            std::fprintf(stderr, "zapnik: cannot write the GIF '%s': %s; the recording stops here\n",
                         shown_text(path).c_str(), why.c_str());
    };
    auto recording = GifRecording::start(m, path, said, error);
    if (!recording) {
        error = "cannot write the GIF '" + shown_text(path) + "': " + error;
        return false;
    }
    m.shutdown_hooks.push_back([recording] { recording->stop(); });
    return true;
}

}  // namespace

bool connect_recordings(Machine& m, std::string& error)
{
    return open_trace(m, error) && record_speaker(m, error) && snapshot_at_close(m, error) &&
           record_gif(m, error) && record_run(m, error);
}

}  // namespace pc
