#include "pc/settings/settings_file_save.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "util/output_file.h"
#include "util/shown_text.h"

namespace fs = std::filesystem;

namespace pc {
namespace {

// The file that writing to path changes: the target of a link, else path itself.
fs::path written_file(const std::string& path)
{
    std::error_code ec;
    const fs::path target = fs::weakly_canonical(path, ec);
    return ec || target.empty() ? fs::path(path) : target;
}

bool write_new_file(const fs::path& path, const std::string& text, unsigned mode, std::string& error)
{
    const int fd = open_output_file(path.string(), error);
    if (fd < 0) return false;
    // The old file's mode stays: a file kept private stays private.
    bool wrote = fchmod(fd, static_cast<mode_t>(mode)) == 0 && write_all(fd, text) && fsync(fd) == 0;
    int why = wrote ? 0 : errno;
    if (::close(fd) != 0 && wrote) wrote = false, why = errno;
    if (!wrote) error = std::strerror(why);
    return wrote;
}

}  // namespace

bool save_settings_file(const std::string& path, const std::string& text, std::string& error)
{
    const fs::path target = written_file(path);
    const std::string failed = "cannot save the settings in " + shown_path(path) + ": ";
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    if (ec) {
        error = failed + "cannot make the folder " + shown_path(target.parent_path().string()) + ": " + ec.message();
        return false;
    }
    struct stat old {};
    const unsigned mode = stat(target.c_str(), &old) == 0 ? old.st_mode & 07777 : 0644;
    fs::path fresh = target;
    fresh += ".new";
    std::string why;
    if (!write_new_file(fresh, text, mode, why)) {
        ::unlink(fresh.c_str());
        error = failed + why;
        return false;
    }
    if (std::rename(fresh.c_str(), target.c_str()) != 0) {
        error = failed + std::strerror(errno);
        ::unlink(fresh.c_str());
        return false;
    }
    return true;
}

}  // namespace pc
