// look_shot: a snapshot of the machine's screen (the indexed PNG that ZAPNIK_SNAPSHOT
// writes) as a window of the given size shows it in a look, through the window's own
// presenter: how the README's pictures of the looks are made. Prints the picture's mean
// brightness (Rec. 601 luma, 0-255), for comparing looks.
//   look_shot SNAPSHOT.png LOOK WIDTH HEIGHT OUT.png

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/formats/png/indexed_png.h"
#include "pc/render/look.h"
#include "pc/render/presenter.h"

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: look_shot SNAPSHOT.png sharp|crt|crt-green|crt-amber WIDTH HEIGHT OUT.png\n");
        return 2;
    }
    const auto look = pc::look_from_name(argv[2]);
    const int w = std::atoi(argv[3]), h = std::atoi(argv[4]);
    if (!look || w <= 0 || h <= 0 || w > 8192 || h > 8192) {
        std::fprintf(stderr, "look_shot: bad look or size\n");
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

    const pc::FrameLayout layout = pc::fit_frame(w, h, frame.width, frame.height);
    std::vector<uint32_t> pixels(static_cast<std::size_t>(layout.area.w) * layout.area.h);
    pc::Presenter presenter;
    presenter.set_look(*look);
    presenter.present(frame, pc::Target{pixels.data(), layout.area.w, layout.area.w, layout.area.h, {16, 8, 0, 0}},
                      true);
    std::vector<uint8_t> rgb;
    rgb.reserve(pixels.size() * 3);
    double luma = 0;
    for (const uint32_t p : pixels) {
        for (const int shift : {16, 8, 0}) rgb.push_back(static_cast<uint8_t>(p >> shift));
        luma += 0.299 * ((p >> 16) & 255) + 0.587 * ((p >> 8) & 255) + 0.114 * (p & 255);
    }
    if (!pc::write_rgb_png(argv[5], layout.area.w, layout.area.h, rgb, error)) {
        std::fprintf(stderr, "look_shot: %s\n", error.c_str());
        return 1;
    }
    std::printf("mean luma %.2f\n", luma / static_cast<double>(pixels.size()));
    return 0;
}
