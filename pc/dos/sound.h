// The PC speaker, through channel 2 of the interval timer.
#pragma once

#include <cstdint>

namespace dos {

void sound(uint16_t hz);  // square wave of 1193181 / (1193181 / hz) Hz; hz <= 18 does nothing
void nosound();           // speaker off; the timer keeps its divisor

}  // namespace dos
