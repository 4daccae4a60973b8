#include "pc/capture/data_digest.h"

#include <algorithm>
#include <fstream>

#include "pc/hardware/video/picture_layout.h"
#include "pc/machine/host_files.h"
#include "util/crc32.h"

namespace pc {

std::optional<uint32_t> data_file_crc32(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    uint8_t header[kPictureHeaderBytes] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
    int width = 0, height = 0;
    read_picture_size(header, width, height);
    uint32_t crc = crc32(std::string_view(reinterpret_cast<const char*>(header), sizeof header));
    // As much of the picture as the file holds, a part at a time: a header may describe
    // gigabytes that the file does not have.
    std::size_t left = picture_bytes(width, height) - sizeof header;
    char part[65536];
    while (left > 0 && in) {
        in.read(part, static_cast<std::streamsize>(std::min(left, sizeof part)));
        const auto got = static_cast<std::size_t>(in.gcount());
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
