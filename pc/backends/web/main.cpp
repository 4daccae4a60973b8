// The runtime's start-up code in a web page: the page passes the settings as the
// environment (ZAPNIK_FPS from ?fps=) and the program's argument as the command line, and
// a bad setting, or an output file that cannot be made, is shown on the page's text screen
// in the page's words (fps=) as well as said on standard error, and the program ends with
// status 2.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <emscripten.h>

#include "pc/backends/web/page.h"
#include "pc/backends/web/page_display.h"
#include "pc/dos/startup.h"
#include "pc/machine/machine.h"
#include "pc/settings/run_settings.h"

// Frames run so far (key polls), for the page's measurements.
extern "C" EMSCRIPTEN_KEEPALIVE double page_frames() { return static_cast<double>(pc::machine().kbhit_calls); }

namespace {

// While the machine starts, standard error goes to a file: an output that cannot be made
// ends the program there, and its message belongs on the text screen as well.
constexpr const char* kStartErrors = "/tmp/zapnik-start-errors";
constexpr const char* kPageErrors = "/dev/tty1";  // the page's own standard error
bool starting = false;

// Standard error back to the page, with what was held back; answers that text.
std::string release_start_errors()
{
    std::fflush(stderr);
    std::string text;
    if (std::FILE* held = std::fopen(kStartErrors, "rb")) {
        char chunk[512];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, held)) > 0;) text.append(chunk, n);
        std::fclose(held);
    }
    std::remove(kStartErrors);
    if (std::freopen(kPageErrors, "w", stderr) != nullptr) std::setvbuf(stderr, nullptr, _IONBF, 0);
    std::fputs(text.c_str(), stderr);
    return text;
}

// The message in the page's words, with the text screen's line ends (CR LF).
std::string screen_lines(const std::string& text)
{
    std::string words(text.size() * 2 + 1024, '\0');
    words.resize(static_cast<std::size_t>(page_words(text.c_str(), words.data(), static_cast<int>(words.size()))));
    std::string out;
    for (const char c : words) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

void on_exit_while_starting()
{
    if (!starting) return;
    starting = false;
    pc::show_page_message(screen_lines(release_start_errors()));
}

}  // namespace

int main(int argc, char** argv)
{
    // The page has no terminal: standard input reads as ended, never as a prompt.
    if (std::freopen("/dev/null", "r", stdin) == nullptr) std::fclose(stdin);
    // The page is the window, whatever display is asked for.
    const pc::CommandLine command = pc::decide_settings(argc, argv, pc::environment_lookup(), pc::DisplayKind::window);
    if (command.action == pc::CommandLine::Action::refuse) {
        const std::string message = "zapnik: " + command.error;
        std::fprintf(stderr, "%s\n", message.c_str());
        pc::show_page_message(screen_lines(message + "\n"));
        return 2;
    }
    starting = std::freopen(kStartErrors, "w", stderr) != nullptr;
    std::atexit(on_exit_while_starting);
    pc::start_run(command, pc::open_page_display);
    if (starting) {
        starting = false;
        release_start_errors();
    }
    pc::run_program(command);
}
