/*
 * Turns pixels into the bytes of a PNG file and back, with zlib doing the compression. On the way
 * out, zlib_png packs the rows, deflates them in memory and cuts the finished stream into IDAT
 * chunks. On the way in, read_chunks walks the chunks and gathers a Chunks, inflate_rows expands
 * its joined data to the size the header implies, and read_zlib_png unfilters the rows in place
 * and spreads their samples over the picture. No state outlives a call. A reading step that
 * refuses puts its reason in the caller's error and returns false, which ends the read.
 */
#include "pc/formats/png/zlib_png.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "pc/formats/png/png_chunks.h"
#include "util/crc32.h"

namespace pc {
namespace {

// libpng's compression buffer: the stream goes out in IDAT chunks of this size.
constexpr std::size_t kIdatBytes = 8192;

// The rows as the file holds them: a filter byte (none) before each; palette indices packed
// to bit_depth, the leftmost pixel in the high bits.
std::string packed_rows(int width, int height, int channels, int bit_depth, const std::vector<uint8_t>& pixels)
{
    const std::size_t samples = static_cast<std::size_t>(width) * channels;
    // Rounds up to whole bytes, as a row has to start on a byte: 5 indices at 4 bits are 20 bits,
    // so (20 + 7) / 8 = 3 bytes.
    const std::size_t row_bytes = (samples * bit_depth + 7) / 8;
    std::string rows;
    rows.reserve((row_bytes + 1) * height);
    for (int y = 0; y < height; ++y) {
        rows += '\0';
        const uint8_t* in = pixels.data() + y * samples;
        if (bit_depth == 8) {
            rows.append(reinterpret_cast<const char*>(in), samples);
            continue;
        }
        // Depths below 8 share a byte between samples. At depth 4 two go in each: indices 10 and 3
        // are shifted by 4 and 0 and give 0xA3.
        const std::size_t per_byte = 8 / bit_depth;
        const unsigned mask = (1u << bit_depth) - 1;
        for (std::size_t x = 0; x < samples; x += per_byte) {
            unsigned byte = 0;
            for (std::size_t k = 0; k < per_byte; ++k) {
                // The mask keeps an index too big for the depth from spilling into its neighbour's
                // bits, and places past the row's end are filled with zero bits.
                const unsigned v = x + k < samples ? in[x + k] & mask : 0;
                byte |= v << (8 - bit_depth * static_cast<int>(k + 1));
            }
            rows += static_cast<char>(byte);
        }
    }
    return rows;
}

// libpng's window for the rows: the smallest power of two that holds a small picture's
// data with deflate's look-ahead, 512 bytes at least (zlib takes 8 bits as 9).
int window_bits_for(std::size_t data_bytes)
{
    // For 1000 bytes the half window falls from 16384 to 1024, where 1000 + 262 no longer fits,
    // and bits stops at 11: a window of 2048. Above 16384 bytes the full 15 bits stay.
    int bits = 15;
    if (data_bytes <= 16384) {
        unsigned half_window = 1u << (bits - 1);
        while (data_bytes + 262 <= half_window) {
            half_window >>= 1;
            --bits;
        }
    }
    return std::max(bits, 9);
}

// libpng then writes in the stream's header the least window that holds a small picture's
// data itself (256 bytes at least), and makes the header's check bits fit again.
void narrow_window_field(std::string& z, std::size_t data_bytes)
{
    if (data_bytes > 16384 || z.size() < 2) return;
    unsigned cmf = static_cast<uint8_t>(z[0]);
    // The low four bits must name deflate (8) and the high four a window of 32 KiB at most (7); a
    // header of another kind is left as it is.
    if ((cmf & 0x0f) != 8 || (cmf & 0xf0) > 0x70) return;
    unsigned info = cmf >> 4;
    // The field holds the window's bits less 8, so this is half the window it names. For 1000
    // bytes deflated with 11 bits, info is 3 and the half is 1024; one step down leaves info 2, a
    // window of 1024. That is enough for a decoder, as no match can reach back further than the
    // data is long.
    unsigned half_window = 1u << (info + 7);
    if (data_bytes > half_window) return;
    do {
        half_window >>= 1;
        --info;
    } while (info > 0 && data_bytes <= half_window);
    cmf = (cmf & 0x0f) | (info << 4);
    // Keeps the level and dictionary bits and sets the low five so that the two bytes, read as one
    // big-endian number, divide by 31. With cmf 0x28 and flags 0x80 the number is 10368, the
    // remainder 14, so 17 is added: 10385 = 31 * 335. A remainder of 0 adds 31, which still fits
    // in five bits.
    unsigned flags = static_cast<uint8_t>(z[1]) & 0xe0;
    flags += 0x1f - ((cmf << 8) + flags) % 0x1f;
    z[0] = static_cast<char>(cmf);
    z[1] = static_cast<char>(flags);
}

// Compresses the whole input into one zlib stream. The window is chosen from the input's size
// before the start, and the header is narrowed after the end, when its two bytes exist.
std::string deflated(const std::string& data)
{
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, window_bits_for(data.size()), 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the most the stream can need with these settings, so a single call with
    // Z_FINISH can complete it without a loop for more output. The surplus is cut off again by
    // total_out.
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    // The check value at the stream's end covers the uncompressed data, not these header bytes, so
    // it still holds after the change.
    narrow_window_field(out, data.size());
    return out;
}

// ---- reading ----

// More than any ancillary chunk of a picture for 16 colours holds (as the libpng build).
constexpr uint32_t kMaxChunkBytes = 8u << 20;

// The picture's IHDR values. read_header checks them before other code computes with them, so the
// methods below can count on a valid pair of colour type and depth.
struct Header {
    uint32_t width = 0, height = 0;
    int bit_depth = 0, colour_type = 0;
    bool interlaced = false;
    int channels() const
    {
        // Grey and palette pictures have one sample a pixel, RGB three, grey with alpha two; the
        // last case is RGBA, since read_header lets no type but 0, 2, 3, 4 and 6 through.
        return colour_type == 0 ? 1 : colour_type == 2 ? 3 : colour_type == 3 ? 1 : colour_type == 4 ? 2 : 4;
    }
    int bits_per_pixel() const { return channels() * bit_depth; }
    std::size_t row_bytes(uint32_t pixels) const
    {
        // Widened before the product, so a wide row cannot overflow 32 bits. Three grey pixels at
        // depth 2 are 6 bits and take one byte.
        return (static_cast<std::size_t>(pixels) * bits_per_pixel() + 7) / 8;
    }
};

// The pairs of colour type and depth that PNG allows. Later code leans on them: depths below 8
// divide a byte evenly, and they come with one-channel pictures alone.
bool valid_depth(int colour_type, int depth)
{
    switch (colour_type) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
    }
}

// One pass of the picture: the pixels at (x0 + i dx, y0 + j dy). A plain picture is one
// pass over every pixel; an interlaced one is Adam7's seven.
struct Pass {
    uint32_t x0, y0, dx, dy;
};
constexpr Pass kWhole{0, 0, 1, 1};
// Listed in the order the stream holds them, which the readers of rows must follow. Of an 8 x 8
// block the passes take 1, 1, 2, 4, 8, 16 and 32 pixels, 64 together, so no pixel is met twice.
constexpr std::array<Pass, 7> kAdam7{
    {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};

uint32_t pass_count(uint32_t size, uint32_t start, uint32_t step)
{
    // The division rounds up, since a last partial step still holds a pixel: a width of 5 with
    // start 4 and step 8 gives 1, a width of 4 gives 0. The test before it keeps the unsigned
    // subtraction from wrapping.
    return size > start ? (size - start + step - 1) / step : 0;
}

uint8_t paeth(int a, int b, int c)
{
    // Picks whichever of left (a), above (b) and above left (c) lies nearest to a + b - c; ties go
    // to a, then b, and that order is part of the format. With 10, 20 and 12 the estimate is 18,
    // the distances are 8, 2 and 6, and the result is 20.
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Undoes the row's filter in place, given the row above (unfiltered, or zeros).
bool unfilter(uint8_t type, uint8_t* row, const uint8_t* above, std::size_t size, std::size_t bpp)
{
    // The sums wrap modulo 256, as the filters require. bpp is the distance in bytes to the
    // matching byte of the pixel on the left; the loops run forwards because that byte must
    // already be restored when it is used.
    switch (type) {
    case 0: return true;
    case 1:
        // Starts at bpp because the first pixel has no left neighbour and stands as it is.
        for (std::size_t i = bpp; i < size; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - bpp]);
        return true;
    case 2:
        for (std::size_t i = 0; i < size; ++i) row[i] = static_cast<uint8_t>(row[i] + above[i]);
        return true;
    case 3:
        // The two neighbours are added as int before halving, so 200 and 100 give 150 rather than
        // half of a wrapped sum.
        for (std::size_t i = 0; i < size; ++i)
            row[i] = static_cast<uint8_t>(row[i] + ((i >= bpp ? row[i - bpp] : 0) + above[i]) / 2);
        return true;
    case 4:
        for (std::size_t i = 0; i < size; ++i)
            row[i] = static_cast<uint8_t>(row[i] +
                                          paeth(i >= bpp ? row[i - bpp] : 0, above[i], i >= bpp ? above[i - bpp] : 0));
        return true;
    default: return false;
    }
}

// Sample k of a row at the header's bit depth (16-bit samples whole).
unsigned sample(const uint8_t* row, std::size_t k, int depth)
{
    if (depth == 16) return static_cast<unsigned>(row[2 * k]) << 8 | row[2 * k + 1];
    if (depth == 8) return row[k];
    const std::size_t bit = k * depth;
    // Counts bits from the high end of the byte. At depth 2, sample 5 begins at bit 10: byte 1,
    // shifted right by 8 - 2 - 2 = 4, then masked to two bits.
    return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
}

// A sample as 8 bits: small grey depths scaled up, 16 bits cut to their high byte.
uint8_t to8(unsigned v, int depth)
{
    // The factors carry the greatest value of a small depth to 255: 1 * 255, 3 * 85 and 15 * 17.
    // Palette indices must not pass through here, as scaling would change which entry they name.
    switch (depth) {
    case 1: return static_cast<uint8_t>(v * 255);
    case 2: return static_cast<uint8_t>(v * 85);
    case 4: return static_cast<uint8_t>(v * 17);
    case 16: return static_cast<uint8_t>(v >> 8);
    default: return static_cast<uint8_t>(v);
    }
}

// What read_chunks gathers for the later steps. The data is still compressed, and the transparency
// is still as the file gave it.
struct Chunks {
    Header header;
    std::vector<Rgb> palette;
    // One alpha per palette entry from the start; its length may differ from the palette's, and
    // read_zlib_png evens that out.
    std::vector<uint8_t> palette_alpha;
    bool has_key = false;  // tRNS of a grey or RGB picture: the one colour that is clear
    // Held at the picture's own depth, so it has to be compared with samples that to8 has not yet
    // changed.
    std::array<unsigned, 3> key{};
    std::string data;  // the IDAT chunks' bytes, joined
};

// Sets the reason and returns false, so that a caller can refuse in one return statement.
bool fail(std::string& error, const char* why)
{
    error = why;
    return false;
}

bool read_header(std::string_view body, Header& h, std::string& error)
{
    // Two 4-byte sizes and five single bytes: depth, colour type, compression, filter and
    // interlace.
    if (body.size() != 13) return fail(error, "bad IHDR length");
    h.width = png_u32(body, 0);
    h.height = png_u32(body, 4);
    h.bit_depth = static_cast<uint8_t>(body[8]);
    h.colour_type = static_cast<uint8_t>(body[9]);
    // PNG allows sizes up to 2^31 - 1; the same limit lets read_zlib_png turn them into int
    // without loss.
    if (h.width == 0 || h.height == 0 || h.width > 0x7FFFFFFFu || h.height > 0x7FFFFFFFu)
        return fail(error, "invalid image size");
    if (!valid_depth(h.colour_type, h.bit_depth)) return fail(error, "invalid colour type or bit depth");
    if (body[10] != 0) return fail(error, "unknown compression method");
    if (body[11] != 0) return fail(error, "unknown filter method");
    if (static_cast<uint8_t>(body[12]) > 1) return fail(error, "unknown interlace method");
    h.interlaced = body[12] == 1;
    // Multiplied in 64 bits, where two 31-bit sizes cannot overflow, and tested here because the
    // buffers made later grow with the pixel count.
    if (static_cast<long long>(h.width) * h.height > max_png_pixels) {
        error = "picture of " + std::to_string(h.width) + " x " + std::to_string(h.height) + " pixels is too large";
        return false;
    }
    return true;
}

// Expects a signature that the caller has already checked and starts right behind it. Each turn
// takes one chunk; the one way to succeed is to reach IEND after image data, and what follows IEND
// is not looked at.
bool read_chunks(std::string_view bytes, Chunks& c, std::string& error)
{
    std::size_t at = kPngSignature.size();
    bool header_seen = false, data_seen = false, data_ended = false;
    for (;;) {
        // Twelve bytes are the least a chunk takes: length, type and checksum around an empty
        // body. As at never passes the end of bytes, the subtraction cannot wrap.
        if (bytes.size() - at < 12) return fail(error, "the file ends early");
        const uint32_t length = png_u32(bytes, at);
        const std::string_view type = bytes.substr(at + 4, 4);
        // Compares the length with what is left instead of adding it to at, so a huge length
        // cannot overflow the sum.
        if (length > 0x7FFFFFFFu || bytes.size() - at - 12 < length) return fail(error, "the file ends early");
        const std::string_view body = bytes.substr(at + 8, length);
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION  // a fuzzer's changed bytes would never pass it
        // The checksum covers the type and the body but not the length, hence 4 + length bytes
        // from the type on.
        if (crc32(bytes.substr(at + 4, 4 + length)) != png_u32(bytes, at + 8 + length))
            return fail(error, "a chunk's checksum does not match");
#endif
        at += 12 + length;
        for (const char ch : type)
            if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))) return fail(error, "bad chunk type");
        if (!header_seen && type != "IHDR") return fail(error, "missing IHDR");
        // IDAT is exempt, since its size grows with the picture.
        if (type != "IDAT" && length > kMaxChunkBytes) return fail(error, "a chunk is too large");
        // Remembers that another chunk has come after the image data, so that a later IDAT is
        // refused: the stream must lie in consecutive chunks.
        if (data_seen && type != "IDAT") data_ended = true;
        if (type == "IHDR") {
            if (header_seen) return fail(error, "a second IHDR");
            header_seen = true;
            if (!read_header(body, c.header, error)) return false;
        } else if (type == "PLTE") {
            if (length % 3 != 0 || length / 3 > 256 || length == 0) return fail(error, "invalid palette length");
            if (data_seen) return fail(error, "PLTE after IDAT");
            c.palette.clear();
            for (std::size_t i = 0; i < length; i += 3)
                c.palette.push_back(Rgb{static_cast<uint8_t>(body[i]), static_cast<uint8_t>(body[i + 1]),
                                        static_cast<uint8_t>(body[i + 2])});
        } else if (type == "tRNS") {
            const Header& h = c.header;
            // Stored without a look at the palette, which may not have been read yet.
            if (h.colour_type == 3) {
                c.palette_alpha.assign(body.begin(), body.end());
            } else if ((h.colour_type == 0 && length == 2) || (h.colour_type == 2 && length == 6)) {
                c.has_key = true;
                // The file gives two bytes a sample whatever the depth; just the low bits count.
                // At depth 4 a key of 0x00F3 becomes 3, which a sample can equal.
                const unsigned mask = h.bit_depth == 16 ? 0xFFFFu : (1u << h.bit_depth) - 1;  // as libpng compares it
                for (std::size_t i = 0; i < length / 2; ++i)
                    c.key[i] = (static_cast<unsigned>(static_cast<uint8_t>(body[2 * i])) << 8 |
                                static_cast<uint8_t>(body[2 * i + 1])) &
                               mask;
            }  // tRNS where it does not belong is left out, as libpng leaves it
        } else if (type == "IDAT") {
            if (data_ended) return fail(error, "IDAT chunks are not together");
            if (c.header.colour_type == 3 && c.palette.empty()) return fail(error, "missing PLTE");
            data_seen = true;
            c.data.append(body);
        } else if (type == "IEND") {
            if (!data_seen) return fail(error, "no image data");
            return true;
        } else if (type[0] >= 'A' && type[0] <= 'Z') {
            return fail(error, "an unknown critical chunk");
        }
    }
}

