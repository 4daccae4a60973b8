// The program's entry: load, title, graphics, playfield, frames until a key, score.
#include "game/game.h"
#include "game/globals.h"
#include "game/load_asset.h"
#include "pc/dos/calls.h"

namespace zapnik {

// No argument gives 9, 0 or text that atol() reads as 0 gives 5, and 12 is cut to 9. 65536 also
// gives 5, its low 16 bits being 0. A negative value passes through: bug_count is never below it,
// so spawn_step() adds a bug only when the table is empty.
int16_t read_bug_limit(int argc, char** argv)
{
    int16_t limit = 9;
    if (argc >= 2) limit = static_cast<int16_t>(atol(argv[1]));  // low 16 bits, signed
    if (limit == 0) limit = 5;
    if (limit > 9) limit = 9;
    return limit;
}

}  // namespace zapnik

int dos::program_main(int argc, char** argv)
{
    using namespace zapnik;

    _fmode = O_BINARY;
    // Each message is split after \xAF, which would otherwise read on into the next letters.
    // clang-format off
    backdrop_image = load_asset("znk.001", "\a\n\n<ZAPNIK \xAF" "Cannot open ZNK.001\xAE ABORT>\n\n",
                                "\a\n\n<ZAPNIK \xAF" "ZNK.001 is damaged\xAE ABORT>\n\n");
    bug_sprite = load_asset("znk.002", "\a\n\n<ZAPNIK \xAF" "Cannot open ZNK.002\xAE ABORT>\n\n",
                            "\a\n\n<ZAPNIK \xAF" "ZNK.002 is damaged\xAE ABORT>\n\n");
    fried_sprite = load_asset("znk.003", "\a\n\n<ZAPNIK \xAF" "Cannot open ZNK.003\xAE ABORT>\n\n",
                              "\a\n\n<ZAPNIK \xAF" "ZNK.003 is damaged\xAE ABORT>\n\n");
    // clang-format on

    printf("\n\nZapnik  Version 1.0  by the Zapnik developers, 2026");
    printf("\n        Press any key to begin, then");
    printf("\n           Press any key to exit!");
    getch();

    if (registerbgidriver(EGAVGA_driver) < 0) exit(1);
    if (registerbgifont(small_font) != SMALL_FONT) exit(1);
    graph_driver = DETECT;
    initgraph(&graph_driver, &graph_mode, "");
    max_x = static_cast<int16_t>(getmaxx());
    max_y = static_cast<int16_t>(getmaxy());

    // Needs max_x and max_y from above, and seeds rand() before spawn_step() first draws from it.
    build_playfield();

    fried_count = 0;
    bug_count = 0;
    bug_limit = read_bug_limit(argc, argv);
    // Spawning first means move_step() starts each frame with at least one bug in the table.
    do {
        spawn_step();
        move_step();
    } while (!kbhit());

    // kbhit() only reports the key, so it is taken here.
    getch();
    // backdrop_image is absent because build_playfield() has already freed it.
    free(bug_sprite);
    free(fried_sprite);
    closegraph();
    printf("You fried %d nasty little bugs!\n\n\a", fried_count);
    return 0;
}
