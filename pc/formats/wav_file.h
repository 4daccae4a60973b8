// The speaker's sound as a WAV file: RIFF/WAVE, PCM, mono, 16-bit, 48 kHz.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "pc/hardware/sound/speaker_samples.h"
#include "pc/hardware/sound/speaker_synth.h"

namespace pc {

// A WAV file written as samples come. The header's sizes are filled in by finish, and also
// every quarter of a second of sound, so that a run that is killed leaves a file that plays.
class WavFile {
public:
    // The RIFF size fields are 32-bit: a file stops growing before they would overflow.
    static constexpr uint64_t kMaxSamples = (0xFFFFFFFFull - 44) / 2;

    explicit WavFile(uint64_t max_samples = kMaxSamples) : max_samples_(max_samples) {}
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;
    ~WavFile();

    bool open(const std::string& path, std::string& error);
    bool is_open() const { return file_ != nullptr; }
    void append(const int16_t* samples, std::size_t n);
    // Puts out what is buffered, with the header's sizes for it: the file is whole now.
    void flush();
    // Fills in the sizes and closes the file.
    bool finish(std::string& error);
    uint64_t samples() const { return samples_; }
    // The file has reached max_samples: it stays valid, and later samples are left out.
    bool full() const { return full_; }

private:
    std::FILE* file_ = nullptr;
    std::string path_;

    uint64_t samples_ = 0;
    uint64_t samples_in_header_ = 0;
    uint64_t max_samples_;
    bool failed_ = false;
    bool full_ = false;
};

// Records the speaker from machine time 0: transitions go in as they happen, and every
// stretch of sound that no later transition can change is written out at once.
class SpeakerRecording {
public:
    explicit SpeakerRecording(uint64_t max_samples = WavFile::kMaxSamples,
                              unsigned volume = SpeakerSynth::kDefaultVolume)
        : samples_(volume, [this](const int16_t* s, std::size_t n) { wav_.append(s, n); }), wav_(max_samples)
    {
    }
    SpeakerRecording(const SpeakerRecording&) = delete;
    SpeakerRecording& operator=(const SpeakerRecording&) = delete;

    bool open(const std::string& path, std::string& error) { return wav_.open(path, error); }
    void add(const SpeakerTransition& transition) { samples_.add(transition); }
    // Machine time has reached now_ns: the sound up to there that no transition can change
    // goes into the file (SpeakerSamples::settle), which is made whole (silence too, then,
    // is on disk as time passes).
    void settle(uint64_t now_ns)
    {
        samples_.settle(now_ns);
        wav_.flush();
    }
    // Writes the sound up to machine time end_ns (and the last edge's tail), then closes.
    bool finish(uint64_t end_ns, std::string& error)
    {
        samples_.finish(end_ns);
        return wav_.finish(error);
    }
    // The recording has reached the WAV format's limit; it ends there, valid.
    bool full() const { return wav_.full(); }

private:
    SpeakerSamples samples_;
    WavFile wav_;
};

}  // namespace pc
