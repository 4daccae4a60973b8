// The resources of a Windows program (a PE file) as Windows finds them, for the tests: the
// resource tree's types and numbered names (the first language of each), and the icon
// groups within; and the images an icon file (.ico) holds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace pe_resources {

constexpr uint32_t kIcon = 3, kGroupIcon = 14, kVersion = 16, kManifest = 24;

// type -> number -> bytes.
using Resources = std::map<uint32_t, std::map<uint32_t, std::string>>;

inline uint32_t read16(const std::string& b, std::size_t at)
{
    return at + 2 <= b.size() ? uint8_t(b[at]) | uint32_t(uint8_t(b[at + 1])) << 8 : 0;
}
inline uint32_t read32(const std::string& b, std::size_t at) { return read16(b, at) | read16(b, at + 2) << 16; }

// An empty map when the file is no PE file or has no resources.
inline Resources read(const std::string& pe)
{
    Resources found;
    const uint32_t header = read32(pe, 0x3C);
    if (pe.compare(0, 2, "MZ") != 0 || pe.compare(header, 4, std::string("PE\0\0", 4)) != 0) return found;
    const uint32_t sections = read16(pe, header + 6), optional = header + 24;
    const uint32_t directories = optional + (read16(pe, optional) == 0x20B ? 112 : 96);  // PE32+ or PE32
    const uint32_t resources_rva = read32(pe, directories + 2 * 8);
    const uint32_t table = optional + read16(pe, header + 20);
    auto offset_of = [&](uint32_t rva) -> std::size_t {
        for (uint32_t i = 0; i < sections; ++i) {
            const std::size_t s = table + 40 * i;
            const uint32_t size = std::max(read32(pe, s + 8), read32(pe, s + 16)), address = read32(pe, s + 12);
            if (rva >= address && rva < address + size) return rva - address + read32(pe, s + 20);
        }
        return std::string::npos;
    };
    const std::size_t base = offset_of(resources_rva);
    if (resources_rva == 0 || base == std::string::npos) return found;
    // A directory's entries: a number (or a name, not read here) and a subdirectory or data.
    auto entries = [&](std::size_t directory) {
        std::vector<std::pair<uint32_t, uint32_t>> list;
        const uint32_t count = read16(pe, directory + 12) + read16(pe, directory + 14);
        for (uint32_t i = 0; i < count && directory + 16 + 8 * i + 8 <= pe.size(); ++i)
            list.emplace_back(read32(pe, directory + 16 + 8 * i), read32(pe, directory + 20 + 8 * i));
        return list;
    };
    constexpr uint32_t kDeeper = 0x80000000;
    for (const auto& [type, types] : entries(base)) {
        if ((types & kDeeper) == 0 || (type & kDeeper) != 0) continue;
        for (const auto& [number, names] : entries(base + (types & ~kDeeper))) {
            if ((names & kDeeper) == 0 || (number & kDeeper) != 0) continue;
            const auto languages = entries(base + (names & ~kDeeper));
            if (languages.empty() || (languages[0].second & kDeeper) != 0) continue;
            const std::size_t data = base + languages[0].second;
            const std::size_t at = offset_of(read32(pe, data));
            if (at != std::string::npos && at < pe.size()) found[type][number] = pe.substr(at, read32(pe, data + 4));
        }
    }
    return found;
}

struct IconImage {
    int size = 0;  // pixels a side
    int bits = 0;
    bool png = false;
};

inline bool is_png(const std::string& image) { return image.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0; }

// An icon file's images (its ICONDIR).
inline std::vector<IconImage> ico_images(const std::string& ico)
{
    std::vector<IconImage> images;
    if (read16(ico, 0) != 0 || read16(ico, 2) != 1) return images;
    for (uint32_t i = 0; i < read16(ico, 4); ++i) {
        const std::size_t entry = 6 + 16 * i;
        if (entry + 16 > ico.size()) break;
        const int side = uint8_t(ico[entry]);  // 0 stands for 256
        const std::string image = ico.substr(read32(ico, entry + 12), read32(ico, entry + 8));
        images.push_back({side == 0 ? 256 : side, static_cast<int>(read16(ico, entry + 6)), is_png(image)});
    }
    return images;
}

// A program's icon group (the first one: the icon Explorer shows), from its resources.
inline std::vector<IconImage> group_icon_images(const Resources& resources)
{
    std::vector<IconImage> images;
    const auto groups = resources.find(kGroupIcon);
    const auto icons = resources.find(kIcon);
    if (groups == resources.end() || groups->second.empty() || icons == resources.end()) return images;
    const std::string& group = groups->second.begin()->second;
    for (uint32_t i = 0; i < read16(group, 4); ++i) {
        const std::size_t entry = 6 + 14 * i;
        if (entry + 14 > group.size()) break;
        const int side = uint8_t(group[entry]);
        const auto image = icons->second.find(read16(group, entry + 12));
        images.push_back({side == 0 ? 256 : side, static_cast<int>(read16(group, entry + 6)),
                          image != icons->second.end() && is_png(image->second)});
    }
    return images;
}

}  // namespace pe_resources
