#include "pc/backends/sdl/audio_device.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "pc/backends/sdl/pulse_output.h"
#include "pc/backends/sdl/quiet_stderr.h"
#include "pc/hardware/sound/live_speaker.h"
#include "pc/machine/machine.h"

namespace pc {
namespace {

constexpr uint64_t kMs = 1'000'000;
constexpr int kBufferSamples = 512;  // 10.7 ms a callback

class SdlAudioDevice final : public AudioDevice {
public:
    explicit SdlAudioDevice(Machine& m) : machine_(m) {}

    ~SdlAudioDevice() override
    {
        if (device_ == 0) return;
        if (live_) {
            // Let the sound made so far reach the speaker, then close.
            const uint64_t until = machine_.clock.now_ns();
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
            while (live_->position_ns() < until && std::chrono::steady_clock::now() < give_up)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            std::this_thread::sleep_for(std::chrono::microseconds(buffer_samples_ * 1'000'000ll / SpeakerSynth::kRate));
        }
        SDL_CloseAudioDevice(device_);
    }

    double latency_ms() const override
    {
        return live_ ? (live_->lag_ns() + buffer_samples_ * 1e9 / SpeakerSynth::kRate) / 1e6 : 0;
    }

    bool open(std::string& error)
    {
        SDL_AudioSpec want{};
        want.freq = SpeakerSynth::kRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = kBufferSamples;
        want.callback = &SdlAudioDevice::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // Opened paused: the callback runs only after start().
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
        if (device_ == 0) {
            error = SDL_GetError();
            return false;
        }
        buffer_samples_ = std::max<int>(have.samples, 64);
        // The stream lags the clock by one buffer, the edges' reach and a margin for a
        // callback that comes late, so every transition is known before it is played.
        live_ = std::make_shared<LiveSpeaker>(buffer_samples_ * 1'000'000'000ull / SpeakerSynth::kRate + 8 * kMs,
                                              machine_.settings.volume);
        auto live = live_;
        machine_.speaker.add_sink([live](const SpeakerTransition& t) { live->add(t); });
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

private:
    static void callback(void* self, Uint8* stream, int bytes)
    {
        auto* d = static_cast<SdlAudioDevice*>(self);
        d->live_->fill(reinterpret_cast<int16_t*>(stream), static_cast<std::size_t>(bytes) / 2,
                       d->machine_.clock.now_ns(), d->machine_.clock.held());
    }

    Machine& machine_;
    SDL_AudioDeviceID device_ = 0;
    int buffer_samples_ = kBufferSamples;
    std::shared_ptr<LiveSpeaker> live_;  // shared with the speaker's sink, which outlives the device
};

}  // namespace

std::unique_ptr<AudioDevice> open_audio_device(Machine& m, std::string& error)
{
    // A PulseAudio server (PipeWire's too) is fed directly, with no stream while the speaker is
    // silent; SDL's sound output, which keeps one going, plays wherever there is none, or
    // where SDL_AUDIODRIVER asks for another of SDL's drivers.
    const char* asked = std::getenv("SDL_AUDIODRIVER");
    const std::string_view driver = asked == nullptr ? "" : asked;
    if (driver.empty() || driver == "pulseaudio" || driver == "pulse") {
        std::string pulse_error;
        if (auto pulse = open_pulse_output(m, pulse_error)) return pulse;
    }
    const QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    auto device = std::make_unique<SdlAudioDevice>(m);
    if (!device->open(error)) {
        device.reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return device;
}

}  // namespace pc
