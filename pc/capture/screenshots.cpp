/*
 * Turns one frame into a numbered PNG on disk. The frame is fitted to the window's size, drawn
 * into 32-bit pixels without the bars, unpacked into RGB bytes and written under the first free
 * name. A folder that cannot be made and a file that cannot be written end in the same error text,
 * printed and returned.
 */
#include "pc/capture/screenshots.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "pc/formats/png/indexed_png.h"
#include "util/host_path.h"
#include "util/replaced_file.h"

namespace pc {
std::string next_screenshot_name(const std::string& folder, const char* extension)
{
    // Gaps are filled: with 001 and 003 present the next is 002. Three digits are a minimum, so
    // 1000 follows 999.
    for (int n = 1;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "zapnik-%03d.%.8s", n, extension);
        const auto path = host_path(folder) / name;
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) return folder == "." ? std::string(name) : utf8_path(path);
    }
}

std::string screenshot_folder(const Settings& settings, const Lookup& environment)
{
    return settings.screenshots_dir.empty() ? pictures_folder(environment) : settings.screenshots_dir;
}

std::string save_screenshot(const Frame& frame, int window_w, int window_h, const std::string& folder, Look look)
{
    const FrameLayout layout = fit_frame(window_w, window_h, frame.width, frame.height);
    const int w = layout.area.w, h = layout.area.h;
    std::vector<uint32_t> pixels(static_cast<std::size_t>(w) * h);
    Presenter p;
    p.set_look(look);
    p.present(frame, Target{pixels.data(), w, w, h, PixelFormat{16, 8, 0, 0}}, true);
    std::vector<uint8_t> rgb(pixels.size() * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Red sits at bit 16, green at 8 and blue at 0, as the target's format asked: 0x00AA5500
        // gives AA, 55, 00.
        rgb[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
    }
    std::string error;
    std::error_code ec;
    // A folder that exists already leaves ec clear.
    std::filesystem::create_directories(host_path(folder), ec);
    if (ec) {
        error = "cannot make the folder " + folder + ": " + ec.message();
    } else {
        // Written whole, and only ever as a regular file.
        const std::string name = next_screenshot_name(folder);
        // Writes to the file it is handed, which need not be the final name.
        const auto write_to = [&](const std::string& file, std::string& why) {
            return write_rgb_png(file, w, h, rgb, why);
        };
        if (write_whole_file(name, false, write_to, error)) {
            std::fprintf(stderr, "zapnik: screenshot %s\n", name.c_str());
            return "Screenshot saved: " + name;
        }
        error = "cannot write " + name + ": " + error;
    }
    std::fprintf(stderr, "zapnik: screenshot failed: %s\n", error.c_str());
    return "Screenshot not saved: " + error;
}

}  // namespace pc
