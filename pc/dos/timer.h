// Waiting.
#pragma once

#include <cstdint>

namespace dos {

void delay(uint16_t ms);  // returns after ms milliseconds of machine time

}  // namespace dos
