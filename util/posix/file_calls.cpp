// The host's file calls on POSIX. A FIFO with no reader would hold open() until one comes,
// so the open does not wait, and the descriptor blocks as usual afterwards.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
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

namespace {

// The outputs that are no files, for stop_waiting_for_readers: a descriptor with the file it
// had then, so that a number used again for another file is left alone. Standard output
// and error are looked at when the time comes.
struct Stream {
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
};
constexpr int kMostStreams = 16;  // far more than a run opens
Stream streams[kMostStreams];
volatile std::sig_atomic_t stream_count = 0;
int shared_flags[3] = {-1, -1, -1};  // standard output's and error's flags before, at 1 and 2

bool still(const Stream& s)
{
    struct stat st {};
    return fstat(s.fd, &st) == 0 && st.st_dev == s.device && st.st_ino == s.inode;
}

}  // namespace

void note_output_stream(int fd)
{
    struct stat st {};
    if (fstat(fd, &st) != 0 || S_ISREG(st.st_mode) || stream_count >= kMostStreams) return;
    streams[stream_count] = Stream{fd, st.st_dev, st.st_ino};
    stream_count = stream_count + 1;
}

void stop_waiting_for_readers()
{
    for (int i = 0; i < stream_count; ++i) {
        const int flags = still(streams[i]) ? fcntl(streams[i].fd, F_GETFL) : -1;
        if (flags >= 0) fcntl(streams[i].fd, F_SETFL, flags | O_NONBLOCK);
    }
    for (int fd = 1; fd <= 2; ++fd) {
        struct stat st {};
        if (shared_flags[fd] >= 0 || fstat(fd, &st) != 0 || S_ISREG(st.st_mode)) continue;
        shared_flags[fd] = fcntl(fd, F_GETFL);
        if (shared_flags[fd] >= 0) fcntl(fd, F_SETFL, shared_flags[fd] | O_NONBLOCK);
    }
}

void wait_for_readers_again()
{
    for (int fd = 1; fd <= 2; ++fd) {
        if (shared_flags[fd] >= 0) fcntl(fd, F_SETFL, shared_flags[fd]);
        shared_flags[fd] = -1;
    }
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
