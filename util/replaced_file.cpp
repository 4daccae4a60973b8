#include "util/replaced_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "util/file_calls.h"
#include "util/host_path.h"
#include "util/output_file.h"
#include "util/shown_text.h"

namespace fs = std::filesystem;

namespace pc {
namespace {

// Names left by writers that died (their process id used again) are passed over; this
// many are far more than can be.
constexpr unsigned kMostNames = 1000;
// A file name is at most 255 bytes: the new file's takes this much of the target's.
constexpr std::size_t kNameBytesKept = 200;

// A writer's reason names the file it wrote, which may be the new file's own name: the
// reason alone is kept.
bool written_to(bool ok, const std::string& name, std::string& error)
{
    for (const std::string& named :
         {"cannot write " + shown_text(name) + ": ", "cannot write " + shown_path(name) + ": "})
        if (error.rfind(named, 0) == 0) error.erase(0, named.size());
    return ok;
}

}  // namespace

ReplacedFile::Kind ReplacedFile::kind_of(const std::string& path)
{
    std::error_code ec;
    const fs::file_status st = fs::status(host_path(path), ec);
    if (st.type() == fs::file_type::not_found) return Kind::missing;
    return !ec && st.type() == fs::file_type::regular ? Kind::regular : Kind::other;
}

bool ReplacedFile::replaceable(const std::string& path) { return output_place(path, true).way == OutputWay::file; }

bool ReplacedFile::open(const std::string& path, std::string& error)
{
    abandon();
    const OutputPlace place = output_place(path, false);
    if (place.way != OutputWay::file) {
        error = place.refusal;
        return false;
    }
    target_ = place.target;
    const bool existed = kind_of(target_) == Kind::regular;
    const unsigned mode = file_mode_or(target_, 0644);
    const fs::path target = host_path(target_);
    const std::string name =
        "." + utf8_path(target.filename()).substr(0, kNameBytesKept) + "." + std::to_string(getpid());
    // One name to each writer: the process's id, and a count past names that a dead one left.
    for (unsigned n = 0; n < kMostNames && fd_ < 0; ++n) {
        fresh_ = utf8_path(target.parent_path() / host_path(name + "-" + std::to_string(n)));
        fd_ = open_without_blocking(fresh_.c_str(), O_WRONLY | O_CREAT | O_EXCL, existed ? 0600 : 0644);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        error = std::strerror(errno);
        fresh_.clear();
        return false;
    }
    // The old file's mode stays: a file kept private stays private.
    if (existed && !set_file_mode(fd_, mode)) {
        error = std::strerror(errno);
        abandon();
        return false;
    }
    return true;
}

bool ReplacedFile::write(const std::string& text, std::string& error)
{
    if (fd_ >= 0 && write_all(fd_, text)) return true;
    error = std::strerror(fd_ >= 0 ? errno : EBADF);
    return false;
}

bool ReplacedFile::commit(std::string& error)
{
    if (fd_ < 0) return error = std::strerror(EBADF), false;
    bool ok = sync_file(fd_);
    int why = ok ? 0 : errno;
    if (::close(fd_) != 0 && ok) ok = false, why = errno;
    fd_ = -1;
    if (ok && !replace_file(fresh_, target_)) ok = false, why = errno;
    if (!ok) {
        error = std::strerror(why);
        abandon();
        return false;
    }
    fresh_.clear();
    return true;
}

void ReplacedFile::abandon()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!fresh_.empty()) remove_file(fresh_);
    fresh_.clear();
}

bool write_whole_file(const std::string& path, bool streams_allowed,
                      const std::function<bool(const std::string& name, std::string& error)>& write_to,
                      std::string& error)
{
    const OutputPlace place = output_place(path, streams_allowed);
    if (place.way == OutputWay::refused) return error = place.refusal, false;
    if (place.way == OutputWay::in_place) return written_to(write_to(path, error), path, error);
    ReplacedFile file;
    return file.open(path, error) && written_to(write_to(file.fresh_path(), error), file.fresh_path(), error) &&
           file.commit(error);
}

}  // namespace pc
