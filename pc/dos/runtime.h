// The DOS C runtime's calls that the program makes: files, heap, text output, numbers, the
// keyboard, the PC speaker and waiting.
#pragma once

#include <cstddef>
#include <cstdint>

// musl brings in the POSIX open flags as macros through headers of its own (semaphore.h,
// under <atomic>), and Windows' C runtime has DOS's own names as macros (its host code
// spells them _O_BINARY, _fmode()): they are taken in first and dropped for good, so that
// the names here are the DOS runtime's wherever this is included.
#if defined(__EMSCRIPTEN__) || defined(_WIN32)
#include <fcntl.h>
#undef O_RDONLY
#undef O_WRONLY
#undef O_RDWR
#endif
#ifdef _WIN32
#include <cstdlib>
#undef O_TEXT
#undef O_BINARY
#undef _fmode
#endif

namespace dos {

inline constexpr int O_RDONLY = 0x0001;
inline constexpr int O_WRONLY = 0x0002;
inline constexpr int O_RDWR = 0x0004;
inline constexpr int O_TEXT = 0x4000;
inline constexpr int O_BINARY = 0x8000;

extern int _fmode;  // mode for opens that name none; files are always raw here

int open(const char* path, int access);                  // existing file only; handle >= 0, or -1
long filelength(int handle);                             // bytes; -1 on error or when not a regular file
long read(int handle, void* buffer, std::size_t count);  // bytes read, or -1
int close(int handle);                                   // 0, or -1
void* malloc(std::size_t bytes);                         // null when the heap cannot supply it (640 KiB in all)
void free(void* block);                                  // null does nothing
int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));  // "\n" goes out as CR LF
int32_t atol(const char* text);                                             // decimal, wraps modulo 2^32
int rand();                                                                 // 0-32767
void srand(uint16_t seed);                                                  // restarts the sequence
int32_t time(int32_t* when);                                                // seconds since 1970
[[noreturn]] void exit(int status);  // flushes, ends with the low 8 bits of status

// The keyboard as the runtime sees it.
int getch();  // waits for a code, no echo; extended keys give 0 and leave their second code
int kbhit();  // nonzero when a code waits; consumes nothing. Frames are paced here.

// The PC speaker, through channel 2 of the interval timer.
void sound(uint16_t hz);  // square wave of 1193181 / (1193181 / hz) Hz; hz <= 18 does nothing
void nosound();           // speaker off; the timer keeps its divisor

// Waiting.
void delay(uint16_t ms);  // returns after ms milliseconds of machine time

// The program's entry, which the runtime's start-up code calls.
int program_main(int argc, char** argv);

}  // namespace dos
