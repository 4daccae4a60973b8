#include "pc/capture/screenshots.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "pc/formats/png/indexed_png.h"

namespace pc {
namespace {

std::string home_folder(const Lookup& environment)
{
    if (auto home = environment("HOME"); home && !home->empty()) return *home;
    const passwd* user = getpwuid(getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "/";
}

// The value of XDG_PICTURES_DIR="..." in a user-dirs.dirs file: "$HOME/rest" or an
// absolute path; empty when the file does not say.
std::string pictures_entry(const std::string& file, const std::string& home)
{
    std::ifstream in(file);
    std::string found;
    for (std::string line; std::getline(in, line);) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) value = home + value.substr(5);
        else if (value.empty() || value[0] != '/') continue;
        found = value;  // the last entry counts, as the shell that reads the file would have it
    }
    return found;
}

}  // namespace

std::string next_screenshot_name(const std::string& folder, const char* extension)
{
    for (int n = 1;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "zapnik-%03d.%.8s", n, extension);
        const auto path = std::filesystem::path(folder) / name;
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) return folder == "." ? std::string(name) : path.string();
    }
}

std::string pictures_folder(const Lookup& environment)
{
    const std::string home = home_folder(environment);
    std::string config = home + "/.config";
    if (auto xdg = environment("XDG_CONFIG_HOME"); xdg && !xdg->empty() && (*xdg)[0] == '/') config = *xdg;
    const std::string entry = pictures_entry(config + "/user-dirs.dirs", home);
    return entry.empty() ? home + "/Pictures" : entry;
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
        rgb[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
    }
    std::string error;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot make the folder " + folder + ": " + ec.message();
    } else {
        const std::string name = next_screenshot_name(folder);
        if (write_rgb_png(name, w, h, rgb, error)) {
            std::fprintf(stderr, "zapnik: screenshot %s\n", name.c_str());
            return "Screenshot saved: " + name;
        }
    }
    std::fprintf(stderr, "zapnik: screenshot failed: %s\n", error.c_str());
    return "Screenshot not saved: " + error;
}

}  // namespace pc