// The rows of every pass, unfiltered and back to back, as the stream holds them.
bool inflate_rows(const Chunks& c, std::string& rows, std::string& error)
{
    const Header& h = c.header;
    std::size_t expected = 0;
    const Pass* passes = h.interlaced ? kAdam7.data() : &kWhole;
    const std::size_t pass_total = h.interlaced ? kAdam7.size() : 1;
    for (std::size_t p = 0; p < pass_total; ++p) {
        const uint32_t w = pass_count(h.width, passes[p].x0, passes[p].dx);
        const uint32_t n = pass_count(h.height, passes[p].y0, passes[p].dy);
        // A pass without columns has no rows in the stream, not even filter bytes. A 1 x 1 grey
        // picture at depth 8, interlaced, expects 2 bytes, all from the first pass; counting the
        // second pass's empty row would ask for a third.
        if (w != 0) expected += static_cast<std::size_t>(n) * (h.row_bytes(w) + 1);
    }
    // The buffer has the picture's exact size, so a stream that would expand much further cannot
    // make it grow.
    rows.assign(expected, '\0');
    z_stream z{};
    std::string_view in = c.data;
    int window = MAX_WBITS;
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION  // raw deflate after the header: no Adler-32 check
    if (in.size() < 2) return fail(error, "not enough image data");
    in.remove_prefix(2);
    window = -MAX_WBITS;
#endif
    if (inflateInit2(&z, window) != Z_OK) return fail(error, "out of memory");
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(rows.data());
    z.avail_out = static_cast<uInt>(rows.size());
    // The loop ends when the buffer is full or inflate reports anything but Z_OK. Input that runs
    // out too soon gives Z_BUF_ERROR and is told below as too little data.
    int result = Z_OK;
    while (z.avail_out > 0 && result == Z_OK) result = inflate(&z, Z_NO_FLUSH);
    // Data beyond the picture's is left alone, as libpng leaves it; a check at the end of a
    // stream that was read to its end must hold.
    if (result == Z_OK && z.avail_out == 0) {
        // The buffer can fill up before inflate has read the stream's closing check, so one more
        // call gets a little room to reach it. More data or missing input then counts as the end,
        // while a Z_DATA_ERROR from a wrong check stays an error.
        char spare[64];
        z.next_out = reinterpret_cast<Bytef*>(spare);
        z.avail_out = sizeof spare;
        result = inflate(&z, Z_NO_FLUSH);
        if (result == Z_BUF_ERROR || result == Z_OK) result = Z_STREAM_END;
    }
    // At least, not exactly: total_out also counts bytes that went into spare.
    const bool full = z.total_out >= rows.size();
    inflateEnd(&z);
    if (result == Z_DATA_ERROR) return fail(error, z.msg != nullptr ? z.msg : "damaged image data");
    if (result == Z_MEM_ERROR) return fail(error, "out of memory");
    if (!full) return fail(error, "not enough image data");
    return true;
}

}  // namespace

