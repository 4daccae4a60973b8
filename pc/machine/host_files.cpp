/*
 * Settles on one data folder, then resolves the program's bare file names inside it without regard
 * to case. choose_data_folder stores its result in file-wide state that data_file_path and
 * open_existing_file read, so it has to run before them; until it does, they use the current
 * folder. A failed search is only remembered there, and the user hears of it when a data file
 * first fails to open.
 */
#include "pc/machine/host_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "pc/machine/told_user.h"
#include "util/build_info.h"
#include "util/file_calls.h"
#include "util/host_path.h"
#include "util/output_file.h"
#include "util/shown_text.h"

namespace fs = std::filesystem;

namespace pc {
namespace {

struct DataLookup {
    std::string folder = ".";
    bool found = true;  // false: no candidate held the first data file
    bool reported = false;
    std::string tried;  // for the report
};
DataLookup data_lookup;           // decided once, before the program runs
std::vector<std::string> opened;  // the data files opened, by the program's names

// Compares byte by byte. The casts matter because tolower is undefined for negative char values
// other than EOF.
bool same_ignoring_case(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The installed data folder, seen from where the running program is: a moved or staged
// prefix keeps working.
std::string installed_data_folder()
{
    // An empty result makes data_folder_candidates leave this folder out.
    const std::string program = running_program_file();
    if (program.empty()) return {};
    return utf8_path((host_path(program).parent_path() / kDataFromProgramDir).lexically_normal());
}

int open_host(const char* path, FileAccess access)
{
    const int mode = access == FileAccess::read ? O_RDONLY : access == FileAccess::write ? O_WRONLY : O_RDWR;
    return open_without_blocking(path, mode);
}

}  // namespace

std::string find_ignoring_case(const std::string& folder, const std::string& name)
{
    std::error_code ec;
    // The exact name wins even if another entry differs from it only by case. Without an exact
    // match, the first one in directory order is taken.
    if (fs::exists(host_path(folder) / host_path(name), ec)) return name;
    // With ec, a folder that cannot be read ends the loop instead of throwing, and so counts as
    // not holding the name.
    for (fs::directory_iterator it(host_path(folder), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = utf8_path(it->path().filename());
        if (same_ignoring_case(entry, name)) return entry;
    }
    return {};
}

std::vector<DataFolder> data_folder_candidates(const std::string& setting_dir, const std::string& setting_name)
{
    std::vector<DataFolder> folders{{".", "the current folder"}};
    if (!setting_dir.empty()) folders.push_back({setting_dir, setting_name});
    if (const std::string installed = installed_data_folder(); !installed.empty())
        folders.push_back({installed, "the installed data folder"});
    return folders;
}

void choose_data_folder(const std::string& first_file, const std::string& setting_dir, const std::string& setting_name)
{
    // A repeated call starts afresh: the earlier choice, its report flag and the list of opened
    // files all go.
    data_lookup = DataLookup{};
    opened.clear();
    for (const DataFolder& folder : data_folder_candidates(setting_dir, setting_name)) {
        if (!find_ignoring_case(folder.path, first_file).empty()) {
            data_lookup.folder = folder.path;
            return;
        }
        std::error_code ec;
        // The dot is shown as the full path, since "." would tell the user nothing.
        const std::string shown = folder.path == "." ? utf8_path(fs::current_path(ec)) : folder.path;
        data_lookup.tried += (data_lookup.tried.empty() ? "" : ", ") + folder.what + " (" + shown + ")";
    }
    data_lookup.found = false;
    // The folder is still ".", so other data files can be opened from there. The text reads like
    // "no A.DAT in the current folder (/games), the installed data folder (/opt/data)".
    data_lookup.tried = "no " + first_file + " in " + data_lookup.tried;
}

std::string data_file_path(const std::string& name)
{
    const std::string entry = find_ignoring_case(data_lookup.folder, name);
    return entry.empty() ? std::string() : (fs::path(data_lookup.folder) / entry).string();
}

const std::vector<std::string>& data_files_opened() { return opened; }

int open_existing_file(const char* path, FileAccess access)
{
    const std::string name = path;
    // A name with a folder part goes to the host as it stands, and is neither listed in opened nor
    // reported on failure.
    if (name.empty() || has_folder_part(name)) return open_host(path, access);

    const std::string entry = find_ignoring_case(data_lookup.folder, name);
    const std::string file = utf8_path(host_path(data_lookup.folder) / host_path(entry));
    const int fd = entry.empty() ? -1 : open_host(file.c_str(), access);
    // Names are compared exactly here, so "a.dat" and "A.DAT" are listed separately even when both
    // open the same file.
    if (fd >= 0 && std::find(opened.begin(), opened.end(), name) == opened.end()) opened.push_back(name);
    // Kept now because the messages below may change errno, which the caller gets back at the end.
    const int why = errno;
    if (fd < 0 && !entry.empty())  // there, yet it cannot be opened: the program's own message says not why
        tell_user("cannot open " + shown_text(file) + ": " + std::strerror(why));
    if (fd < 0 && !data_lookup.found && !data_lookup.reported) {
        data_lookup.reported = true;
        tell_user(data_lookup.tried + ": " + missing_data_advice());
    }
    errno = why;
    return fd;
}

}  // namespace pc
