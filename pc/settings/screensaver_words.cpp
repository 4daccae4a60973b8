/*
 * Works out which window a screensaver run draws on from three places: the words met among the
 * options, the program's own arguments, and XSCREENSAVER_WINDOW. choose_manager_window first turns
 * away settings that clash with a screensaver, then runs take_words over both word lists, which
 * share one root flag and one id, and looks at the environment last. window_word_length stands
 * apart: it measures a word without checking its id, so a bad id comes to light only in
 * choose_manager_window.
 */
#include "pc/settings/screensaver_words.h"

#include <charconv>
#include <string_view>

#include "util/build_info.h"
#include "util/shown_text.h"

namespace pc {
namespace {

// X resource ids have their top three bits clear.
constexpr uint32_t kMaxWindowId = 0x1FFF'FFFF;

bool is_root_word(std::string_view w) { return w == "-root" || w == "--root"; }
bool is_id_word(std::string_view w) { return w == "-window-id" || w == "--window-id"; }
bool is_id_assignment(std::string_view w) { return w.starts_with("--window-id="); }

// "0x" and hexadecimal digits, or decimal digits; never 0.
bool parse_window_id(std::string_view text, uint32_t& id)
{
    // from_chars reads no "0x" prefix by itself, so the prefix is cut off here and picks the base:
    // "0x1a00003" and "27262979" give the same id.
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty()) return false;
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The end check refuses digits with something after them, such as "12ab" in decimal. The
    // 64-bit value lets 0x20000000 be read and then refused as over the limit, and id is written
    // only once all checks pass.
    if (ec != std::errc() || end != text.data() + text.size() || value == 0 || value > kMaxWindowId) return false;
    id = static_cast<uint32_t>(value);
    return true;
}

// In the host's words: an X window's ID, or on Windows a window's handle (HWND).
std::string bad_id(const std::string& where, const std::string& text)
{
    const char* what = kThisBuild.platform == Platform::windows
                           ? " must be a window handle, HWND (0x1a00003 or 27262979)"
                           : " must be an X window id (0x1a00003 or 27262979)";
    return where + what + ", not '" + shown_text(text) + "'";
}

// Reads the window words from words[from...], removing them; the rest stays in order.
bool take_words(std::vector<std::string>& words, std::size_t from, bool& root, std::optional<uint32_t>& id,
                std::string& error)
{
    // The first from words are kept unread, so words must hold at least that many. The result is
    // built aside and moved in at the end: on an error, words is as it was.
    std::vector<std::string> kept(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(from));
    for (std::size_t i = from; i < words.size(); ++i) {
        const std::string& w = words[i];
        std::string name = w, value;
        if (is_root_word(w)) {
            root = true;
            continue;
        }
        if (is_id_assignment(w)) {
            name = "--window-id";
            // Skips the 11 characters of the name and the "=": "--window-id=0x5" leaves "0x5".
            value = w.substr(name.size() + 1);
        } else if (is_id_word(w)) {
            if (i + 1 == words.size()) return error = w + " needs a window id: " + w + " 0x1a00003", false;
            // The next word is taken as the id whatever it looks like, so "-window-id -root" fails
            // on "-root" as a bad id.
            value = words[++i];
        } else {
            kept.push_back(w);
            continue;
        }
        uint32_t parsed = 0;
        if (!parse_window_id(value, parsed)) return error = bad_id(name, value), false;
        // A later id replaces an earlier one, also across the two calls.
        id = parsed;
    }
    words = std::move(kept);
    return true;
}

}  // namespace

std::size_t window_word_length(const char* const* args, std::size_t count)
{
    if (count == 0) return 0;
    const std::string_view w = args[0];
    if (w == "--root" || is_id_assignment(w)) return 1;
    // A "--window-id" with nothing after it still counts as one word; take_words is what refuses
    // it for want of an id.
    if (w == "--window-id") return count > 1 ? 2 : 1;
    return 0;
}

bool choose_manager_window(const Settings& settings, const std::vector<std::string>& option_words,
                           std::vector<std::string>* program_args, const Lookup& environment, ManagerWindow& window,
                           std::string& error)
{
    // Without the screensaver only the option words are tested; program_args is left alone, and
    // window keeps the caller's value.
    if (!settings.screensaver) {
        if (option_words.empty()) return true;
        return error = option_words.front() + " goes with --screensaver only", false;
    }
    const std::string screensaver = setting_name(settings, SettingId::screensaver);
    if (!settings.key_script.empty())
        return error =
                   setting_name(settings, SettingId::keys) + " does not go with " + screensaver + ", which no key ends",
               false;
    if (!settings.replay_path.empty())
        return error = setting_name(settings, SettingId::replay) + " does not go with " + screensaver +
                       ": a replay ends as its run did",
               false;

    bool root = false;
    std::optional<uint32_t> id;
    std::vector<std::string> words = option_words;
    if (!take_words(words, 0, root, id, error)) return false;
    // Starts at 1 to pass over the first argument, so a non-null program_args must not be empty.
    if (program_args != nullptr && !take_words(*program_args, 1, root, id, error)) return false;

    if (!id) {
        // Read only when no word gave an id, so a bad value here does not matter beside
        // "-window-id 0x5". An empty variable counts as not set.
        if (const auto handed = environment("XSCREENSAVER_WINDOW"); handed && !handed->empty()) {
            uint32_t parsed = 0;
            if (!parse_window_id(*handed, parsed)) return error = bad_id("XSCREENSAVER_WINDOW", *handed), false;
            id = parsed;
        }
    }
    // The id is tested first: "-root" with XSCREENSAVER_WINDOW=0x1a00003 draws on that window, not
    // on the root. With neither, window is not written.
    if (id) window = ManagerWindow{ManagerWindow::Kind::id, *id};
    else if (root) window = ManagerWindow{ManagerWindow::Kind::root, 0};
    return true;
}

}  // namespace pc
