// The user's pictures folder on Windows: the known folder Pictures, wherever the user has
// moved it; else the usual one in the user's profile.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include "pc/capture/screenshots.h"
#include "util/utf8.h"

namespace pc {

std::string pictures_folder(const Lookup& environment)
{
    PWSTR path = nullptr;
    std::string folder;
    if (SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, &path) == S_OK && path != nullptr)
        folder = utf16_to_utf8(reinterpret_cast<const char16_t*>(path));
    CoTaskMemFree(path);
    if (!folder.empty()) return folder;
    const auto profile = environment("USERPROFILE");
    return (profile && !profile->empty() ? *profile : std::string(".")) + "\\Pictures";
}

}  // namespace pc
