// The speaker through the desktop's sound device.
#pragma once

#include <memory>
#include <string>

namespace pc {

struct Machine;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // The time from a speaker transition to its sound leaving the device: the stream's lag
    // behind the clock plus the device's buffer.
    virtual double latency_ms() const = 0;
};

// Opens the sound device and feeds it the machine's speaker from now on; null, with the
// reason in error, when there is none. Closing it lets what was played so far be heard first.
std::unique_ptr<AudioDevice> open_audio_device(Machine& machine, std::string& error);

}  // namespace pc
