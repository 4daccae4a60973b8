#include "pc/settings/settings_file_save.h"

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

// The file that writing to path changes: the target of a link, else path itself.
fs::path written_file(const std::string& path)
{
    std::error_code ec;
    const fs::path target = fs::weakly_canonical(host_path(path), ec);
    return ec || target.empty() ? host_path(path) : target;
}

bool write_new_file(const fs::path& path, const std::string& text, unsigned mode, std::string& error)
{
    const int fd = open_output_file(utf8_path(path), error);
    if (fd < 0) return false;
    // The old file's mode stays: a file kept private stays private.
    bool wrote = set_file_mode(fd, mode) && write_all(fd, text) && sync_file(fd);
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
        error = failed + "cannot make the folder " + shown_path(utf8_path(target.parent_path())) + ": " + ec.message();
        return false;
    }
    const std::string target_name = utf8_path(target);
    const unsigned mode = file_mode_or(target_name, 0644);
    const std::string fresh = target_name + ".new";
    std::string why;
    if (!write_new_file(host_path(fresh), text, mode, why)) {
        remove_file(fresh);
        error = failed + why;
        return false;
    }
    if (!replace_file(fresh, target_name)) {
        error = failed + std::strerror(errno);
        remove_file(fresh);
        return false;
    }
    return true;
}

}  // namespace pc
