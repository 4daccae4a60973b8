// The codes a key buffer holds, as the program's key calls would take them.
#pragma once

#include <vector>

#include "pc/hardware/keyboard/key_buffer.h"

namespace key_codes {

// Takes every code out of keys, in order.
inline std::vector<int> drain(pc::KeyBuffer& keys)
{
    std::vector<int> codes;
    while (keys.has_code()) codes.push_back(keys.take_code());
    return codes;
}

}  // namespace key_codes
