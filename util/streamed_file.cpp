// Outputs written in whole pieces (streamed_file.h): a piece that the file cannot take whole
// is cut away again.
#include "util/streamed_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "util/file_calls.h"
#include "util/output_file.h"

namespace pc {

bool StreamedFile::open(const std::string& path, std::string& error)
{
    close();
    fd_ = open_output_file(path, error);
    regular_ = fd_ >= 0 && is_regular_file(fd_);
    size_ = 0;
    return fd_ >= 0;
}

bool StreamedFile::append_over(std::string_view piece, std::size_t over)
{
    if (over > size_ || over > piece.size()) return errno = EINVAL, false;
    return write_from(piece, size_ - over);
}

bool StreamedFile::write_from(std::string_view piece, uint64_t at)
{
    if (fd_ < 0) return errno = EBADF, false;
    if (!regular_) {
        if (!write_all(fd_, piece)) return false;
        size_ += piece.size();
        return true;
    }
    if (at > size_) return errno = EINVAL, false;
    const std::size_t over = static_cast<std::size_t>(std::min<uint64_t>(size_ - at, piece.size()));
    const bool ok = write_at(fd_, piece.substr(over), size_) && (over == 0 || write_at(fd_, piece.substr(0, over), at));
    if (!ok) {
        const int why = errno;
        cut_file(fd_, size_);  // what the failed write left past the last whole piece goes
        errno = why;
        return false;
    }
    size_ = std::max(size_, at + piece.size());
    return true;
}

bool StreamedFile::close()
{
    // Some file systems (NFS, a quota) report a write that failed only when the file closes.
    const bool ok = fd_ < 0 || ::close(fd_) == 0;
    fd_ = -1;
    return ok;
}

}  // namespace pc
