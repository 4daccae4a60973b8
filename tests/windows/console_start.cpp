// A test helper that starts a program from a console as Windows starts a program of the GUI
// subsystem from cmd: in the same console, but with no standard handles (Wine would pass
// cmd's on). It waits for the program and ends with its exit status. Usage:
// zapnik_console_start PROGRAM [ARGUMENTS...] (one command line).
#include <windows.h>

namespace {

// The rest of the command line after this program's own name (quoted or up to a blank).
wchar_t* arguments_of(wchar_t* line)
{
    bool quoted = false;
    for (; *line != L'\0' && (quoted || (*line != L' ' && *line != L'\t')); ++line)
        if (*line == L'"') quoted = !quoted;
    while (*line == L' ' || *line == L'\t') ++line;
    return line;
}

}  // namespace

int main()
{
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;  // and all three none
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, arguments_of(GetCommandLineW()), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start,
                        &started))
        return 120;
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD status = 121;
    GetExitCodeProcess(started.hProcess, &status);
    return static_cast<int>(status);
}
