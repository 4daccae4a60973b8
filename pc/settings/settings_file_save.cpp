#include "pc/settings/settings_file_save.h"

#include <filesystem>

#include "util/host_path.h"
#include "util/replaced_file.h"
#include "util/shown_text.h"

namespace fs = std::filesystem;

namespace pc {

bool save_settings_file(const std::string& path, const std::string& text, std::string& error)
{
    const std::string failed = "cannot save the settings in " + shown_path(path) + ": ";
    const std::string target = link_target(path);
    // A link to a device, a FIFO or a folder is refused: replacing it would destroy what it
    // is, and writing into it would keep no settings.
    if (ReplacedFile::kind_of(target) == ReplacedFile::Kind::other) {
        error = failed + shown_path(utf8_path(host_path(target).lexically_normal())) + " is not a regular file";
        return false;
    }
    // A dangling link gets its target made, so that the link goes on leading to the settings.
    std::error_code ec;
    const fs::path folder = host_path(target).parent_path();
    if (!folder.empty()) fs::create_directories(folder, ec);
    if (ec) {
        error = failed + "cannot make the folder " + shown_path(utf8_path(folder)) + ": " + ec.message();
        return false;
    }
    ReplacedFile file;
    std::string why;
    if (!file.open(target, why) || !file.write(text, why) || !file.commit(why)) {
        error = failed + why;
        return false;
    }
    return true;
}

}  // namespace pc
