#include "platform/sdl/screenshot.h"

#include <cstdio>
#include <filesystem>

namespace pc {

std::string next_screenshot_name(const std::string& folder)
{
    for (int n = 1;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "zapnik-%03d.png", n);
        const auto path = std::filesystem::path(folder) / name;
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) return folder == "." ? std::string(name) : path.string();
    }
}

}  // namespace pc
