// zapnik.com, the game's console launcher. zapnik.exe is a program of the GUI subsystem, so
// that a double-click opens its window alone; but a console does not wait for such a
// program, and its prompt would come back over the title. cmd and PowerShell look for a .com
// before a .exe, so "zapnik" typed there starts this console program instead: it starts
// zapnik.exe beside it with the same arguments and the same standard handles (the console,
// or the files and pipes they were redirected to), waits for it, and ends with its exit
// status. Ctrl+C is the game's to answer: the launcher waits on for its end.
#include <windows.h>

#include <string>

namespace {

// The rest of the command line after the program's own name, which Windows ends at the
// first blank outside quotes, with no escapes within them.
const wchar_t* arguments_of(const wchar_t* line)
{
    bool quoted = false;
    for (; *line != L'\0' && (quoted || (*line != L' ' && *line != L'\t')); ++line)
        if (*line == L'"') quoted = !quoted;
    while (*line == L' ' || *line == L'\t') ++line;
    return line;
}

std::wstring own_path()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) return path.substr(0, n);
        path.resize(path.size() * 2);
    }
}

// The game beside the launcher: the same name with .exe for its extension.
std::wstring game_path(const std::wstring& launcher)
{
    const std::size_t dot = launcher.find_last_of(L'.');
    const std::size_t folder_end = launcher.find_last_of(L"\\/");
    if (dot == std::wstring::npos || (folder_end != std::wstring::npos && dot < folder_end)) return launcher + L".exe";
    return launcher.substr(0, dot) + L".exe";
}

// Writes to standard error: as characters to a console, as UTF-8 to a file or a pipe.
void say(const std::wstring& text)
{
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0, written = 0;
    if (GetConsoleMode(error, &mode)) {
        WriteConsoleW(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    WriteFile(error, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::wstring system_message(DWORD code)
{
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = n > 0 ? std::wstring(text, n) : L"error " + std::to_wstring(code);
    LocalFree(text);
    while (!message.empty() && (message.back() == L' ' || message.back() == L'.')) message.pop_back();
    return message;
}

// Ctrl+C and Ctrl+Break reach the game too, which decides; the launcher stays to pass on
// how it ended.
BOOL WINAPI keep_waiting(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

}  // namespace

int main()
{
    const std::wstring game = game_path(own_path());
    std::wstring command = L"\"" + game + L"\"";
    const wchar_t* arguments = arguments_of(GetCommandLineW());
    if (*arguments != L'\0') command += std::wstring(L" ") + arguments;

    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    for (const HANDLE handle : {start.hStdInput, start.hStdOutput, start.hStdError})
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
            SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);

    SetConsoleCtrlHandler(keep_waiting, TRUE);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(game.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &started)) {
        say(L"zapnik: cannot start " + game + L": " + system_message(GetLastError()) + L"\n");
        return 1;
    }
    CloseHandle(started.hThread);
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(started.hProcess, &status);
    CloseHandle(started.hProcess);
    return static_cast<int>(status);
}
