#include "pc/backends/win32/wave_out.h"

#include <windows.h>

#include <mmsystem.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "pc/hardware/sound/live_speaker.h"
#include "pc/machine/machine.h"

namespace pc {
namespace {

constexpr uint64_t kMs = 1'000'000;
constexpr int kBufferSamples = 512;  // 10.7 ms each
constexpr int kBuffers = 4;          // queued at the device: what one late turn of the thread can take

class WaveOutDevice final : public WaveOut {
public:
    explicit WaveOutDevice(Machine& m) : machine_(m) {}

    ~WaveOutDevice() override
    {
        if (device_ == nullptr) return;
        // Let the sound made so far reach the speaker, then close.
        const uint64_t until = machine_.clock.now_ns();
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        while (live_->position_ns() < until && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::this_thread::sleep_for(
            std::chrono::microseconds(kBuffers * kBufferSamples * 1'000'000ll / SpeakerSynth::kRate));
        stopping_ = true;
        SetEvent(event_);
        feeder_.join();
        waveOutReset(device_);
        for (WAVEHDR& h : headers_) waveOutUnprepareHeader(device_, &h, sizeof h);
        waveOutClose(device_);
        CloseHandle(event_);
    }

    double latency_ms() const override
    {
        return (live_->lag_ns() + kBuffers * kBufferSamples * 1e9 / SpeakerSynth::kRate) / 1e6;
    }

    bool open(std::string& error)
    {
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 1;
        format.nSamplesPerSec = SpeakerSynth::kRate;
        format.wBitsPerSample = 16;
        format.nBlockAlign = 2;
        format.nAvgBytesPerSec = SpeakerSynth::kRate * 2;
        event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        const MMRESULT result =
            waveOutOpen(&device_, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(event_), 0, CALLBACK_EVENT);
        if (result != MMSYSERR_NOERROR) {
            char text[MAXERRORLENGTH] = "";
            waveOutGetErrorTextA(result, text, sizeof text);
            error = text;
            device_ = nullptr;
            CloseHandle(event_);
            return false;
        }
        // The stream lags the clock by one buffer, the edges' reach and a margin for a turn of
        // the thread that comes late, so every transition is known before it is played.
        live_ = std::make_shared<LiveSpeaker>(kBufferSamples * 1'000'000'000ull / SpeakerSynth::kRate + 8 * kMs,
                                              machine_.settings.volume);
        auto live = live_;
        machine_.speaker.add_sink([live](const SpeakerTransition& t) { live->add(t); });
        for (int i = 0; i < kBuffers; ++i) {
            samples_[i].assign(kBufferSamples, 0);
            headers_[i].lpData = reinterpret_cast<LPSTR>(samples_[i].data());
            headers_[i].dwBufferLength = kBufferSamples * 2;
            waveOutPrepareHeader(device_, &headers_[i], sizeof headers_[i]);
            headers_[i].dwFlags |= WHDR_DONE;  // free to fill
        }
        feeder_ = std::thread([this] { feed(); });
        return true;
    }

private:
    // waveOut's own calls must not be made from its callback, so the device only sets the
    // event and this thread refills what it handed back.
    void feed()
    {
        while (!stopping_) {
            for (int i = 0; i < kBuffers; ++i) {
                WAVEHDR& h = headers_[i];
                if (!(h.dwFlags & WHDR_DONE)) continue;
                live_->fill(samples_[i].data(), kBufferSamples, machine_.clock.now_ns(), machine_.clock.held());
                h.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
                waveOutWrite(device_, &h, sizeof h);
            }
            WaitForSingleObject(event_, 50);
        }
    }

    Machine& machine_;
    HWAVEOUT device_ = nullptr;
    HANDLE event_ = nullptr;
    std::array<WAVEHDR, kBuffers> headers_{};
    std::array<std::vector<int16_t>, kBuffers> samples_;
    std::shared_ptr<LiveSpeaker> live_;  // shared with the speaker's sink, which outlives the device
    std::thread feeder_;
    std::atomic<bool> stopping_ = false;
};

}  // namespace

std::unique_ptr<WaveOut> open_wave_out(Machine& m, std::string& error)
{
    auto device = std::make_unique<WaveOutDevice>(m);
    if (!device->open(error)) return nullptr;
    return device;
}

}  // namespace pc
