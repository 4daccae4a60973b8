// look_shot: a snapshot of the machine's screen (the indexed PNG that ZAPNIK_SNAPSHOT
// writes) as a window of the given size shows it in a look, through the window's own
// presenter: how the README's pictures of the looks are made. Prints the picture's mean
// brightness (Rec. 601 luma, 0-255), for comparing looks. With --part only that rectangle of
// the window is written, bars included where it reaches them (a link preview's picture,
// cut from a window of a whole-number scale); else the screen's 4:3 area in the window.
//   look_shot SNAPSHOT.png LOOK WIDTH HEIGHT OUT.png [--part=X,Y,W,H]

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/formats/png/indexed_png.h"
#include "pc/render/look.h"
#include "pc/render/presenter.h"

int main(int argc, char** argv)
{
    if (argc != 6 && argc != 7) {
        std::fprintf(
            stderr,
            "usage: look_shot SNAPSHOT.png sharp|crt|crt-green|crt-amber WIDTH HEIGHT OUT.png [--part=X,Y,W,H]\n");
        return 2;
    }
    const auto look = pc::look_from_name(argv[2]);
    const int w = std::atoi(argv[3]), h = std::atoi(argv[4]);
    pc::Rect part;
    char end = 0;
    const bool part_given = argc == 7;
    const bool part_ok =
        !part_given ||
        (std::sscanf(argv[6], "--part=%d,%d,%d,%d%c", &part.x, &part.y, &part.w, &part.h, &end) == 4 && part.x >= 0 &&
         part.y >= 0 && part.w > 0 && part.h > 0 && part.x + part.w <= w && part.y + part.h <= h);
    if (!look || w <= 0 || h <= 0 || w > 8192 || h > 8192 || !part_ok) {
        std::fprintf(stderr, "look_shot: bad look, size or part\n");
        return 2;
    }
    pc::PngImage snapshot;
    std::string error;
    if (!pc::read_png(argv[1], snapshot, error) || !snapshot.indexed || snapshot.palette.size() < 16) {
        std::fprintf(stderr, "look_shot: %s: %s\n", argv[1],
                     error.empty() ? "not a 16-colour snapshot" : error.c_str());
        return 1;
    }
    pc::Frame frame{snapshot.indices.data(), snapshot.width, snapshot.height, {}};
    for (int i = 0; i < 16; ++i) frame.colours[i] = snapshot.palette[i];

    const pc::Rect shown = part_given ? part : pc::fit_frame(w, h, frame.width, frame.height).area;
    std::vector<uint32_t> pixels(static_cast<std::size_t>(shown.w) * shown.h);
    pc::Presenter presenter;
    presenter.set_look(*look);
    const pc::PixelFormat format{16, 8, 0, 0};
    presenter.prepare(frame, w, h, format, true);
    presenter.draw_rect(frame, pc::Target{pixels.data(), shown.w, shown.w, shown.h, format, shown.x, shown.y}, shown);
    std::vector<uint8_t> rgb;
    rgb.reserve(pixels.size() * 3);
    double luma = 0;
    for (const uint32_t p : pixels) {
        for (const int shift : {16, 8, 0}) rgb.push_back(static_cast<uint8_t>(p >> shift));
        luma += 0.299 * ((p >> 16) & 255) + 0.587 * ((p >> 8) & 255) + 0.114 * (p & 255);
    }
    if (!pc::write_rgb_png(argv[5], shown.w, shown.h, rgb, error)) {
        std::fprintf(stderr, "look_shot: %s\n", error.c_str());
        return 1;
    }
    std::printf("mean luma %.2f\n", luma / static_cast<double>(pixels.size()));
    return 0;
}
