// The runtime's start-up code: the machine first, then the program's entry, whose return
// value becomes the exit status.
#include "platform/machine.h"
#include "platform/runtime.h"

int main(int argc, char** argv)
{
    pc::start_machine();
    dos::exit(dos::program_main(argc, argv));
}
