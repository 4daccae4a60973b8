// icon_gen: the program's icons, made at build time from the bug sprite's picture. Each is
// the sprite scaled up by the largest whole number that fits the square, centred, with the
// background colour (0) clear, so the pixels stay sharp.
//   icon_gen png PICTURE.png SIZE OUT.png    a square icon of SIZE pixels
//   icon_gen cpp PICTURE.png SIZE OUT.cpp    the same pixels as a table for the window
//   icon_gen ico PICTURE.png SIZE OUT.ico    a Windows icon file of the sizes 16 to SIZE: those
//                                            Windows shows at 100 % to 200 % scaling, up to
//                                            Explorer's largest view (256, kept as PNG, as
//                                            Windows reads it)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/formats/png/indexed_png.h"

namespace {

// size x size RGBA pixels.
std::vector<uint8_t> icon_pixels(const pc::PngImage& picture, int size)
{
    const int scale = std::max(1, std::min(size / picture.width, size / picture.height));
    const int left = (size - picture.width * scale) / 2, top = (size - picture.height * scale) / 2;
    std::vector<uint8_t> rgba(static_cast<std::size_t>(size) * size * 4, 0);
    for (int y = 0; y < picture.height * scale && top + y < size; ++y)
        for (int x = 0; x < picture.width * scale && left + x < size; ++x) {
            const std::size_t source = static_cast<std::size_t>(y / scale) * picture.width + x / scale;
            const uint8_t index = picture.indices[source];
            if (index == 0 || index >= picture.palette.size()) continue;  // the sprite's background
            const pc::Rgb c = picture.palette[index];
            uint8_t* p = &rgba[(static_cast<std::size_t>(top + y) * size + left + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = 255;
        }
    return rgba;
}

bool write_cpp(const std::string& path, int size, const std::vector<uint8_t>& rgba)
{
    std::ofstream out(path);
    out << "// Made by icon_gen from the bug sprite's picture.\n#include \"pc/backends/sdl/window_icon.h\"\n\n"
        << "namespace pc {\n\nconst WindowIcon kWindowIcon{" << size << ", " << size << ", {";
    for (std::size_t i = 0; i < rgba.size(); ++i) out << (i % 24 == 0 ? "\n    " : " ") << int(rgba[i]) << ",";
    out << "\n}};\n\n}  // namespace pc\n";
    return static_cast<bool>(out);
}

// The sizes a Windows icon file holds, up to the one asked for: the small icon (16) and the
// large one (32) at each of Windows' scales, Explorer's views (48, 96, 256) and 64 and 128
// between them. From 256 on, an image is kept as PNG.
constexpr int kIcoSizes[] = {16, 20, 24, 32, 40, 48, 64, 96, 128, 256};
constexpr int kPngFrom = 256;

void put16(std::string& out, unsigned v) { out += {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
void put32(std::string& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// One image of an icon file: a bitmap's header (twice the height, for the mask after the
// colours), the pixels bottom row first as blue, green, red, opacity, then the mask (all
// clear: the opacity says it).
std::string ico_image(int size, const std::vector<uint8_t>& rgba)
{
    std::string out;
    put32(out, 40);
    put32(out, static_cast<uint32_t>(size));
    put32(out, static_cast<uint32_t>(size * 2));
    put16(out, 1);
    put16(out, 32);
    for (int i = 0; i < 6; ++i) put32(out, 0);
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) {
            const uint8_t* p = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            out += {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0]), static_cast<char>(p[3])};
        }
    out.append(static_cast<std::size_t>((size + 31) / 32 * 4 * size), '\0');
    return out;
}

// The image as PNG, through a file beside the icon's.
bool png_image(const std::string& beside, int size, const std::vector<uint8_t>& rgba, std::string& out)
{
    const std::string path = beside + ".png";
    std::string error;
    if (!pc::write_rgba_png(path, size, size, rgba, error)) {
        std::fprintf(stderr, "icon_gen: %s\n", error.c_str());
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    const bool read = static_cast<bool>(file) || file.eof();
    file.close();
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return read && !out.empty();
}

bool write_ico(const std::string& path, const pc::PngImage& picture, int largest)
{
    std::vector<std::string> images;
    std::vector<int> sizes;
    for (const int size : kIcoSizes)
        if (size <= largest) {
            const auto rgba = icon_pixels(picture, size);
            std::string image;
            if (size < kPngFrom) image = ico_image(size, rgba);
            else if (!png_image(path, size, rgba, image)) return false;
            images.push_back(image);
            sizes.push_back(size);
        }
    std::string out;
    put16(out, 0);
    put16(out, 1);  // an icon
    put16(out, static_cast<unsigned>(images.size()));
    uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const char side = static_cast<char>(sizes[i] & 0xFF);  // 256 is written as 0
        out += {side, side, 0, 0};
        put16(out, 1);
        put16(out, 32);
        put32(out, static_cast<uint32_t>(images[i].size()));
        put32(out, offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const std::string& image : images) out += image;
    std::ofstream file(path, std::ios::binary);
    file << out;
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fputs("usage: icon_gen png|cpp|ico PICTURE.png SIZE OUT\n", stderr);
        return 2;
    }
    const std::string kind = argv[1];
    const int size = std::atoi(argv[3]);
    pc::PngImage picture;
    std::string error;
    if (!pc::read_png(argv[2], picture, error) || !picture.indexed || size <= 0) {
        std::fprintf(stderr, "icon_gen: %s: %s\n", argv[2], error.empty() ? "not an indexed picture" : error.c_str());
        return 1;
    }
    const auto rgba = icon_pixels(picture, size);
    if (kind == "png") {
        if (pc::write_rgba_png(argv[4], size, size, rgba, error)) return 0;
        std::fprintf(stderr, "icon_gen: %s\n", error.c_str());
        return 1;
    }
    if (kind == "cpp" && write_cpp(argv[4], size, rgba)) return 0;
    if (kind == "ico" && write_ico(argv[4], picture, size)) return 0;
    std::fprintf(stderr, "icon_gen: cannot write %s\n", argv[4]);
    return 1;
}
