// Starts a program as a launcher does that asks Windows where to open its first window
// (STARTF_USEPOSITION: a window made at CW_USEDEFAULT opens at X, Y of the desktop), and
// ends with its exit status: zapnik_start_at X Y PROGRAM [ARGUMENT]...
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fputs("usage: zapnik_start_at X Y PROGRAM [ARGUMENT]...\n", stderr);
        return 2;
    }
    std::string command;
    for (int i = 3; i < argc; ++i) command += std::string(i > 3 ? " " : "") + "\"" + argv[i] + "\"";
    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USEPOSITION;
    start.dwX = static_cast<DWORD>(std::atoi(argv[1]));
    start.dwY = static_cast<DWORD>(std::atoi(argv[2]));
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process)) {
        std::fprintf(stderr, "zapnik_start_at: cannot start %s (Windows error %lu)\n", argv[3], GetLastError());
        return 127;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
}
