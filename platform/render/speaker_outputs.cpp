/*
 * Records speaker transitions into the WAV file named in the settings, through a sink that adds
 * them and a shutdown hook that completes the file.
 */
#include "platform/render/speaker_outputs.h"

#include <cstdio>
#include <memory>

#include "platform/machine.h"
#include "platform/render/wav_file.h"

namespace pc {

bool record_speaker(Machine& m, std::string& error)
{
    if (m.settings.wav_path.empty()) return true;
    auto recording = std::make_shared<SpeakerRecording>();
    if (!recording->open(m.settings.wav_path, error)) {
        error = "ZAPNIK_WAV: " + error;
        return false;
    }
    m.speaker.add_sink([recording](const SpeakerTransition& t) { recording->add(t); });
    Machine* mp = &m;
    // The machine is captured as a plain pointer, so it must still exist when this hook runs.
    m.shutdown_hooks.push_back([recording, mp] {
        std::string why;
        if (!recording->finish(mp->clock.now_ns(), why)) std::fprintf(stderr, "zapnik: ZAPNIK_WAV: %s\n", why.c_str());
    });
    return true;
}

}  // namespace pc
