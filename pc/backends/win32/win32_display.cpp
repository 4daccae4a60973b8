#include "pc/backends/win32/win32_display.h"

namespace pc {

std::unique_ptr<Display> open_win32_display(Machine&, std::string& why)
{
    why = "not yet";
    return nullptr;
}

}  // namespace pc
