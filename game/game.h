// The game's routines, one file each.
#pragma once

#include <cstdint>

namespace zapnik {

int16_t read_bug_limit(int argc, char** argv);  // driver.cpp: the command-line bug limit
void build_playfield();                         // playfield.cpp: backdrop, seed, ground
void spawn_step();                              // swarm.cpp: a new bug now and then
void move_step();                               // swarm.cpp: every live bug one step on
int16_t is_fried(int16_t x, int16_t y);         // fried.cpp: 1 when the bug at (x, y) fries
void fried_effect(int16_t i);                   // fried.cpp: sprite, chirps, score, removal
void tone_sweep(int16_t start_hz, int16_t on_ms, int16_t off_ms, int16_t steps, int16_t step_hz);

}  // namespace zapnik
