// Test helpers that start a program as Windows does, wait for it and end with its exit
// status. Usage: HELPER PROGRAM [ARGUMENTS...] (one command line). Built twice:
// - zapnik_explorer_start, as Explorer starts a program on a double-click: from a program of
//   the GUI subsystem, which has no console, so that Windows gives a console program one of
//   its own (a console window) and a GUI program none;
// - zapnik_console_start (ZAPNIK_NO_STANDARD_HANDLES), as cmd starts a program of the GUI
//   subsystem: in the same console, but with no standard handles (Wine would pass cmd's on).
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
#ifdef ZAPNIK_NO_STANDARD_HANDLES
    start.dwFlags = STARTF_USESTDHANDLES;  // and all three none
#endif
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, arguments_of(GetCommandLineW()), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start,
                        &started))
        return 120;
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD status = 121;
    GetExitCodeProcess(started.hProcess, &status);
    return static_cast<int>(status);
}
