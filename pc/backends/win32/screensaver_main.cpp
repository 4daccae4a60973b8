// zapnik.scr's start-up code: the words Windows starts a screensaver with, then either the
// settings box, or the machine as a screensaver (full screen, or in the preview window it
// is given) with the preferences the box keeps. A word it does not know is refused with
// status 2, as the program refuses a bad option.
#include <windows.h>

#include <io.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/backends/win32/screensaver_args.h"
#include "pc/backends/win32/screensaver_box.h"
#include "pc/backends/win32/win32_display.h"
#include "pc/backends/win32/windows_start.h"
#include "pc/dos/startup.h"
#include "pc/settings/run_settings.h"
#include "pc/settings/settings_commands.h"
#include "util/file_calls.h"
#include "util/host_path.h"
#include "util/output_file.h"
#include "util/utf8.h"

namespace {

// A file that cannot be opened reads as empty text, which parses to the default preferences; so a
// first start without a file needs no case of its own. Binary mode leaves "\r\n" as it is, for the
// parser to trim.
std::string read_text(const std::string& path)
{
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, n);
        std::fclose(file);
    }
    return text;
}

// Writes the file beside the old one, then puts it in its place.
bool save_text(const std::string& path, const std::string& text, std::string& error)
{
    std::error_code ec;
    // A failure here is not reported by itself: without the folder, opening the new file fails and
    // gives the error.
    std::filesystem::create_directories(pc::host_path(path).parent_path(), ec);
    const std::string fresh = path + ".new";
    const int fd = pc::open_output_file(fresh, error);
    if (fd < 0) return false;
    // The data is flushed before the file takes the old one's name, so that a crash between the
    // two cannot leave that name on a half-written file.
    const bool wrote = pc::write_all(fd, text) && pc::sync_file(fd);
    // Closed even after a failed write, and before the replacement, since Windows generally will
    // not rename a file that is still open.
    const bool closed = ::_close(fd) == 0;
    if (!wrote || !closed || !pc::replace_file(fresh, path)) {
        pc::remove_file(fresh);
        error = "cannot write the file";
        return false;
    }
    return true;
}

// What the box edits: it lives on settings_box's stack, which is long enough because the dialog is
// modal.
struct Box {
    pc::ScreensaverPreferences preferences;
};

