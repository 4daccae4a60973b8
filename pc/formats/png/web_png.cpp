// The PNG calls of indexed_png.h for a build without libpng (the web page's): written and
// read through stb (stb_png), with libpng's checks and messages.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "pc/formats/png/indexed_png.h"
#include "pc/formats/png/png_checks.h"
#include "pc/formats/png/png_chunks.h"
#include "pc/formats/png/stb_png.h"
#include "util/shown_text.h"

namespace pc {
namespace {

// colour_type and channels have to agree (2 with 3, 6 with 4): the size test here uses channels,
// while stb_png works out the bytes per pixel from colour_type alone.
bool write_direct(const std::string& path, int width, int height, int colour_type, std::size_t channels,
                  const std::vector<uint8_t>& bytes, std::string& error)
{
    // A zero or negative side is refused before the cast, which would turn -1 into a huge count.
    if (width <= 0 || height <= 0 || bytes.size() != static_cast<std::size_t>(width) * height * channels) {
        error = "cannot write " + shown_text(path) + ": the picture's bytes do not match its size";
        return false;
    }
    return write_png_bytes(path, stb_png(width, height, colour_type, bytes), error);
}

// Closes the file on every return from read_png; unique_ptr does not call it for a null pointer,
// so a failed open closes nothing.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool write_indexed_png(const std::string& path, const IndexedImage& image, std::string& error)
{
    if (const std::string fault = indexed_png_fault(image); !fault.empty()) {
        error = "cannot write " + shown_text(path) + ": " + fault;
        return false;
    }
    // All 16 entries go along, used or not. With a palette of this size and no pixel above 15,
    // stb_png writes 4 bits a pixel.
    const std::vector<Rgb> palette(image.palette.begin(), image.palette.end());
    return write_png_bytes(path, stb_png(image.width, image.height, 3, image.pixels, palette), error);
}

bool write_rgb_png(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, std::string& error)
{
    return write_direct(path, width, height, 2, 3, rgb, error);
}

bool write_rgba_png(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                    std::string& error)
{
    return write_direct(path, width, height, 6, 4, rgba, error);
}

bool read_png(const std::string& path, PngImage& image, std::string& error)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = "cannot open " + shown_text(path) + ": " + std::strerror(errno);
        return false;
    }
    // The whole file is gathered first because stb_read_png works on views into bytes in memory.
    std::string bytes;
    char chunk[1 << 16];
    // An empty file leaves bytes empty, which stb_read_png reports as not_png.
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;) bytes.append(chunk, n);
    // image changes only when the result is ok. For not_png the reason in error is replaced; for
    // unusable it becomes the end of the message.
    switch (stb_read_png(bytes, image, error)) {
    case PngRead::ok: return true;
    case PngRead::not_png: error = shown_text(path) + " is not a PNG file"; return false;
    case PngRead::unusable: error = shown_text(path) + " is not a usable PNG file: " + error; return false;
    }
    // Each PngRead value returns inside the switch; this gives the function a value on the path
    // after it.
    return false;
}

}  // namespace pc
