/*
 * Connects the optional trace, speaker recording and snapshot to a machine, each switched on by a
 * path in its settings. The trace and the recording are opened at once, and a failure there makes
 * connect_outputs return false. The recording is completed by a shutdown hook and the snapshot
 * written by a graphics_closing callback; failures at those points go to standard error.
 */
#include "platform/outputs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/machine.h"
#include "platform/models/wav_file.h"
#include "platform/snapshot.h"

namespace pc {
namespace {

bool open_trace(Machine& m, std::string& error)
{
    const std::string& path = m.settings.trace_path;
    if (path.empty() || m.trace.open(path)) return true;
    error = "cannot write the trace file '" + path + "': " + std::strerror(errno);
    return false;
}

// The speaker from machine time 0 into ZAPNIK_WAV.
bool record_speaker(Machine& m, std::string& error)
{
    if (m.settings.wav_path.empty()) return true;
    auto recording = std::make_shared<SpeakerRecording>();
    if (!recording->open(m.settings.wav_path, error)) {
        error = "ZAPNIK_WAV: " + error;
        return false;
    }
    // The sink and the shutdown hook share ownership, so the recording lives as long as either of
    // them.
    m.speaker.add_sink([recording](const SpeakerTransition& t) { recording->add(t); });
    Machine* mp = &m;
    // mp owns nothing: the hook must run while the machine exists, because the end time comes from
    // its clock.
    m.shutdown_hooks.push_back([recording, mp] {
        std::string why;
        if (!recording->finish(mp->clock.now_ns(), why)) std::fprintf(stderr, "zapnik: ZAPNIK_WAV: %s\n", why.c_str());
    });
    return true;
}

// The screen as it is just before graphics close, into ZAPNIK_SNAPSHOT.
void snapshot_at_close(Machine& m)
{
    const std::string path = m.settings.snapshot_path;
    if (path.empty()) return;
    m.graphics_closing.push_back([path](const Screen& screen) {
        std::string error;
        if (!write_snapshot(screen, path, error))
            std::fprintf(stderr, "zapnik: cannot write the snapshot '%s': %s\n", path.c_str(), error.c_str());
    });
}

}  // namespace

bool connect_outputs(Machine& m, std::string& error)
{
    if (!open_trace(m, error) || !record_speaker(m, error)) return false;
    snapshot_at_close(m);
    return true;
}

}  // namespace pc
