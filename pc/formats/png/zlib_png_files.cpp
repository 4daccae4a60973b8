// The machine's PNG files for the build without libpng but with zlib (Windows): written as
// libpng writes them, read as libpng reads them, with the same checks and limits.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/formats/png/indexed_png.h"
#include "pc/formats/png/png_checks.h"
#include "pc/formats/png/png_chunks.h"
#include "pc/formats/png/zlib_png.h"
#include "util/shown_text.h"

namespace pc {

bool write_indexed_png(const std::string& path, const IndexedImage& image, std::string& error)
{
    // Checked before any encoding, so a faulty image leads to a message and no write.
    if (const std::string fault = indexed_png_fault(image); !fault.empty()) {
        error = "cannot write " + shown_text(path) + ": " + fault;
        return false;
    }
    const std::vector<Rgb> palette(image.palette.begin(), image.palette.end());
    // Colour type 3 at depth 4: pixels holds one index a byte, and zlib_png packs two into each
    // byte of the file.
    return write_png_bytes(path, zlib_png(image.width, image.height, 3, 4, image.pixels, palette), error);
}

namespace {

// The shared path of the RGB and RGBA writers; channels must fit colour_type, 3 for type 2 and 4
// for type 6.
bool write_direct(const std::string& path, int width, int height, const std::vector<uint8_t>& bytes, int colour_type,
                  std::size_t channels, std::string& error)
{
    // packed_rows reads width * height * channels bytes without a check of its own, so a vector of
    // another size has to be stopped here. A 2 x 2 RGB picture needs exactly 12.
    if (width <= 0 || height <= 0 || bytes.size() != static_cast<std::size_t>(width) * height * channels) {
        error = "cannot write " + shown_text(path) + ": the picture's bytes do not match its size";
        return false;
    }
    return write_png_bytes(path, zlib_png(width, height, colour_type, 8, bytes), error);
}

}  // namespace

bool write_rgb_png(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, std::string& error)
{
    return write_direct(path, width, height, rgb, 2, 3, error);
}

bool write_rgba_png(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                    std::string& error)
{
    return write_direct(path, width, height, rgba, 6, 4, error);
}

bool read_png(const std::string& path, PngImage& image, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot open " + shown_text(path) + ": " + std::strerror(errno);
        return false;
    }
    std::string bytes;
    char chunk[65536];
    // fread returns 0 at the end of the file or on an error; either way the bytes read so far go
    // to the decoder, which judges whether they are complete.
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, n);
    std::fclose(file);
    std::string why;
    if (read_zlib_png(bytes, image, why)) return true;
    // The reader's fixed text for a wrong signature gets a sentence of its own; other reasons are
    // added after the path.
    error = why == "not a PNG file" ? shown_text(path) + " is not a PNG file"
                                    : shown_text(path) + " is not a usable PNG file: " + why;
    return false;
}

}  // namespace pc
