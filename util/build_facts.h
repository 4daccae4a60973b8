// What a build of the program is, as far as what it tells its user goes: the host it runs on,
// in whose words the help and the keys speak, whether it makes GIF files (giflib, which the
// page's and the Windows build have not) and videos (FFmpeg's libraries and libvpx, which
// only a desktop build has, where they were found: the page makes its videos itself), and
// whether it reads game controllers (SDL's, and the browser's; the Windows window reads none). util/build_info.h says which of these this
// build is; the others are here so that every host can check what each build shows.
#pragma once

namespace pc {

enum class Platform {
    posix,    // a desktop of X11 or Wayland, with a screensaver manager's words
    windows,  // Win32, with Windows' screensaver words
    web,      // the web page
};

struct BuildFacts {
    Platform platform = Platform::posix;
    bool makes_gifs = true;
    bool makes_videos = true;
    bool reads_gamepads = true;
};

inline constexpr BuildFacts kPosixBuild{.platform = Platform::posix, .makes_gifs = true, .makes_videos = true};
inline constexpr BuildFacts kPosixBuildWithoutVideos{.platform = Platform::posix, .makes_videos = false};
inline constexpr BuildFacts kWindowsBuild{.platform = Platform::windows,
                                          .makes_gifs = false,
                                          .makes_videos = false,
                                          .reads_gamepads = false};
inline constexpr BuildFacts kPageBuild{.platform = Platform::web, .makes_gifs = false, .makes_videos = false};

}  // namespace pc
