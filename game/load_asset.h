// Loading one data file into a heap buffer, or ending the program with its message.
#pragma once

namespace zapnik {

// Reads the file's picture (its header and the pixel rows the header words describe, no
// trailing bytes) into a block of exactly that size and gives it to the caller. When the file
// cannot be opened, prints cannot_open; when it is empty, unreadable, not a regular file, or
// shorter than its picture header requires, prints damaged; when the picture does not fit
// the PC's memory, prints that; each ends with status 1.
void* load_asset(const char* name, const char* cannot_open, const char* damaged);

}  // namespace zapnik
