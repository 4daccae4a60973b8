/*
 * Opens files for writing without hanging on a FIFO that has no reader, and reports failures as
 * text.
 */
#include "platform/models/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pc {

int open_output_file(const std::string& path, std::string& error)
{
    // With O_NONBLOCK, opening a FIFO that has no reader fails with ENXIO instead of waiting for
    // one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Saved first, because the stat in is_fifo may overwrite errno.
        const int why = errno;
        error = why == ENXIO && is_fifo(path) ? "it is a FIFO that no program is reading" : std::strerror(why);
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    // The flag was wanted for the open alone; later writes should block as usual.
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

std::FILE* open_output_stream(const std::string& path, std::string& error)
{
    const int fd = open_output_file(path, error);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        error = std::strerror(errno);
        ::close(fd);
    }
    return file;
}

bool is_fifo(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

}  // namespace pc
