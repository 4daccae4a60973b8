/*
 * Passes changed screens to the frame model, whose finished frames come back through a callback
 * into the GIF file. The callback cannot return an error, so it leaves one in write_error_ for
 * watch or finish to report.
 */
#include "pc/formats/gif/screen_gif.h"

#include "pc/hardware/video/colours.h"

namespace pc {

ScreenGif::ScreenGif()
    : frames_([this](const AnimationFrame& frame) {
          std::string error;
          if (!file_.failed() && !file_.add(frame, frames_.width(), frames_.height(), error)) write_error_ = error;
      })
{
}

bool ScreenGif::open(const std::string& path, std::string& error) { return file_.open(path, error); }

bool ScreenGif::watch(const Screen& screen, uint64_t at_ns, std::string& error)
{
    if (!screen.active() || frames_.finished()) return true;
    // An unchanged version skips building the picture; the starting UINT64_MAX lets the first
    // screen through.
    if (screen.version() == watched_version_) return true;
    watched_version_ = screen.version();
    frames_.show(ShownPicture{screen.pixels(), screen.width(), screen.height(),
                              palette_rgb(screen.mode(), screen.palette())},
                 at_ns);
    if (write_error_.empty()) return true;
    error = write_error_;
    write_error_.clear();
    return false;
}

bool ScreenGif::finish(uint64_t at_ns, std::string& error)
{
    frames_.finish(at_ns);
    // Read before the file is finished, since that can fail too and would look already told.
    const bool said = file_.failed() && write_error_.empty();  // watch has told of it
    std::string why;
    const bool ok = file_.finish(why);
    if (!write_error_.empty()) why = write_error_;
    write_error_.clear();
    if (ok || said) return true;
    error = why;
    return false;
}

}  // namespace pc
