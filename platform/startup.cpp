// The runtime's start-up code: the machine first, then the program's entry, whose return
// value becomes the exit status.
#include <cstdio>
#include <string>

#include "platform/machine.h"
#include "platform/render/speaker_outputs.h"
#include "platform/runtime.h"
#include "platform/sdl/window_display.h"

int main(int argc, char** argv)
{
    pc::start_machine(pc::open_window_display);
    std::string error;
    if (!pc::record_speaker(pc::machine(), error)) {
        std::fprintf(stderr, "zapnik: %s\n", error.c_str());
        pc::stop_machine();
        return 2;
    }
    dos::exit(dos::program_main(argc, argv));
}
