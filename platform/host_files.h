// The host's file calls behind the runtime's open. Kept apart because the host's headers
// define O_RDONLY and friends as macros with other values than DOS's.
#pragma once

namespace pc {

enum class FileAccess { read, write, read_write };

// Opens an existing file without blocking on a FIFO or taking a terminal; -1 on failure.
int open_existing_file(const char* path, FileAccess access);

}  // namespace pc
