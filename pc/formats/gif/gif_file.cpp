#include "pc/formats/gif/gif_file.h"

#include <gif_lib.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include "util/build_info.h"

namespace pc {
namespace {

// The help and the keys offer GIFs by this fact of the build.
static_assert(kThisBuild.makes_gifs, "a build with giflib makes GIF files: see util/build_facts.h");

// 16 screen colours and the see-through value after them: a 32-entry table (5 bits).
constexpr int kTableSize = 32;
static_assert(AnimationFrames::kSeeThrough < kTableSize);

struct ColourMap {
    explicit ColourMap(const std::array<Rgb, 16>& colours)
    {
        GifColorType table[kTableSize]{};
        for (int i = 0; i < 16; ++i) table[i] = GifColorType{colours[i].r, colours[i].g, colours[i].b};
        map = GifMakeMapObject(kTableSize, table);
    }
    ~ColourMap() { GifFreeMapObject(map); }
    ColourMap(const ColourMap&) = delete;
    ColourMap& operator=(const ColourMap&) = delete;
    ColorMapObject* map;
};

}  // namespace

GifFile::~GifFile()
{
    std::string ignored;
    finish(ignored);
}

int GifFile::write_bytes(GifFileType* gif, const unsigned char* bytes, int n)
{
    // Held until the file can end whole after them (end_for_now). No exception may leave
    // through giflib's C code: memory running out is an error of the write.
    auto* self = static_cast<GifFile*>(gif->UserData);
    try {
        self->unwritten_.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        if (self->write_errno_ == 0) self->write_errno_ = ENOMEM;
        return 0;
    }
    return n;
}

bool GifFile::open(const std::string& path, std::string& error) { return file_.open(path, error); }

// Puts bytes, which end in a trailer, on the file whole, over the trailer it ended in.
bool GifFile::write_whole(std::string_view bytes)
{
    if (!file_.append_over(bytes, trailer_written_ ? 1 : 0)) return false;
    trailer_written_ = true;
    return true;
}

// The file ends here for now: the frames so far go out with the GIF trailer after them,
// and the next frames are written over the trailer (a FIFO is written straight on, and gets
// its trailer at the end). A run that dies leaves a whole GIF of all but its last second or
// so. When the disk has no room for them all, as many frames as it takes are kept, whole.
void GifFile::end_for_now(bool last)
{
    since_whole_cs_ = 0;
    if (write_errno_ == 0 && !file_.regular()) {
        if (!file_.append(unwritten_)) write_errno_ = errno != 0 ? errno : EIO;
    } else if (write_errno_ == 0) {
        if (!last) unwritten_ += ';';
        if (!write_whole(unwritten_)) {
            write_errno_ = errno != 0 ? errno : EIO;
            // Frame by frame, each with a trailer, until the disk takes no more.
            const std::string_view all(unwritten_);
            for (std::size_t i = 0; i < frame_starts_.size(); ++i) {
                const std::size_t start = i == 0 ? 0 : frame_starts_[i];
                const std::size_t end = i + 1 < frame_starts_.size() ? frame_starts_[i + 1] : all.size() - 1;
                if (!write_whole(std::string(all.substr(start, end - start)) + ';')) break;
            }
        }
    }
    unwritten_.clear();
    frame_starts_.clear();
}

bool GifFile::fail(int gif_error, std::string& error)
{
    failed_ = true;
    error = write_errno_ != 0 ? std::strerror(write_errno_) : GifErrorString(gif_error);
    return false;
}

bool GifFile::start(int width, int height, const std::array<Rgb, 16>& colours, std::string& error)
{
    int gif_error = 0;
    gif_ = EGifOpen(this, &GifFile::write_bytes, &gif_error);
    if (gif_ == nullptr) return fail(gif_error, error);
    EGifSetGifVersion(gif_, true);
    global_colours_ = colours;
    const ColourMap global(colours);
    if (EGifPutScreenDesc(gif_, width, height, 8, 0, global.map) == GIF_ERROR) return fail(gif_->Error, error);
    // Loop for ever: the application extension that browsers read for it.
    static const unsigned char kLoop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, sizeof kLoop, kLoop) == GIF_ERROR || EGifPutExtensionTrailer(gif_) == GIF_ERROR)
        return fail(gif_->Error, error);
    return true;
}

bool GifFile::add(const AnimationFrame& frame, int width, int height, std::string& error)
{
    if (failed_ || !file_.is_open()) return false;
    if (gif_ == nullptr && !start(width, height, frame.colours, error)) return false;
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = static_cast<int>(frame.delay_cs);
    control.TransparentColor = AnimationFrames::kSeeThrough;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    frame_starts_.push_back(unwritten_.size());
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_ERROR)
        return fail(gif_->Error, error);
    // A frame whose colours are those of the first needs no table of its own.
    std::optional<ColourMap> local;
    if (frame.colours != global_colours_) local.emplace(frame.colours);
    const Rect& r = frame.rect;
    if (EGifPutImageDesc(gif_, r.x, r.y, r.w, r.h, false, local ? local->map : nullptr) == GIF_ERROR)
        return fail(gif_->Error, error);
    auto* pixels = const_cast<GifPixelType*>(frame.pixels.data());  // giflib only reads them
    if (EGifPutLine(gif_, pixels, r.w * r.h) == GIF_ERROR) return fail(gif_->Error, error);
    since_whole_cs_ += frame.delay_cs;
    if (since_whole_cs_ >= kWholeEveryCs) end_for_now();
    if (write_errno_ != 0) return fail(0, error);
    return true;
}

bool GifFile::finish(std::string& error)
{
    if (!file_.is_open()) return !failed_;
    bool ok = !failed_;
    if (gif_ == nullptr && ok) {  // no frame came: a one-pixel picture, so the file is a GIF
        AnimationFrame empty;
        empty.rect = Rect{0, 0, 1, 1};
        empty.pixels.assign(1, 0);
        ok = add(empty, 1, 1, error);
    }
    if (gif_ != nullptr) {
        int gif_error = 0;
        if (EGifCloseFile(gif_, &gif_error) == GIF_ERROR && ok) ok = fail(gif_error, error);
        gif_ = nullptr;
        end_for_now(true);
    }
    if (!file_.close() && write_errno_ == 0) write_errno_ = errno;
    if (ok && write_errno_ != 0) ok = fail(0, error);
    return ok;
}

}  // namespace pc
