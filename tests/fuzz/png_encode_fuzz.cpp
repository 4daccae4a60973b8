// Fuzz target: a PNG file read and turned into a data file as zapnik-image encode does; and
// read by the Windows build's own reader (zlib alone) as well.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/formats/png/indexed_png.h"
#include "pc/formats/png/zlib_png.h"
#include "pc/hardware/video/picture_layout.h"
#include "tools/image_tool.h"

namespace {

// The zlib reader gives a reason when it refuses, and a picture whose pixels fill its size.
void read_with_zlib(const uint8_t* data, std::size_t size)
{
    pc::PngImage png;
    std::string error;
    if (!pc::read_zlib_png(std::string_view(reinterpret_cast<const char*>(data), size), png, error)) {
        if (error.empty()) std::abort();
        return;
    }
    const std::size_t count = static_cast<std::size_t>(png.width) * static_cast<std::size_t>(png.height);
    if (png.indexed ? png.indices.size() != count : png.colours.size() != count || png.alpha.size() != count)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // Pictures of more than 131,072 pixels (twice the backdrop) are left out: their rows are
    // read as any others are, and under the sanitizers the memory that many large pictures
    // leave cached by the allocator grows past the fuzzer's limit within a minute.
    if (size >= 24) {
        const auto be32 = [&](std::size_t at) {
            return static_cast<uint64_t>(data[at]) << 24 | data[at + 1] << 16 | data[at + 2] << 8 | data[at + 3];
        };
        if (be32(16) * be32(20) > (1u << 17)) return 0;
        // So are chunks that claim to be longer than the whole input: with the checksums
        // ignored, the reader takes such a claim at its word and allocates a gigabyte for
        // it, where a checked file ends at the first bad checksum. A short file is still
        // fuzzed, as the last chunk of an input that ends early.
        for (std::size_t at = 8; at + 8 <= size; at += 12 + be32(at))
            if (be32(at) > size) return 0;
    }
    // The reader takes a file name: the bytes go into a file in memory.
    static const int fd = memfd_create("png-fuzz", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();

    pc::PngImage png;
    std::string error;
    read_with_zlib(data, size);
    if (!pc::read_png(path, png, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    const std::size_t count = static_cast<std::size_t>(png.width) * static_cast<std::size_t>(png.height);
    if (png.indexed ? png.indices.size() != count : png.colours.size() != count || png.alpha.size() != count)
        std::abort();
    pc::Picture picture;
    if (!zapnik::picture_from_png(png, picture, error)) return 0;
    std::vector<uint8_t> bytes;
    if (pc::encode_picture(picture, bytes, error) && bytes.size() != pc::picture_bytes(picture.width, picture.height))
        std::abort();
    return 0;
}
