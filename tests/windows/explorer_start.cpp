// A test helper that starts a program as Explorer does on a double-click: from a program of
// the GUI subsystem, which has no console, so that Windows gives a console program one of
// its own (a console window) and a GUI program none. It waits for the program and ends with
// its exit status. Usage: zapnik_explorer_start PROGRAM [ARGUMENTS...] (one command line).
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
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, arguments_of(GetCommandLineW()), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start,
                        &started))
        return 120;
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD status = 121;
    GetExitCodeProcess(started.hProcess, &status);
    return static_cast<int>(status);
}
