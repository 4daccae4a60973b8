/*
 * Renders the frame again through a Presenter of its own, into memory the size of the window's
 * picture area, and writes it as an RGB PNG under the next free number.
 */
#include "platform/sdl/screenshot.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/png/indexed_png.h"

namespace pc {

std::string next_screenshot_name(const std::string& folder)
{
    for (int n = 1;; ++n) {
        char name[32];
        // Padded to at least three digits; after 999 the number simply gets longer.
        std::snprintf(name, sizeof name, "zapnik-%03d.png", n);
        const auto path = std::filesystem::path(folder) / name;
        std::error_code ec;
        // exists also returns false when it fails with an error, so such a name ends the search
        // too.
        if (!std::filesystem::exists(path, ec)) return folder == "." ? std::string(name) : path.string();
    }
}

void save_screenshot(const Frame& frame, int window_w, int window_h)
{
    const FrameLayout layout = fit_frame(window_w, window_h, frame.width, frame.height);
    const int w = layout.area.w, h = layout.area.h;
    std::vector<uint32_t> pixels(static_cast<std::size_t>(w) * h);
    Presenter p;
    // These shifts put red at bit 16, green at 8 and blue at 0, which the unpacking below relies
    // on.
    p.present(frame, Target{pixels.data(), w, w, h, PixelFormat{16, 8, 0, 0}}, true);
    std::vector<uint8_t> rgb(pixels.size() * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        rgb[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
    }
    const std::string name = next_screenshot_name();
    std::string error;
    if (write_rgb_png(name, w, h, rgb, error)) std::fprintf(stderr, "zapnik: screenshot %s\n", name.c_str());
    else std::fprintf(stderr, "zapnik: screenshot failed: %s\n", error.c_str());
}

}  // namespace pc
