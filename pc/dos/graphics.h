// Graphics calls of the EGA/VGA graphics library, as the game makes them.
#pragma once

#include <cstdint>

namespace bgi {

inline constexpr int DETECT = 0;
inline constexpr int COPY_PUT = 0;
inline constexpr int XOR_PUT = 1;
inline constexpr int SOLID_FILL = 1;
inline constexpr int SMALL_FONT = 2;

// The driver and the font that are linked into the program, for registration.
extern const unsigned char EGAVGA_driver[];
extern const unsigned char small_font[];

int registerbgidriver(const void* driver);                 // 1 for the built-in EGA/VGA driver, else < 0
int registerbgifont(const void* font);                     // 2 for the built-in small font, else < 0
void initgraph(int* driver, int* mode, const char* path);  // detects the adapter, clears the screen
void closegraph();                                         // back to the text mode, screen cleared
int getmaxx();                                             // largest x: 639, or 0 before graphics start
int getmaxy();                                             // largest y: 479, 349 or 199, or 0
void putimage(int x, int y, const void* image, int op);    // COPY_PUT or XOR_PUT a picture
void putpixel(int x, int y, int colour);                   // points off the screen are ignored
unsigned getpixel(int x, int y);                           // colour number 0-15; 0 off the screen
void setcolor(int colour);                                 // colour of line()
void line(int x1, int y1, int x2, int y2);                 // both ends drawn, cut at the edges
void setfillstyle(int pattern, int colour);                // SOLID_FILL only
void floodfill(int x, int y, int border);                  // 4-connected fill up to border colour
void setpalette(int entry, int value);                     // entry 0-15 shows EGA colour value 0-63

}  // namespace bgi
