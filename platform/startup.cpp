// The runtime's start-up code: the machine first, then the program's entry, whose return
// value becomes the exit status.
#include <cstdio>
#include <string>

#include "platform/lifecycle.h"
#include "platform/runtime.h"
#include "platform/sdl/window_display.h"

namespace {

constexpr const char* kUsage =
    "Usage: zapnik [N]\n"
    "Bugs drift to the bug zapper on a 16-colour EGA/VGA screen; press any key to start and\n"
    "any key to stop. N is how many bugs may fly at once, 1 to 9 (9 when left out).\n"
    "Run it in the folder that holds its data files znk.001, znk.002 and znk.003.\n"
    "\n"
    "Window keys: Alt+Enter fullscreen, Ctrl+F5 screenshot (zapnik-NNN.png).\n"
    "Settings (environment): ZAPNIK_DISPLAY=window|headless, ZAPNIK_ADAPTER=vga|ega|ega-200|\n"
    "ega-mono|none, ZAPNIK_SCALE=0-16, ZAPNIK_FULLSCREEN=on|off, ZAPNIK_SOUND=on|off,\n"
    "ZAPNIK_WAV=FILE, ZAPNIK_FPS=0-1000, ZAPNIK_CLOCK=real|virtual, ZAPNIK_TIME=SECONDS,\n"
    "ZAPNIK_KEYS=\"N:K ...\", ZAPNIK_SNAPSHOT=FILE.png, ZAPNIK_TRACE=FILE (see the README).\n";

}  // namespace

int main(int argc, char** argv)
{
    // Asking for help is not a bug count: answer it before the machine starts.
    if (argc >= 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    pc::start_machine(pc::open_window_display);
    dos::exit(dos::program_main(argc, argv));
}
