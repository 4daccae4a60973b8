/*
 * Streams 16-bit samples to a WAV file behind a header that is rewritten in place as the sound
 * grows. open writes a header for no samples, append adds data and calls flush at intervals, and
 * finish writes the last sizes and closes. A write error is kept in failed_, which stops further
 * writing and is reported by finish.
 */
#include "pc/formats/wav_file.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "util/output_file.h"
#include "util/shown_text.h"

namespace pc {
namespace {

constexpr uint32_t kHeaderBytes = 44;
// The RIFF size fields are 32-bit: a file stops growing before they would overflow.

void put16(uint8_t* at, uint16_t v)
{
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

// Low half first and low byte first, as RIFF wants whatever the host's own order: 0x12345678 is
// stored as 78 56 34 12.
void put32(uint8_t* at, uint32_t v)
{
    put16(at, static_cast<uint16_t>(v));
    put16(at + 2, static_cast<uint16_t>(v >> 16));
}

std::array<uint8_t, kHeaderBytes> header(uint64_t samples)
{
    const auto data_bytes = static_cast<uint32_t>(samples * 2);
    std::array<uint8_t, kHeaderBytes> h{};
    std::memcpy(h.data(), "RIFF", 4);
    // The RIFF size leaves out its own 8 bytes of tag and size, hence 44 - 8 = 36: 12000 samples
    // make 24000 data bytes and a size of 24036.
    put32(h.data() + 4, 36 + data_bytes);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    put32(h.data() + 16, 16);                       // fmt chunk size
    put16(h.data() + 20, 1);                        // PCM
    put16(h.data() + 22, 1);                        // mono
    put32(h.data() + 24, SpeakerSynth::kRate);      // samples per second
    put32(h.data() + 28, SpeakerSynth::kRate * 2);  // bytes per second
    put16(h.data() + 32, 2);                        // bytes per sample frame
    put16(h.data() + 34, 16);                       // bits per sample
    std::memcpy(h.data() + 36, "data", 4);
    put32(h.data() + 40, data_bytes);
    return h;
}

}  // namespace

WavFile::~WavFile()
{
    // Closed without finish, the file keeps the sizes of the last header written, and samples
    // after that are not counted in it.
    if (file_ != nullptr) std::fclose(file_);
}

bool WavFile::open(const std::string& path, std::string& error)
{
    file_ = open_output_stream(path, error);
    if (file_ == nullptr) {
        error = "cannot write " + shown_text(path) + ": " + error;
        return false;
    }
    path_ = path;
    samples_ = 0;
    samples_in_header_ = 0;
    failed_ = false;
    full_ = false;
    const auto h = header(0);
    // A failure here does not fail open; it is kept for finish to report.
    failed_ = std::fwrite(h.data(), 1, h.size(), file_) != h.size();
    return true;
}

void WavFile::append(const int16_t* samples, std::size_t n)
{
    if (file_ == nullptr || failed_) return;
    // Comparing with the room left avoids a sum that could overflow. What fits is still written,
    // and full_ is set only when samples are left out.
    if (n > max_samples_ - samples_) {
        n = static_cast<std::size_t>(max_samples_ - samples_);
        full_ = true;
    }
    std::array<uint8_t, 8192> bytes{};
    for (std::size_t done = 0; done < n;) {
        const std::size_t count = std::min(n - done, bytes.size() / 2);
        for (std::size_t i = 0; i < count; ++i) put16(bytes.data() + 2 * i, static_cast<uint16_t>(samples[done + i]));
        if (std::fwrite(bytes.data(), 2, count, file_) != count) failed_ = true;
        done += count;
    }
    samples_ += n;
    if (samples_ - samples_in_header_ >= SpeakerSynth::kRate / 4) flush();
}

void WavFile::flush()
{
    if (file_ == nullptr || failed_) return;
    const auto h = header(samples_);
    // The samples go out before the header that counts them, so a run killed in between leaves
    // sizes that are too small rather than too large. The last seek puts the next append back
    // after the data.
    if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0 ||
        std::fwrite(h.data(), 1, h.size(), file_) != h.size() || std::fflush(file_) != 0 ||
        std::fseek(file_, 0, SEEK_END) != 0)
        failed_ = true;
    samples_in_header_ = samples_;
}

bool WavFile::finish(std::string& error)
{
    if (file_ == nullptr) return true;
    const auto h = header(samples_);
    bool ok = !failed_ && std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(h.data(), 1, h.size(), file_) == h.size();
    // fclose stands first so that the file is closed even after an earlier failure; it can also
    // fail itself, when the last buffered bytes cannot be written.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (!ok) error = "cannot write " + shown_text(path_) + ": " + std::strerror(errno);
    return ok;
}

}  // namespace pc
