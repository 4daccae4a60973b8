/*
 * Opens output paths as descriptors or stdio streams once output_place allows them, and writes
 * whole buffers; a failed open is explained in error, a failed write in errno.
 */
#include "util/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "util/file_calls.h"
#include "util/output_rule.h"

namespace pc {

int open_output_file(const std::string& path, std::string& error)
{
    const OutputPlace place = output_place(path, true);
    if (place.way == OutputWay::refused) {
        error = place.refusal;
        errno = EINVAL;
        return -1;
    }
    const int fd = open_without_blocking(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) note_output_stream(fd);
    if (fd < 0) {
        // Kept before is_fifo, whose stat can overwrite errno; ENXIO is what a non-blocking,
        // write-only open gives for a FIFO without a reader.
        const int why = errno;
        error = why == ENXIO && is_fifo(path) ? "it is a FIFO that no program is reading" : std::strerror(why);
    }
    return fd;
}

std::FILE* open_output_stream(const std::string& path, std::string& error)
{
    const int fd = open_output_file(path, error);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        // Read before close, which may change errno.
        error = std::strerror(errno);
        ::close(fd);
    }
    return file;
}

bool write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // A zero count sets no errno, and looping on it might never end.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        // If 3 of 10 bytes went out, the next pass writes the other 7.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace pc
