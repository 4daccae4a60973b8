// What every PNG writer of the machine refuses alike, whichever library writes the file.
#pragma once

#include <string>

#include "pc/formats/png/indexed_png.h"

namespace pc {

// Why image cannot be written as an indexed PNG (no pixels, too many, a pixel count that
// does not match its size, a colour number above 15); empty when it can.
std::string indexed_png_fault(const IndexedImage& image);

}  // namespace pc
