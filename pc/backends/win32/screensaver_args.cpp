/*
 * Turns the words a screensaver is started with into a mode and a window number, then joins these
 * with the stored preferences into the command line of a run. A refusal comes back as a mode with
 * its message, so a caller has to look at the mode before using the rest. Reading preferences
 * never fails: a line that cannot be used is passed over. No state is kept between calls, and no
 * file is touched here.
 */
#include "pc/backends/win32/screensaver_args.h"

#include <cctype>

#include "util/shown_text.h"
#include "util/whole_number.h"

namespace pc {
namespace {

ScreensaverArgs refuse(std::string error)
{
    return ScreensaverArgs{ScreensaverArgs::Mode::refused, 0, std::move(error)};
}

// Takes '\r' off the end as well, because the text is split at '\n' alone while saved lines end in
// "\r\n". The result points into the caller's text.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

}  // namespace

ScreensaverArgs parse_screensaver_args(const std::vector<std::string>& args)
{
    constexpr const char* kUsage = " (the screensaver takes /s, /p HWND or /c)";
    if (args.empty()) return {};
    const std::string& word = args[0];
    if (word.size() < 2 || (word[0] != '/' && word[0] != '-'))
        return refuse("unknown screensaver argument '" + shown_text(word) + "'" + kUsage);
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(word[1])));
    std::string_view rest = std::string_view(word).substr(2);
    // "/c:1234" leaves "1234" and "/c1234" is refused; a bare "/p:" leaves nothing, so the next
    // word can still give the window.
    if (!rest.empty() && rest.front() == ':') rest.remove_prefix(1);
    else if (!rest.empty()) return refuse("unknown screensaver argument '" + shown_text(word) + "'" + kUsage);
    std::size_t used = 1;
    // Only /p and /c take a second word: "/p 1234" uses two, while in "/s 1234" the second is left
    // over and refused below.
    if (rest.empty() && (letter == 'p' || letter == 'c') && args.size() > 1) {
        rest = args[1];
        used = 2;
    }
    if (args.size() > used) return refuse("too many screensaver arguments: '" + shown_text(args[used]) + "'" + kUsage);

    ScreensaverArgs out;
    uint64_t window = 0;
    // Zero is refused because it stands for no window in the result. Other letters skip this
    // check, and the switch refuses what follows them.
    if (!rest.empty() && (letter == 'p' || letter == 'c') &&
        (!parse_whole_number(rest, UINT32_MAX, window) || window == 0))
        return refuse("the window '" + shown_text(std::string(rest)) + "' is not a window's number");
    out.window = static_cast<uint32_t>(window);
    switch (letter) {
    case 's':
        if (!rest.empty()) return refuse("/s takes no window");
        out.mode = ScreensaverArgs::Mode::full_screen;
        return out;
    case 'p':
        if (rest.empty()) return refuse("/p needs the preview's window");
        out.mode = ScreensaverArgs::Mode::preview;
        return out;
    case 'c': out.mode = ScreensaverArgs::Mode::settings_box; return out;
    default: return refuse("unknown screensaver argument '" + shown_text(word) + "'" + kUsage);
    }
}

std::string screensaver_preferences_path(const std::optional<std::string>& app_data)
{
    return app_data && !app_data->empty() ? *app_data + "\\zapnik\\screensaver.conf" : std::string();
}

ScreensaverPreferences parse_screensaver_preferences(std::string_view text)
{
    ScreensaverPreferences p;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // The last line may lack its '\n': then all the text goes, since npos + 1 would wrap to 0
        // and the loop would never end.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const auto eq = line.find('=');
        if (line.empty() || line.front() == '#' || eq == std::string_view::npos) continue;
        const std::string_view name = trimmed(line.substr(0, eq)), value = trimmed(line.substr(eq + 1));
        uint64_t bugs = 0;
        // A later line for the same name wins; a wrong one, such as "bugs = 12", changes nothing.
        if (name == "sound" && (value == "on" || value == "off")) p.sound = value == "on";
        else if (name == "look" && look_from_name(value)) p.look = *look_from_name(value);
        else if (name == "bugs" && parse_whole_number(value, 9, bugs) && bugs >= 1)
            p.bugs = static_cast<unsigned>(bugs);
    }
    return p;
}

std::string screensaver_preferences_text(const ScreensaverPreferences& p)
{
    std::string text = "# Zapnik's screensaver, as its settings box keeps it.\r\n";
    text += std::string("sound = ") + (p.sound ? "on" : "off") + "\r\n";
    text += std::string("look = ") + look_name(p.look) + "\r\n";
    // Zero gets no line, as the reader accepts only 1 to 9; the missing line brings the default
    // back.
    if (p.bugs != 0) text += "bugs = " + std::to_string(p.bugs) + "\r\n";
    return text;
}

std::vector<std::string> screensaver_command(const ScreensaverArgs& args, const ScreensaverPreferences& p)
{
    std::vector<std::string> words{"zapnik", "--screensaver", "--display=window"};
    // Full screen is over every monitor, as the root window of X is.
    words.push_back(args.mode == ScreensaverArgs::Mode::preview ? "--window-id=" + std::to_string(args.window)
                                                                : "--root");
    // The preview stays silent even when the preference is on.
    words.push_back(std::string("--sound=") +
                    (p.sound && args.mode == ScreensaverArgs::Mode::full_screen ? "on" : "off"));
    words.push_back(std::string("--look=") + look_name(p.look));
    if (p.bugs != 0) words.push_back(std::to_string(p.bugs));
    return words;
}

}  // namespace pc
