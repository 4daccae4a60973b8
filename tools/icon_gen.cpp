// icon_gen: the program's icons, made at build time from the bug sprite's picture. Each is
// the sprite scaled up by the largest whole number that fits the square, centred, with the
// background colour (0) clear, so the pixels stay sharp.
//   icon_gen png PICTURE.png SIZE OUT.png    a square icon of SIZE pixels
//   icon_gen cpp PICTURE.png SIZE OUT.cpp    the same pixels as a table for the window

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fputs("usage: icon_gen png|cpp PICTURE.png SIZE OUT\n", stderr);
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
    std::fprintf(stderr, "icon_gen: cannot write %s\n", argv[4]);
    return 1;
}
