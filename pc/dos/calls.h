// The names by which the program calls the machine: the DOS runtime's and the graphics
// library's, brought into the program's namespace so that they, and not the host's, answer.
#pragma once

#include "pc/dos/graphics.h"
#include "pc/dos/runtime.h"

namespace zapnik {

using dos::_fmode;
using dos::atol;
using dos::close;
using dos::delay;
using dos::exit;
using dos::filelength;
using dos::free;
using dos::getch;
using dos::kbhit;
using dos::malloc;
using dos::nosound;
using dos::O_BINARY;
using dos::O_RDONLY;
using dos::O_RDWR;
using dos::open;
using dos::printf;
using dos::rand;
using dos::read;
using dos::sound;
using dos::srand;
using dos::time;

using bgi::closegraph;
using bgi::COPY_PUT;
using bgi::DETECT;
using bgi::EGAVGA_driver;
using bgi::floodfill;
using bgi::getmaxx;
using bgi::getmaxy;
using bgi::getpixel;
using bgi::initgraph;
using bgi::line;
using bgi::putimage;
using bgi::putpixel;
using bgi::registerbgidriver;
using bgi::registerbgifont;
using bgi::setcolor;
using bgi::setfillstyle;
using bgi::setpalette;
using bgi::SMALL_FONT;
using bgi::small_font;
using bgi::SOLID_FILL;
using bgi::XOR_PUT;

}  // namespace zapnik
