#include "pc/machine/machine.h"

namespace pc {

Machine* the_machine = nullptr;

Machine& create_machine()
{
    if (the_machine == nullptr) the_machine = new Machine();  // lives for the whole process
    return *the_machine;
}

}  // namespace pc
