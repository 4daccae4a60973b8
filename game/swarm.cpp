// The bugs: a new one now and then, and every frame a pull towards the drift box, a random
// step, and an XOR erase and redraw.
#include "game/game.h"
#include "game/globals.h"
#include "pc/dos/calls.h"

namespace zapnik {
namespace {

void place_bug(int16_t k)
{
    bug_y[k] = static_cast<int16_t>(rand() % max_y);  // y before x
    bug_x[k] = static_cast<int16_t>(rand() % max_x);
    putimage(bug_x[k], bug_y[k], bug_sprite, XOR_PUT);
}

// One pixel at random, kept within 0 .. high.
void random_step(int16_t& v, int16_t high)
{
    const int r = rand() % 3;
    if (r == 0 && --v < 0) v = 0;
    if (r == 2 && ++v > high) v = high;
}

}  // namespace

void spawn_step()
{
    if (bug_count == 0) {
        place_bug(0);
        bug_count = 1;
    }
    if (bug_count < bug_limit && rand() % 128 == 63) {
        place_bug(bug_count);
        ++bug_count;
    }
}

void move_step()
{
    // bug_count is tested before every bug: a fried bug leaves the table at once.
    for (int16_t i = 0; i < bug_count; ++i) {
        old_x = bug_x[i];
        old_y = bug_y[i];

        if (bug_x[i] < max_x / 3) ++bug_x[i];
        if (bug_x[i] > max_x / 2 - 30) --bug_x[i];
        if (bug_y[i] < max_y / 4) ++bug_y[i];
        if (bug_y[i] > max_y / 2 - 40) --bug_y[i];

        random_step(bug_y[i], max_y);
        random_step(bug_x[i], max_x);

        putimage(old_x, old_y, bug_sprite, XOR_PUT);
        putimage(bug_x[i], bug_y[i], bug_sprite, XOR_PUT);

        // After a removal the bug that moved down into slot i waits for the next frame.
        if (is_fried(bug_x[i], bug_y[i])) fried_effect(i);
    }
}

}  // namespace zapnik