// Keeps the pointer to the Box in the dialog's own DWLP_USER slot. Messages can arrive before
// WM_INITDIALOG has set it, when state is still null, so only WM_COMMAND may rely on it. The
// preferences change on OK alone.
INT_PTR CALLBACK box_procedure(HWND box, UINT message, WPARAM w, LPARAM l)
{
    auto* state = reinterpret_cast<Box*>(GetWindowLongPtrW(box, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrW(box, DWLP_USER, l);
        state = reinterpret_cast<Box*>(l);
        CheckDlgButton(box, ZAPNIK_BOX_SOUND, state->preferences.sound ? BST_CHECKED : BST_UNCHECKED);
        const HWND looks = GetDlgItem(box, ZAPNIK_BOX_LOOK);
        // The order here must be that of the enumerators' values, and the list must stay unsorted:
        // a row's index is cast to a Look on OK, and a Look to an index just below.
        for (pc::Look look : {pc::Look::sharp, pc::Look::crt, pc::Look::crt_green, pc::Look::crt_amber}) {
            const std::u16string name = pc::utf8_to_utf16(pc::look_name(look));
            SendMessageW(looks, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        }
        SendMessageW(looks, CB_SETCURSEL, static_cast<WPARAM>(state->preferences.look), 0);
        const HWND bugs = GetDlgItem(box, ZAPNIK_BOX_BUGS);
        SendMessageW(bugs, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"as the game starts"));
        // Row 0 is the default, so each row's index is the number of bugs itself: row 3 reads "3"
        // and stores 3.
        for (wchar_t n = L'1'; n <= L'9'; ++n) {
            const wchar_t item[2] = {n, 0};
            SendMessageW(bugs, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        }
        SendMessageW(bugs, CB_SETCURSEL, state->preferences.bugs, 0);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(w) == IDOK) {
            state->preferences.sound = IsDlgButtonChecked(box, ZAPNIK_BOX_SOUND) == BST_CHECKED;
            const LRESULT look = SendDlgItemMessageW(box, ZAPNIK_BOX_LOOK, CB_GETCURSEL, 0, 0);
            // With no row selected the answer is CB_ERR (-1), and the earlier preference stays;
            // the same goes for the bugs below.
            if (look >= 0 && look <= static_cast<LRESULT>(pc::Look::crt_amber))
                state->preferences.look = static_cast<pc::Look>(look);
            const LRESULT bugs = SendDlgItemMessageW(box, ZAPNIK_BOX_BUGS, CB_GETCURSEL, 0, 0);
            if (bugs >= 0 && bugs <= 9) state->preferences.bugs = static_cast<unsigned>(bugs);
            EndDialog(box, IDOK);
            return TRUE;
        }
        // Escape and the title bar's close button arrive as IDCANCEL too.
        if (LOWORD(w) == IDCANCEL) {
            EndDialog(box, IDCANCEL);
            return TRUE;
        }
        break;
    default: break;
    }
    return FALSE;
}

int settings_box(const std::string& path, const pc::ScreensaverArgs& args,
                 const pc::ScreensaverPreferences& preferences)
{
    // Checked before the box opens, so that nobody fills in settings that have nowhere to go.
    if (path.empty()) {
        std::fputs("zapnik: APPDATA is not set: no folder to keep the screensaver's settings in\n", stderr);
        return 1;
    }
    Box state{preferences};
    const HWND owner = reinterpret_cast<HWND>(static_cast<uintptr_t>(args.window));
    // The owner may be 0 or already gone; the box then opens without one. The call returns only
    // after EndDialog, so state outlives its use in the procedure.
    const INT_PTR answer =
        DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(ZAPNIK_SETTINGS_BOX),
                        IsWindow(owner) ? owner : nullptr, box_procedure, reinterpret_cast<LPARAM>(&state));
    // Any answer but OK leaves the file as it was and ends with status 0.
    if (answer != IDOK) return 0;
    std::string error;
    if (!save_text(path, pc::screensaver_preferences_text(state.preferences), error)) {
        std::fprintf(stderr, "zapnik: cannot save the screensaver's settings in %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    pc::start_on_windows();
    const pc::ScreensaverArgs args = pc::parse_screensaver_args(std::vector<std::string>(argv + 1, argv + argc));
    if (args.mode == pc::ScreensaverArgs::Mode::refused) {
        std::fprintf(stderr, "zapnik: %s\n", args.error.c_str());
        return 2;
    }
    const pc::Lookup environment = pc::environment_lookup();
    const std::string path = pc::screensaver_preferences_path(environment("APPDATA"));
    // Without APPDATA the preferences are the defaults, and playing still works; only the settings
    // box needs the path.
    const pc::ScreensaverPreferences preferences =
        pc::parse_screensaver_preferences(path.empty() ? "" : read_text(path));
    if (args.mode == pc::ScreensaverArgs::Mode::settings_box) return settings_box(path, args, preferences);

    // The preferences become ordinary option words, so they pass through the same decide_settings
    // as a typed command line.
    const std::vector<std::string> words = pc::screensaver_command(args, preferences);
    std::vector<const char*> word_pointers;
    // These pointers reach into the strings of words, which must therefore stay unchanged while
    // they are in use.
    for (const std::string& word : words) word_pointers.push_back(word.c_str());
    const pc::CommandLine command =
        pc::decide_settings(static_cast<int>(words.size()), word_pointers.data(), environment);
    if (command.action != pc::CommandLine::Action::run) return pc::answer_without_running(command);
    pc::start_run(command, pc::open_win32_display);
    pc::run_program(command);
}
