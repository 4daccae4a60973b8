// The page's side of the browser back end: what the C++ code asks of the web page around it
// (page_library.js). Each call is a plain C function, so that the page can stand in for a
// window, a keyboard and a sound device.
#pragma once

#include <cstdint>

extern "C" {

// The size in device pixels at which the page shows the screen now.
void page_canvas_size(int* width, int* height);
// Shows width x height RGBA pixels (one 32-bit word each, red in the low byte); only the
// count rectangles in rects (x, y, w, h, ...) changed since the last call.
void page_show(const uint32_t* pixels, int width, int height, const int* rects, int count);
// Text the program wrote to standard output, as UTF-8.
void page_output(const char* utf8, int length);
// The next input from the page, if one waits: its kind (0 none, 1 a key, 2 a tap or click,
// 3 the look button),
// and for a key the DOM's code and key names and the modifiers held (page_key.h's bits).
int page_next_input(char* code, int code_size, char* key, int key_size, int* modifiers);
// Gives the browser its turn for up to ms milliseconds; returns sooner when input comes or
// the page changes size. The program's state stays as it is meanwhile. A precise wait
// ends on time to the millisecond (a delay), at some cost; others may end a few ms late.
void page_wait(double ms, int precise);
// The sound output's position, in samples at 48 kHz since it started, or -1 while the page
// has no sound (not allowed yet, or not wanted).
double page_audio_frame();
// The look the canvas draws in ("sharp", "crt", ...); changed is false for the run's first.
void page_look(const char* name, int changed);
// Whether the BIOS holds the program (Pause): the page says so.
void page_held(int held);
// Whether the page is hidden (another tab, a minimised window): nobody sees or hears it
// (a video of the run goes on being made all the same).
int page_hidden();
// Queues count samples for the sound output, the first of them for sample position first.
void page_audio_push(double first, const int16_t* samples, int count);
// Whether the page makes a video of this run (which then shows nowhere else).
int page_video_wanted();
// count frames more of the video, each the picture in planes: width x height of Y', then Cb
// and Cr at half the width and height; answers how many frames the page's encoder has yet
// to take (count 0 only asks).
int page_video_frames(const uint8_t* planes, int width, int height, int count);
// count samples more of the video's sound, 48 kHz mono from the video's start.
void page_video_sound(const int16_t* samples, int count);
// The video has all its frames and its sound.
void page_video_end();
// A message of the program in the page's words (its address's parameters for the program's
// settings, its own list of them for --help), as UTF-8 into out (size bytes with the
// terminating zero); answers the length written.
int page_words(const char* utf8, char* out, int size);
}
