// The speaker straight to a PulseAudio server (or PipeWire's, which speaks its protocol),
// with a stream open only while the speaker sounds: in silence neither the program nor the
// server has anything to do. StreamPlan decides; this output does what it says.
#pragma once

#include <memory>
#include <string>

#include "pc/backends/sdl/audio_device.h"

namespace pc {

struct Machine;

// Connects to the server that PULSE_SERVER (or the desktop's settings) names, never starting
// one; null, with the reason in error, when none answers.
std::unique_ptr<AudioDevice> open_pulse_output(Machine& machine, std::string& error);

}  // namespace pc
