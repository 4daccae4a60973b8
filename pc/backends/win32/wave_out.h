// The speaker through Windows' waveOut: a thread of its own keeps a few buffers queued, each
// filled from the live speaker when the device hands it back.
#pragma once

#include <memory>
#include <string>

namespace pc {

struct Machine;

class WaveOut {
public:
    virtual ~WaveOut() = default;
    // The time from a speaker transition to its sound leaving the device.
    virtual double latency_ms() const = 0;
};

// Opens the default sound device and feeds it the machine's speaker from now on; null, with
// the reason in error, when there is none. Closing it lets what was played so far be heard.
std::unique_ptr<WaveOut> open_wave_out(Machine& machine, std::string& error);

}  // namespace pc
