// The kinds of video file the machine writes, told by the file's name: H.264 pictures with
// AAC sound in MP4, or VP9 with Opus in WebM.
#pragma once

#include <optional>
#include <string_view>

namespace pc {

enum class VideoKind { mp4, webm };

// The kind that a file name's extension (.mp4, .webm, in any case) asks for; none for
// another extension or none at all.
std::optional<VideoKind> video_kind_of(std::string_view path);

}  // namespace pc
