// The user's pictures and videos folders on Windows: the known folders Pictures and Videos,
// wherever the user has moved them; else the usual ones in the user's profile.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include "pc/capture/screenshots.h"
#include "util/utf8.h"

namespace pc {
namespace {

std::string known_folder(const KNOWNFOLDERID& id, const char* in_profile, const Lookup& environment)
{
    PWSTR path = nullptr;
    std::string folder;
    if (SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path) == S_OK && path != nullptr)
        folder = utf16_to_utf8(reinterpret_cast<const char16_t*>(path));
    CoTaskMemFree(path);
    if (!folder.empty()) return folder;
    const auto profile = environment("USERPROFILE");
    return (profile && !profile->empty() ? *profile : std::string(".")) + "\\" + in_profile;
}

}  // namespace

std::string pictures_folder(const Lookup& environment)
{
    return known_folder(FOLDERID_Pictures, "Pictures", environment);
}

std::string videos_folder(const Lookup& environment) { return known_folder(FOLDERID_Videos, "Videos", environment); }

}  // namespace pc
