// The scene, drawn once before play: backdrop, a wandering ground line, the ground filled.
#include "game/game.h"
#include "game/globals.h"
#include "pc/dos/calls.h"

namespace zapnik {

void build_playfield()
{
    putimage(150, 0, backdrop_image, COPY_PUT);
    free(backdrop_image);
    backdrop_image = nullptr;

    srand(static_cast<uint16_t>(time(nullptr)));

    ground_y = 300;
    for (int16_t x = 0; x < max_x; ++x) {
        const int r = rand() % 3;
        if (r == 0) --ground_y;  // the step comes before the plot
        if (r == 2) ++ground_y;
        putpixel(x, ground_y, 8);
    }
    setcolor(8);
    line(max_x, ground_y, max_x, max_y);  // right side; the screen's left edge closes the other
    line(0, max_y, max_x, max_y);

    setfillstyle(SOLID_FILL, 2);
    floodfill(125, 325, 8);
    setpalette(2, 16);  // dark green
}

}  // namespace zapnik