std::string zlib_png(int width, int height, int colour_type, int bit_depth, const std::vector<uint8_t>& pixels,
                     const std::vector<Rgb>& palette)
{
    const int channels = colour_type == 6 ? 4 : colour_type == 2 ? 3 : 1;
    std::string out = png_file_start(width, height, bit_depth, colour_type, palette);
    const std::string z = deflated(packed_rows(width, height, channels, bit_depth, pixels));
    // substr shortens the last piece by itself: a stream of 20000 bytes goes out as 8192, 8192 and
    // 3616.
    for (std::size_t at = 0; at < z.size(); at += kIdatBytes)
        put_png_chunk(out, "IDAT", std::string_view(z).substr(at, kIdatBytes));
    put_png_chunk(out, "IEND", "");
    return out;
}

bool read_zlib_png(std::string_view bytes, PngImage& image, std::string& error)
{
    // read_png compares the reason with this very text to choose its message, so the two must
    // change together.
    if (bytes.size() < kPngSignature.size() || bytes.substr(0, kPngSignature.size()) != kPngSignature)
        return fail(error, "not a PNG file");
    Chunks c;
    std::string rows;
    if (!read_chunks(bytes, c, error) || !inflate_rows(c, rows, error)) return false;

    const Header& h = c.header;
    // Built apart and moved into image at the end, so a failure halfway through the rows leaves
    // the caller's image as it was.
    PngImage out;
    out.width = static_cast<int>(h.width);
    out.height = static_cast<int>(h.height);
    out.indexed = h.colour_type == 3;
    const std::size_t count = static_cast<std::size_t>(h.width) * h.height;
    if (out.indexed) {
        out.palette = c.palette;
        // Entries that tRNS does not reach are opaque, and alphas beyond the palette's end are
        // dropped: 3 alphas for 16 colours leave 13 entries at 255.
        out.palette_alpha.assign(out.palette.size(), 255);
        for (std::size_t i = 0; i < c.palette_alpha.size() && i < out.palette.size(); ++i)
            out.palette_alpha[i] = c.palette_alpha[i];
        out.indices.assign(count, 0);
    } else {
        out.colours.assign(count, Rgb{});
        out.alpha.assign(count, 255);
    }

    const int channels = h.channels();
    // The filters work on whole bytes, so for pixels smaller than a byte the left neighbour is the
    // byte before. RGBA at depth 16 gives 8.
    const std::size_t bpp = std::max(1, h.bits_per_pixel() / 8);
    // Must go through the same passes as inflate_rows, in the same order and with the same empty
    // ones left out, since at just counts on through the rows that function laid out.
    const Pass* passes = h.interlaced ? kAdam7.data() : &kWhole;
    const std::size_t pass_total = h.interlaced ? kAdam7.size() : 1;
    std::size_t at = 0;
    for (std::size_t p = 0; p < pass_total; ++p) {
        const Pass& pass = passes[p];
        const uint32_t w = pass_count(h.width, pass.x0, pass.dx), n = pass_count(h.height, pass.y0, pass.dy);
        if (w == 0) continue;
        const std::size_t size = h.row_bytes(w);
        // Made anew for each pass: the first row of a pass is filtered against zeros, not against
        // the last row of the pass before.
        std::vector<uint8_t> above(size, 0);
        for (uint32_t j = 0; j < n; ++j) {
            auto* row = reinterpret_cast<uint8_t*>(rows.data() + at + 1);
            if (!unfilter(static_cast<uint8_t>(rows[at]), row, above.data(), size, bpp))
                return fail(error, "bad adaptive filter value");
            at += size + 1;
            const std::size_t y = pass.y0 + static_cast<std::size_t>(j) * pass.dy;
            for (uint32_t i = 0; i < w; ++i) {
                // Maps pixel i of row j of the pass to its place in the picture. In the fourth
                // pass (start 2, 0, steps 4, 4), i = 1 and j = 1 mean x = 6 and y = 4, index 38 at
                // a width of 8.
                const std::size_t index = y * h.width + pass.x0 + static_cast<std::size_t>(i) * pass.dx;
                const std::size_t k = static_cast<std::size_t>(i) * channels;
                if (out.indexed) {
                    out.indices[index] = static_cast<uint8_t>(sample(row, k, h.bit_depth));
                    continue;
                }
                std::array<unsigned, 4> v{};
                for (int ch = 0; ch < channels; ++ch) v[ch] = sample(row, k + ch, h.bit_depth);
                const bool colour = (h.colour_type & 2) != 0;
                const uint8_t r = to8(v[0], h.bit_depth);
                out.colours[index] = colour ? Rgb{r, to8(v[1], h.bit_depth), to8(v[2], h.bit_depth)} : Rgb{r, r, r};
                // Bit 4 of the colour type says that alpha is the last sample: v[3] after RGB,
                // v[1] after grey. Without it the unscaled samples are compared with the key, so
                // that 0x1234 and 0x1235 stay different colours although both become 0x12.
                if (h.colour_type & 4) out.alpha[index] = to8(v[colour ? 3 : 1], h.bit_depth);
                else if (c.has_key && v[0] == c.key[0] && (!colour || (v[1] == c.key[1] && v[2] == c.key[2])))
                    out.alpha[index] = 0;
            }
            // The next row's filter needs this row unfiltered, which it now is.
            std::memcpy(above.data(), row, size);
        }
    }
    image = std::move(out);
    return true;
}

}  // namespace pc
