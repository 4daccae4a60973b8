// Loading one data file whole into a heap buffer, or ending the program with its message.
#pragma once

namespace zapnik {

// Reads the file into a block of exactly its size and gives it to the caller. When the file
// cannot be opened, prints cannot_open; when it is empty, unreadable, not a regular file, or
// shorter than its picture header requires, prints damaged; either way ends with status 1.
void* load_asset(const char* name, const char* cannot_open, const char* damaged);

}  // namespace zapnik
