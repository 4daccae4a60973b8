/*
 * Opens a host file for the runtime without waiting.
 */
#include "platform/host_files.h"

#include <fcntl.h>

namespace pc {

int open_existing_file(const char* path, FileAccess access)
{
    const int mode = access == FileAccess::read ? O_RDONLY : access == FileAccess::write ? O_WRONLY : O_RDWR;
    const int fd = ::open(path, mode | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    // O_NONBLOCK is wanted only for the open; clearing it lets later reads and writes wait as
    // usual.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

}  // namespace pc
