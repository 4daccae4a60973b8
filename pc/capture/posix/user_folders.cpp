// The user's pictures and videos folders on POSIX, by xdg-user-dir's rules.
#include <pwd.h>
#include <unistd.h>

#include <fstream>

#include "pc/capture/screenshots.h"

namespace pc {
namespace {

std::string home_folder(const Lookup& environment)
{
    if (auto home = environment("HOME"); home && !home->empty()) return *home;
    const passwd* user = getpwuid(getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "/";
}

// The value of NAME="..." in a user-dirs.dirs file: "$HOME/rest" or an absolute path;
// empty when the file does not say.
std::string user_dirs_entry(const std::string& file, const std::string& name, const std::string& home)
{
    std::ifstream in(file);
    std::string found;
    const std::string key = name + "=\"";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) value = home + value.substr(5);
        else if (value.empty() || value[0] != '/') continue;
        found = value;  // the last entry counts, as the shell that reads the file would have it
    }
    return found;
}

// The folder that entry name of $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config) names,
// else ~/fallback.
std::string user_folder(const Lookup& environment, const std::string& name, const char* fallback)
{
    const std::string home = home_folder(environment);
    std::string config = home + "/.config";
    if (auto xdg = environment("XDG_CONFIG_HOME"); xdg && !xdg->empty() && (*xdg)[0] == '/') config = *xdg;
    const std::string entry = user_dirs_entry(config + "/user-dirs.dirs", name, home);
    return entry.empty() ? home + "/" + fallback : entry;
}

}  // namespace

std::string pictures_folder(const Lookup& environment)
{
    return user_folder(environment, "XDG_PICTURES_DIR", "Pictures");
}

std::string videos_folder(const Lookup& environment) { return user_folder(environment, "XDG_VIDEOS_DIR", "Videos"); }

}  // namespace pc
