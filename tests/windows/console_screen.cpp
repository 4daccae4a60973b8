// A test helper for the programs in a console under Wine: writes what the console it runs in
// shows, from the top of its buffer to the cursor's line, into the file it is given, as UTF-8
// with each line's trailing blanks left out. Run last in a batch file under wineconsole, it
// tells the tests what the programs before it printed there.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: zapnik_console_screen OUT.txt\n", stderr);
        return 2;
    }
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (console == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(console, &info)) {
        std::fputs("zapnik_console_screen: no console\n", stderr);
        return 1;
    }
    std::string text;
    std::vector<wchar_t> line(static_cast<std::size_t>(info.dwSize.X));
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        DWORD n = 0;
        ReadConsoleOutputCharacterW(console, line.data(), static_cast<DWORD>(line.size()), COORD{0, y}, &n);
        while (n > 0 && line[n - 1] == L' ') --n;
        const int size =
            WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(n), nullptr, 0, nullptr, nullptr);
        std::string bytes(static_cast<std::size_t>(size), '\0');
        WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(n), bytes.data(), size, nullptr, nullptr);
        text += bytes + "\n";
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "zapnik_console_screen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
