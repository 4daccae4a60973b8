#include "pc/capture/data_digest.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "pc/hardware/video/picture_layout.h"
#include "pc/machine/host_files.h"
#include "util/crc32.h"

namespace pc {

std::optional<uint32_t> data_file_crc32(const std::string& path)
{
    // C's files, not iostreams, which would add a quarter of a megabyte to the web page.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!in) return std::nullopt;
    uint8_t header[kPictureHeaderBytes] = {};
    if (std::fread(header, 1, sizeof header, in.get()) != sizeof header) return std::nullopt;
    int width = 0, height = 0;
    read_picture_size(header, width, height);
    uint32_t crc = crc32(std::string_view(reinterpret_cast<const char*>(header), sizeof header));
    // As much of the picture as the file holds, a part at a time: a header may describe
    // gigabytes that the file does not have.
    std::size_t left = picture_bytes(width, height) - sizeof header;
    char part[65536];
    while (left > 0) {
        const std::size_t got = std::fread(part, 1, std::min(left, sizeof part), in.get());
        if (got == 0) break;
        crc = crc32(std::string_view(part, got), crc);
        left -= got;
    }
    return crc;
}

std::vector<RecordedRun::DataFile> data_files_read()
{
    std::vector<RecordedRun::DataFile> files;
    for (const std::string& name : data_files_opened()) {
        const std::string path = data_file_path(name);
        if (const auto crc = path.empty() ? std::nullopt : data_file_crc32(path)) files.push_back({name, *crc});
    }
    return files;
}

}  // namespace pc
