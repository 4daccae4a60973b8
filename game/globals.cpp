/*
 * Gives the game's shared state its storage; with no initialisers, everything starts as zero or
 * null.
 */
#include "game/globals.h"

namespace zapnik {

int16_t bug_x[kBugSlots];
int16_t bug_y[kBugSlots];
int16_t bug_count;
int16_t bug_limit;
int16_t fried_count;
int16_t max_x;
int16_t max_y;
int16_t old_x;
int16_t old_y;
int16_t ground_y;

int graph_driver;
int graph_mode;

void* backdrop_image;
void* bug_sprite;
void* fried_sprite;

}  // namespace zapnik
