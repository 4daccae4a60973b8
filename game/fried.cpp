// The fried check (light grey under a probe, one chance in 32) and the fried effect.
#include "game/game.h"
#include "game/globals.h"
#include "pc/dos/calls.h"

namespace zapnik {
namespace {

int16_t header_word(const void* image, int index)
{
    const auto* p = static_cast<const uint8_t*>(image) + 2 * index;
    return static_cast<int16_t>(p[0] | p[1] << 8);
}

}  // namespace

int16_t is_fried(int16_t x, int16_t y)
{
    if (rand() % 32 != 15) return 0;
    const int16_t right_offset = header_word(bug_sprite, 0);
    const int16_t bottom_offset = header_word(bug_sprite, 1);
    if (getpixel(x - 1, y) == 7) return 1;              // left of the top-left corner
    if (getpixel(x, y - 1) == 7) return 1;              // above it
    if (getpixel(x + right_offset, y) == 7) return 1;   // the sprite's own top-right pixel
    if (getpixel(x, y + bottom_offset) == 7) return 1;  // its own bottom-left pixel
    return 0;
}

void fried_effect(int16_t i)
{
    const int16_t x = bug_x[i];
    const int16_t y = bug_y[i];
    putimage(x, y, bug_sprite, XOR_PUT);
    putimage(x, y, fried_sprite, XOR_PUT);
    tone_sweep(6000, 1, 10, 12, 83);
    setpalette(14, 57);
    tone_sweep(7000, 1, 10, 6, 166);
    setpalette(14, 60);
    tone_sweep(8000, 1, 10, 6, 166);
    setpalette(14, 62);
    putimage(x, y, fried_sprite, XOR_PUT);
    ++fried_count;

    // Up to bug_limit, not bug_count: dead slots move down too; slot 9 stays (0, 0).
    for (int16_t j = i; j < bug_limit; ++j) {
        bug_x[j] = bug_x[j + 1];
        bug_y[j] = bug_y[j + 1];
    }
    --bug_count;
}

}  // namespace zapnik
