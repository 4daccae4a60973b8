// Fuzz target: a PNG file read by the web page's reader (stb_png), as a dropped picture is:
// it refuses with a reason, or gives as many pixels as its size says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pc/formats/png/stb_png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // Pictures of more than 131,072 pixels are left out, as in png_encode: the allocator's
    // cache of many large pictures under the sanitizers passes the fuzzer's memory limit.
    if (size >= 24) {
        const auto be32 = [&](std::size_t at) {
            return static_cast<uint64_t>(data[at]) << 24 | data[at + 1] << 16 | data[at + 2] << 8 | data[at + 3];
        };
        if (be32(16) * be32(20) > (1u << 17)) return 0;
    }
    pc::PngImage png;
    std::string error;
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    if (pc::stb_read_png(file, png, error) != pc::PngRead::ok) {
        if (error.empty()) std::abort();
        return 0;
    }
    const std::size_t count = static_cast<std::size_t>(png.width) * static_cast<std::size_t>(png.height);
    if (png.indexed ? png.indices.size() != count || png.palette_alpha.size() != png.palette.size()
                    : png.colours.size() != count || png.alpha.size() != count)
        std::abort();
    return 0;
}
