// The graphics library's calls over the machine's screen.
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/dos/console.h"
#include "pc/dos/graphics.h"
#include "pc/dos/runtime.h"
#include "pc/machine/machine.h"

namespace bgi {

// Only the addresses of these two arrays matter to registration; their text is never compared.
const unsigned char EGAVGA_driver[] = "EGA/VGA";
const unsigned char small_font[] = "small font";

namespace {

pc::Machine& m() { return pc::machine(); }

constexpr int kNotDetected = -2;
constexpr int kInvalidDriver = -4;
constexpr int kInvalidFont = -13;

// Drawing calls made before graphics start end the program, as the library does.
void require_graphics()
{
    // Returns at once while graphics are on, so a call costs only this check.
    if (m().screen.active()) return;
    static const char message[] = "\r\nBGI Error: Graphics not initialized (use 'initgraph')\r\n\r\n";
    // The size less one leaves out the terminating zero.
    pc::write_console(m(), std::string_view(message, sizeof message - 1));
    dos::exit(255);
}

}  // namespace

int registerbgidriver(const void* driver) { return driver == EGAVGA_driver ? 1 : kInvalidDriver; }

int registerbgifont(const void* font) { return font == small_font ? SMALL_FONT : kInvalidFont; }

// Only a request to detect can start graphics. A refused call leaves mode as it was and puts a
// negative code in driver, so the caller must set DETECT again before another try: after -2,
// calling with the same variable gives -4.
void initgraph(int* driver, int* mode, const char* /*path*/)
{
    auto& mach = m();
    const auto detected = pc::detected_mode(mach.adapter);
    if (*driver != DETECT) {
        *driver = kInvalidDriver;
    } else if (!detected) {
        *driver = kNotDetected;
    } else {
        *driver = detected->driver;
        *mode = detected->mode;
        mach.screen.start(*detected);
        // Both colours start at 15 on each successful start, whatever an earlier session had set.
        mach.draw_colour = 15;
        mach.fill_colour = 15;
    }
    mach.trace.line("initgraph = %d %d", *driver, *mode);
}

void closegraph()
{
    auto& mach = m();
    mach.trace.line("closegraph");
    // Read before the stop, since it decides both steps around it: the sinks run while the screen
    // is still up, and the console is reset only if graphics really ended. Without graphics, the
    // text stays.
    const bool graphics = mach.screen.active();
    if (graphics)
        for (const auto& sink : mach.graphics_closing) sink(mach.screen);
    mach.screen.stop();
    if (graphics) mach.console.text_mode_set();
}

int getmaxx()
{
    const int v = m().screen.max_x();
    m().trace.line("getmaxx = %d", v);
    return v;
}

int getmaxy()
{
    const int v = m().screen.max_y();
    m().trace.line("getmaxy = %d", v);
    return v;
}

void putimage(int x, int y, const void* image, int op)
{
    auto& mach = m();
    // A block of the heap is as long as it is; any other picture, as its header says.
    const auto* picture = static_cast<const uint8_t*>(image);
    std::size_t bytes = mach.heap.block_size(image);
    // The header is read for a heap block only when tracing, and its size is then just logged: the
    // block's own length still limits the drawing.
    if (bytes == 0 || mach.trace.enabled()) {
        int width = 0, height = 0;
        pc::read_picture_size({picture, pc::kPictureHeaderBytes}, width, height);
        mach.trace.line("putimage %d %d %d %dx%d", x, y, op, width, height);
        if (bytes == 0) bytes = pc::picture_bytes(width, height);
    }
    mach.screen.put_image(x, y, picture, bytes, op);
}

void putpixel(int x, int y, int colour)
{
    // No check for graphics here, unlike line() and floodfill(): the call goes straight to the
    // screen.
    m().trace.line("putpixel %d %d %d", x, y, colour);
    m().screen.put_pixel(x, y, colour);
}

unsigned getpixel(int x, int y)
{
    // Read before tracing, because the trace line includes the result.
    const int c = m().screen.get_pixel(x, y);
    m().trace.line("getpixel %d %d = %d", x, y, c);
    return static_cast<unsigned>(c);
}

void setcolor(int colour)
{
    // Traced before the check, so that a call that ends the program is still the last one in the
    // trace.
    m().trace.line("setcolor %d", colour);
    require_graphics();
    // Kept in the machine until line() reads it; pixels take their colour as an argument instead.
    m().draw_colour = colour;
}

void line(int x1, int y1, int x2, int y2)
{
    m().trace.line("line %d %d %d %d", x1, y1, x2, y2);
    require_graphics();
    m().screen.draw_line(x1, y1, x2, y2, m().draw_colour);
}

void setfillstyle(int pattern, int colour)  // every pattern fills solid
{
    m().trace.line("setfillstyle %d %d", pattern, colour);
    require_graphics();
    m().fill_colour = colour;
}

void floodfill(int x, int y, int border)
{
    m().trace.line("floodfill %d %d %d", x, y, border);
    require_graphics();
    // The fill colour comes from the last setfillstyle(), or is 15 after a fresh start; border
    // only says where to stop.
    m().screen.flood_fill(x, y, m().fill_colour, border);
}

void setpalette(int entry, int value)
{
    m().trace.line("setpalette %d %d", entry, value);
    require_graphics();
    m().screen.set_palette(entry, value);
}

}  // namespace bgi
