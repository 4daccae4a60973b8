/*
 * Picks the kind of video from a path's extension, compared in lower case.
 */
#include "pc/formats/video/video_kind.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace pc {

std::optional<VideoKind> video_kind_of(std::string_view path)
{
    // Stopping at a separator too keeps a folder's dot from counting: "a.mp4/out" finds the slash
    // first and gives none.
    const std::size_t dot = path.find_last_of("./\\");
    if (dot == std::string_view::npos || path[dot] != '.') return std::nullopt;
    std::string extension(path.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "mp4") return VideoKind::mp4;
    if (extension == "webm") return VideoKind::webm;
    return std::nullopt;
}

}  // namespace pc
