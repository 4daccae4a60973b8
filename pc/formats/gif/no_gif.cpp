// The machine's GIF file for a build without giflib (the web page's, the Windows build's): no
// animated GIFs, so a GIF asked for is refused when its file would be opened, like a file
// that cannot be made.
#include "pc/formats/gif/gif_file.h"

#include "util/build_info.h"

namespace pc {

// The help and the keys offer no GIFs by this fact of the build.
static_assert(!kThisBuild.makes_gifs, "a build without giflib makes no GIF files: see util/build_facts.h");

GifFile::~GifFile() = default;

bool GifFile::open(const std::string& /*path*/, std::string& error)
{
    error = "this build makes no GIF files";
    return false;
}

bool GifFile::add(const AnimationFrame& /*frame*/, int /*width*/, int /*height*/, std::string& error)
{
    error = "this build makes no GIF files";
    return false;
}

bool GifFile::finish(std::string& /*error*/) { return true; }

}  // namespace pc
