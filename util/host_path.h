// File names as the machine holds them (UTF-8 text) and as the host's file system library
// takes them: std::filesystem reads a plain string in the host's own way, which on Windows
// is not UTF-8, so names go through these both ways.
#pragma once

#include <filesystem>
#include <string>

namespace pc {

inline std::filesystem::path host_path(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string utf8_path(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace pc
