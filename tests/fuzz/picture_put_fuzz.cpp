// Fuzz target: a data file's picture put on the screen. The first five bytes pick the adapter,
// point and the operation; the rest is the buffer as loaded, of any length. A put never
// reads past the buffer, and an XOR put made twice at one point leaves the screen as it was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "pc/hardware/video/adapter.h"
#include "pc/hardware/video/picture_layout.h"
#include "pc/hardware/video/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 5) return 0;
    static const pc::Adapter adapters[] = {pc::Adapter::vga, pc::Adapter::ega, pc::Adapter::ega_200,
                                           pc::Adapter::ega_mono};
    const pc::Adapter adapter = adapters[data[0] % 4];
    const int op = (data[0] >> 2) & 1;
    // Points around the screen and off it on every side.
    const int x = static_cast<int16_t>(data[1] | data[2] << 8) % 800;
    const int y = static_cast<int16_t>(data[3] | data[4] << 8) % 600;
    // The buffer gets a heap block of its own, so that reading past it is caught.
    const std::vector<uint8_t> image(data + 5, data + size);

    // One screen per adapter, filled afresh each time with a pattern of every colour.
    static pc::Screen screens[4];
    static std::vector<uint8_t> patterns[4];
    pc::Screen& screen = screens[data[0] % 4];
    std::vector<uint8_t>& before = patterns[data[0] % 4];
    if (!screen.active()) screen.start(*pc::detected_mode(adapter));
    const std::size_t pixels = static_cast<std::size_t>(screen.width()) * screen.height();
    if (before.size() != pixels) {
        before.resize(pixels);
        for (std::size_t i = 0; i < pixels; ++i)
            before[i] = static_cast<uint8_t>((i / 7 + i / static_cast<std::size_t>(screen.width())) & 15);
    }
    std::memcpy(screen.pixels(), before.data(), pixels);
    if (image.size() >= 4) {
        screen.put_image(x, y, image.data(), image.size(), op);
        // Only colour numbers where the picture went, and nothing changed outside its rows.
        const int width = (image[0] | image[1] << 8) + 1;
        const std::size_t row_bytes = 4 * pc::plane_row_bytes(width);
        const int rows = std::min<int>({(image[2] | image[3] << 8) + 1, screen.height() - std::max(y, 0),
                                        static_cast<int>((image.size() - 4) / row_bytes)});
        const bool drawn = x >= 0 && y >= 0 && x + width - 1 <= screen.max_x() && y <= screen.max_y();
        const std::size_t first = drawn ? static_cast<std::size_t>(y) * screen.width() : pixels;
        const std::size_t last = drawn ? first + static_cast<std::size_t>(std::max(rows, 0)) * screen.width() : pixels;
        if (std::memcmp(screen.pixels(), before.data(), first) != 0 ||
            std::memcmp(screen.pixels() + last, before.data() + last, pixels - last) != 0)
            std::abort();
        for (std::size_t i = first; i < last; ++i)
            if (screen.pixels()[i] > 15) std::abort();
        screen.put_image(x, y, image.data(), image.size(), pc::kXorPut);
        if (op == pc::kXorPut && std::memcmp(screen.pixels(), before.data(), before.size()) != 0) std::abort();
    }

    pc::Picture picture;
    std::string error;
    if (pc::decode_picture(image, picture, error)) {
        std::vector<uint8_t> again;
        if (!pc::encode_picture(picture, again, error)) std::abort();
        pc::Picture round;
        if (!pc::decode_picture(again, round, error) || round.pixels != picture.pixels) std::abort();
    }
    return 0;
}
