// The game's state: plain globals that live for the whole run.
#pragma once

#include <cstdint>

namespace zapnik {

inline constexpr int kBugSlots = 10;  // one more than the largest bug_limit: the compaction reads it

extern int16_t bug_x[kBugSlots];  // top-left corners of the live bugs' sprites, oldest first
extern int16_t bug_y[kBugSlots];
extern int16_t bug_count;    // live bugs, in slots 0 .. bug_count - 1
extern int16_t bug_limit;    // 1 to 9, or negative: one bug at a time
extern int16_t fried_count;  // the score
extern int16_t max_x;        // largest x and y on the screen, read once after graphics start
extern int16_t max_y;
extern int16_t old_x;  // where the bug being moved was before this frame's move
extern int16_t old_y;
extern int16_t ground_y;  // running row of the ground line while the playfield is drawn

extern int graph_driver;  // DETECT on the way in; the graphics library writes what it found
extern int graph_mode;

extern void* backdrop_image;  // the three pictures as loaded from their files
extern void* bug_sprite;
extern void* fried_sprite;

}  // namespace zapnik
