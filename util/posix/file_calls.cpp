// The host's file calls on POSIX. A FIFO with no reader would hold open() until one comes,
// so the open does not wait, and the descriptor blocks as usual afterwards.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "util/file_calls.h"
#include "util/output_file.h"

namespace pc {

int open_without_blocking(const char* path, int flags, unsigned mode)
{
    const int fd = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) return -1;
    const int now = fcntl(fd, F_GETFL);
    if (now >= 0) fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
    return fd;
}

bool is_fifo(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

unsigned file_mode_or(const std::string& path, unsigned otherwise)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : otherwise;
}

bool set_file_mode(int fd, unsigned mode) { return fchmod(fd, static_cast<mode_t>(mode)) == 0; }

bool sync_file(int fd) { return fsync(fd) == 0; }

bool replace_file(const std::string& fresh, const std::string& target)
{
    return std::rename(fresh.c_str(), target.c_str()) == 0;
}

void remove_file(const std::string& path) { ::unlink(path.c_str()); }

bool is_regular_file(int fd)
{
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

bool write_at(int fd, std::string_view bytes, uint64_t offset)
{
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return errno = EIO, false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

bool cut_file(int fd, uint64_t size) { return ::ftruncate(fd, static_cast<off_t>(size)) == 0; }

std::string running_program_file()
{
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : program.string();
}

bool has_folder_part(const std::string& name) { return name.find('/') != std::string::npos; }

}  // namespace pc
