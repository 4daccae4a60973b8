/*
 * Writes palette, RGB and RGBA pictures as PNG files and reads PNG files back, through libpng. The
 * writers check the picture, fill a WriteState with pixels and row pointers and meet in
 * write_png_file, which opens the file and has write_png_rows run libpng. read_png checks the
 * signature, lets read_png_rows decode into a ReadState and then moves or splits the bytes into
 * the caller's PngImage. libpng's errors come back as a jump, so the buffers belong to the callers
 * of the two functions that call setjmp, and the message travels in a PngErrors.
 */
#include "pc/formats/png/indexed_png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "pc/formats/png/png_checks.h"
#include "util/output_file.h"
#include "util/shown_text.h"

namespace pc {

namespace {

// libpng reports errors through a callback that must not return; it records the message
// here and jumps back to the setjmp of the call in progress.
struct PngErrors {
    char message[256] = "";
};

void on_png_error(png_structp png, png_const_charp message)
{
    auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
    // Copied because libpng may have built the text in a local buffer of a function that the jump
    // leaves. A message longer than 255 characters is cut and still ends in a zero.
    std::snprintf(errors->message, sizeof errors->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped; with no handler given, libpng would print them to stderr. A picture that
// only earns warnings still counts as read or written.
void on_png_warning(png_structp, png_const_charp) {}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The parts of a write that outlive a libpng error jump; kept out of the function that
// calls setjmp so that none of its locals change between the setjmp and the jump.
struct WriteState {
    std::vector<png_color> palette;
    // These point into pixels, which must not be resized or replaced once they are filled in.
    std::vector<png_bytep> rows;
    std::vector<uint8_t> pixels;
};

// The picture's form in the file: 4-bit palette indices (one byte each in the rows), or
// 8-bit RGB or RGBA.
enum class PixelForm { palette, rgb, rgba };

struct Layout {
    int width, height;
    PixelForm form;
};

// Runs libpng from the header to the end chunk on a file that the caller opened and still owns.
// Each way out after the structs are made destroys them; on false the reason is in errors.
bool write_png_rows(std::FILE* file, const Layout& layout, WriteState& state, PngErrors& errors)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, on_png_error, on_png_warning);
    if (png == nullptr) {
        std::snprintf(errors.message, sizeof errors.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(errors.message, sizeof errors.message, "out of memory");
        return false;
    }
    // setjmp gives 0 at first; an error in a libpng call below comes back here with 1. png and
    // info are set before this point and do not change before such a jump, so they are still good
    // for the clean-up.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    const bool indexed = layout.form == PixelForm::palette;
    // Indexed pictures take 4 bits a pixel, enough for colour numbers 0-15; the other forms take 8
    // bits a channel.
    png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width), static_cast<png_uint_32>(layout.height),
                 indexed ? 4 : 8,
                 indexed                         ? PNG_COLOR_TYPE_PALETTE
                 : layout.form == PixelForm::rgb ? PNG_COLOR_TYPE_RGB
                                                 : PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (indexed) png_set_PLTE(png, info, state.palette.data(), static_cast<int>(state.palette.size()));
    png_write_info(png, info);
    if (indexed) png_set_packing(png);  // one byte per pixel in, four bits per pixel in the file
    png_write_image(png, state.rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Opens path, writes the rows that state points at, and closes it, saying why on failure.
bool write_png_file(const std::string& path, const Layout& layout, WriteState& state, std::string& error)
{
    File file(open_output_stream(path, error));
    if (!file) {
        // error already holds the reason from open_output_stream; the right side reads it before
        // the new text replaces it.
        error = "cannot write " + shown_text(path) + ": " + error;
        return false;
    }
    PngErrors errors;
    if (!write_png_rows(file.get(), layout, state, errors)) {
        error = "cannot write " + shown_text(path) + ": " + errors.message;
        return false;
    }
    // Closed by hand because buffered bytes may be written only now, so a full disk can first show
    // here. release gives up ownership, which keeps File from closing the file a second time.
    if (std::fclose(file.release()) != 0) {
        error = "cannot write " + shown_text(path) + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// More than any ancillary chunk of a picture for 16 colours holds.
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;

// Owned by read_png, outside the function that calls setjmp, so its vectors are freed in the
// normal way after an error jump.
struct ReadState {
    std::vector<uint8_t> bytes;  // the decoded rows, back to back
    std::vector<png_bytep> rows;
};

// Decodes a file whose first 8 bytes have already been read. The size, the kind and an indexed
// file's palette and opacities go into image; the pixels stay in state.bytes, one byte each when
// indexed, otherwise four (red, green, blue, opacity).
bool read_png_rows(std::FILE* file, PngImage& image, ReadState& state, PngErrors& errors)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, on_png_error, on_png_warning);
    if (png == nullptr) {
        std::snprintf(errors.message, sizeof errors.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(errors.message, sizeof errors.message, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    // read_png has taken the signature from the file to check it; without being told, libpng would
    // look for it in the bytes that follow.
    png_set_sig_bytes(png, 8);
    // A chunk's length is what its file says: without a bound, a few bytes that claim a
    // gigabyte of text get a gigabyte allocated before the read finds them missing.
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // A fuzzer's changed bytes would almost never pass the checksums: take them as they are.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colour_type = png_get_color_type(png, info);
    const int bit_depth = png_get_bit_depth(png, info);
    // Tested before memory for the rows is set aside. The product is taken as long long: 65536 x
    // 65536 would be 0 in 32 bits and pass. libpng accepts no side of 0, so the limit also makes
    // both sides fit the int casts below.
    if (static_cast<long long>(width) * height > max_png_pixels) {
        std::snprintf(errors.message, sizeof errors.message, "picture of %lu x %lu pixels is too large",
                      static_cast<unsigned long>(width), static_cast<unsigned long>(height));
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.indexed = colour_type == PNG_COLOR_TYPE_PALETTE;

    std::size_t channels = 1;
    if (image.indexed) {
        // Spreads 1-, 2- and 4-bit indices to a byte each without scaling them: index 3 stays 3.
        if (bit_depth < 8) png_set_packing(png);
        png_colorp palette = nullptr;
        int entries = 0;
        // The palette still belongs to libpng, so its entries are copied before the structs are
        // destroyed.
        if (png_get_PLTE(png, info, &palette, &entries) != 0) {
            image.palette.resize(static_cast<std::size_t>(entries));
            for (int i = 0; i < entries; ++i) image.palette[i] = Rgb{palette[i].red, palette[i].green, palette[i].blue};
        }
        image.palette_alpha.assign(image.palette.size(), 255);
        png_bytep trans = nullptr;
        int trans_count = 0;
        // tRNS may cover fewer entries than the palette; the rest keep the 255 assigned above.
        // With 16 colours and one tRNS value, only entry 0 changes. The test against entries keeps
        // a longer list inside the vector.
        if (png_get_tRNS(png, info, &trans, &trans_count, nullptr) != 0 && trans != nullptr)
            for (int i = 0; i < trans_count && i < entries; ++i) image.palette_alpha[i] = trans[i];
    } else {
        // This branch brings every form without a palette to four 8-bit channels. 16-bit channels
        // keep their high byte: 0x12F0 becomes 0x12.
        if (bit_depth == 16) png_set_strip_16(png);
        // Grey, with or without opacity: small depths are scaled to the full range, so 1-bit white
        // becomes 255, and the grey is then repeated as red, green and blue.
        if ((colour_type & PNG_COLOR_MASK_COLOR) == 0) {
            if (bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
            png_set_gray_to_rgb(png);
        }
        // The fourth byte is the opacity: made from tRNS if the file has it, or a constant 255 if
        // it has no alpha channel either. A file with its own alpha channel and no tRNS needs
        // neither call.
        if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) png_set_tRNS_to_alpha(png);
        else if ((colour_type & PNG_COLOR_MASK_ALPHA) == 0) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        channels = 4;
    }
    // Has to be asked for before png_read_update_info; png_read_image then runs all passes of an
    // interlaced file into the same rows.
    png_set_interlace_handling(png);
    // Applies the conversions chosen above to info, so that png_get_rowbytes tells the size of a
    // row as decoded, not as stored.
    png_read_update_info(png, info);

    const std::size_t stride = static_cast<std::size_t>(width) * channels;
    // The row pointers are set stride bytes apart, so libpng has to agree on that size: a longer
    // row would run into the next one and, at the last, past the buffer.
    if (png_get_rowbytes(png, info) != stride) {
        std::snprintf(errors.message, sizeof errors.message, "unexpected row layout");
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    state.bytes.assign(stride * height, 0);
    state.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) state.rows[y] = state.bytes.data() + y * stride;
    png_read_image(png, state.rows.data());
    // Reads on to the end chunk, so a file cut off after its pixel data fails too.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

bool write_indexed_png(const std::string& path, const IndexedImage& image, std::string& error)
{
    // Has to come before the row pointers are made: they are worked out from width and height and
    // would leave pixels if its size did not match.
    if (const std::string fault = indexed_png_fault(image); !fault.empty()) {
        error = "cannot write " + shown_text(path) + ": " + fault;
        return false;
    }

    WriteState state;
    for (const Rgb& c : image.palette) state.palette.push_back(png_color{c.r, c.g, c.b});
    // A copy, because image is const and libpng takes rows through non-const pointers.
    state.pixels = image.pixels;
    for (int y = 0; y < image.height; ++y)
        state.rows.push_back(state.pixels.data() + static_cast<std::size_t>(y) * image.width);

    return write_png_file(path, Layout{image.width, image.height, PixelForm::palette}, state, error);
}

namespace {

// Writes width x height pixels of 8-bit channels, channels bytes each, in the given form.
bool write_direct_png(const std::string& path, int width, int height, const std::vector<uint8_t>& bytes, PixelForm form,
                      std::size_t channels, std::string& error)
{
    // The sides are tested first so that no negative number reaches the unsigned product. A 2 x 3
    // RGB picture needs 2 * 3 * 3 = 18 bytes.
    if (width <= 0 || height <= 0 || bytes.size() != static_cast<std::size_t>(width) * height * channels) {
        error = "cannot write " + shown_text(path) + ": the picture's bytes do not match its size";
        return false;
    }
    WriteState state;
    state.pixels = bytes;
    // Row y starts y * width * channels bytes in: row 2 of an RGBA picture 5 pixels wide starts at
    // byte 40.
    for (int y = 0; y < height; ++y)
        state.rows.push_back(state.pixels.data() + static_cast<std::size_t>(y) * width * channels);
    return write_png_file(path, Layout{width, height, form}, state, error);
}

}  // namespace

bool write_rgb_png(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, std::string& error)
{
    return write_direct_png(path, width, height, rgb, PixelForm::rgb, 3, error);
}

bool write_rgba_png(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                    std::string& error)
{
    return write_direct_png(path, width, height, rgba, PixelForm::rgba, 4, error);
}

// The work goes into result, which is moved to image at the very end, so a failed read leaves the
// caller's picture as it was.
bool read_png(const std::string& path, PngImage& image, std::string& error)
{
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = "cannot open " + shown_text(path) + ": " + std::strerror(errno);
        return false;
    }
    png_byte signature[8] = {};
    const std::size_t got = std::fread(signature, 1, sizeof signature, file.get());
    // A file of fewer than 8 bytes, even an empty one, ends here with the same message as a file
    // of another kind.
    if (got != sizeof signature || png_sig_cmp(signature, 0, sizeof signature) != 0) {
        error = shown_text(path) + " is not a PNG file";
        return false;
    }

    PngImage result;
    ReadState state;
    PngErrors errors;
    if (!read_png_rows(file.get(), result, state, errors)) {
        error = shown_text(path) + " is not a usable PNG file: " + errors.message;
        return false;
    }

    const std::size_t count = static_cast<std::size_t>(result.width) * static_cast<std::size_t>(result.height);
    if (result.indexed) {
        // The rows already hold one index per byte in row order, so the buffer is handed over
        // without a copy.
        result.indices = std::move(state.bytes);
    } else {
        result.colours.resize(count);
        result.alpha.resize(count);
        // Pixel i starts at byte 4 * i: pixel 2 has its colour in bytes 8-10 and its opacity in
        // byte 11.
        for (std::size_t i = 0; i < count; ++i) {
            const uint8_t* p = state.bytes.data() + 4 * i;
            result.colours[i] = Rgb{p[0], p[1], p[2]};
            result.alpha[i] = p[3];
        }
    }
    image = std::move(result);
    return true;
}

}  // namespace pc
