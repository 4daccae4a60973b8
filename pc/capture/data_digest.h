// What a recorded run keeps of the data files it ran with: the CRC-32 of what the program
// reads of each (its header and the picture the header describes, not the bytes after), so
// that a replay with other pictures can say so. CRC-32 finds a changed picture, not a forged
// one, which is all a replay needs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/formats/run_file.h"

namespace pc {

// The digest of the data file at path; none when it cannot be read.
std::optional<uint32_t> data_file_crc32(const std::string& path);

// The data files the program has opened so far, each with its digest now.
std::vector<RecordedRun::DataFile> data_files_read();

}  // namespace pc
