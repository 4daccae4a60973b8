/*
 * Holds the table that turns a setting's text into a field of Settings. A row's apply checks the
 * text and stores it, or returns false, and resolve_settings then makes the message from the row's
 * expected text or from the reason apply gave. Apply runs only on values that were given, so a
 * setting left alone keeps the initial value of its Settings field, which the row's default_value
 * has to match. The rows are handed out by reference, and their addresses serve as keys in the
 * maps of given values.
 */
#include "pc/settings/settings.h"

#include <array>

#include "pc/formats/key_script.h"
#include "pc/formats/video/video_kind.h"
#include "util/whole_number.h"

namespace pc {
namespace {

// Matches whole words in lower case, so "On" and "true" are refused. On a refusal out keeps its
// value.
bool parse_switch(const std::string& text, bool& out)
{
    if (text == "1" || text == "on" || text == "yes") return out = true, true;
    if (text == "0" || text == "off" || text == "no") return out = false, true;
    return false;
}

// Reads a whole number for a field whose lowest value is 0 and whose highest is Max. The field is
// written only after the number is accepted, so a refused value leaves it as it was. The narrowing
// cast relies on parse_whole_number holding n to Max, which is itself an unsigned.
template <unsigned Max>
bool apply_unsigned(unsigned& field, const std::string& value)
{
    uint64_t n = 0;
    if (!parse_whole_number(value, Max, n)) return false;
    field = static_cast<unsigned>(n);
    return true;
}

// The rows must stand in the order of SettingId, because setting() and ResolvedSettings::of use
// the id as an index. A new setting needs its enumerator and its row at the same place, and
// kSettingCount follows the last enumerator, now screenshots. A row left out still compiles: the
// array is filled up with a row whose apply is null, and the rows after the gap answer to the
// wrong ids. The apply lambdas capture nothing, as they are held as plain function pointers.
const std::array<SettingInfo, kSettingCount> kSettings{{
    {.id = SettingId::display,
     .variable = "ZAPNIK_DISPLAY",
     .option = "display",
     .value_name = "window|headless",
     .help = "show the screen in a window, or nowhere",
     .expected = "window or headless",
     .apply =
         [](Settings& s, const std::string& v, std::string&) {
             // What is stored here may not be the last word: decide_replay turns a replay on the
             // virtual clock headless unless an option or the environment asked for a display, and
             // a back end that passes its own display to decide_settings overrides both.
             if (v == "headless") s.display = DisplayKind::headless;
             else if (v == "window") s.display = DisplayKind::window;
             else return false;
             return true;
         },
     .default_value = "window",
     .lifetime = Lifetime::one_run},
    {.id = SettingId::adapter,
     .variable = "ZAPNIK_ADAPTER",
     .option = "adapter",
     .value_name = "vga|ega|ega-200|ega-mono|none",
     .help = "the display adapter that graphics start detects (default vga)",
     .expected = "vga, ega, ega-200, ega-mono or none",
     .apply =
         [](Settings& s, const std::string& v, std::string&) {
             // The lookup's result is also the verdict: an unknown name stores nothing and returns
             // false. In a replay the recorded run's adapter replaces this one; decide_replay
             // refuses an adapter given as an option, but one from the environment or the settings
             // file just gives way.
             const auto adapter = adapter_from_name(v);
             if (adapter) s.adapter = *adapter;
             return adapter.has_value();
         },
     .default_value = "vga",
     .lifetime = Lifetime::kept},
    {.id = SettingId::scale,
     .variable = "ZAPNIK_SCALE",
     .option = "scale",
     .value_name = "0-16",
     .help = "window size in whole multiples of 640x480 (0: fit the desktop)",
     .expected = "a whole number from 0 (fit the desktop) to 16",
     .apply = [](Settings& s, const std::string& v, std::string&) { return apply_unsigned<16>(s.scale, v); },
     .default_value = "0",
     .lifetime = Lifetime::kept},
    {.id = SettingId::fullscreen,
     .variable = "ZAPNIK_FULLSCREEN",
     .option = "fullscreen",
     .value_name = "on|off",
     .help = "start full screen (--window: in a window)",
     .expected = "on or off",
     .bare_value = "on",
     .apply = [](Settings& s, const std::string& v, std::string&) { return parse_switch(v, s.fullscreen); },
     .default_value = "off",
     .lifetime = Lifetime::kept},
    {.id = SettingId::look,
     .variable = "ZAPNIK_LOOK",
     .option = "look",
     .value_name = "sharp|crt|crt-green|crt-amber",
     .help = "sharp pixels (default), or as the mode's monitor showed it",
     .expected = "sharp, crt, crt-green or crt-amber",
     .apply =
         [](Settings& s, const std::string& v, std::string&) {
             // Works as the adapter row does. No reason is put in the error string, so the message
             // for an unknown look lists the names in expected.
             const auto look = look_from_name(v);
             if (look) s.look = *look;
             return look.has_value();
         },
     .default_value = "sharp",
     .lifetime = Lifetime::kept},
    {.id = SettingId::sound,
     .variable = "ZAPNIK_SOUND",
     .option = "sound",
     .value_name = "on|off",
     .help = "the speaker on the sound device (--nosound: silent)",
     .expected = "on or off",
     .bare_value = "on",
     .apply = [](Settings& s, const std::string& v, std::string&) { return parse_switch(v, s.sound); },
     .default_value = "on",
     .lifetime = Lifetime::kept},
    {.id = SettingId::volume,
     .variable = "ZAPNIK_VOLUME",
     .option = "volume",
     .value_name = "0-100",
     .help = "the speaker's loudness, heard and in the WAV (default 50)",
     .expected = "a whole number from 0 (silent) to 100",
     .apply = [](Settings& s, const std::string& v, std::string&) { return apply_unsigned<100>(s.volume, v); },
     .default_value = "50",
     .lifetime = Lifetime::kept},
    {.id = SettingId::wav,
     .variable = "ZAPNIK_WAV",
     .option = "wav",
     .value_name = "FILE",
     .help = "record the speaker into a WAV file",
     .expected = "a file name",
     .apply = [](Settings& s, const std::string& v, std::string&) { return s.wav_path = v, true; },
     .lifetime = Lifetime::one_run},
    {.id = SettingId::fps,
     .variable = "ZAPNIK_FPS",
     .option = "fps",
     .value_name = "0-1000",
     .help = "frames per second (default 60; 0: as fast as it goes)",
     .expected = "a whole number of frames per second from 0 to 1000",
     .apply = [](Settings& s, const std::string& v, std::string&) { return apply_unsigned<1000>(s.fps, v); },
     .default_value = "60",
     .lifetime = Lifetime::kept},
    {.id = SettingId::clock,
     .variable = "ZAPNIK_CLOCK",
     .option = "clock",
     .value_name = "real|virtual",
     .help = "virtual: time passes only by the program's delays",
     .expected = "real or virtual",
     .apply =
         [](Settings& s, const std::string& v, std::string&) {
             // Two words for one bool, matched exactly; any other text leaves the clock as it was.
             // Besides the timing, the choice decides whether a replay opens a window, as
             // decide_replay looks at virtual_clock.
             if (v == "virtual") s.virtual_clock = true;
             else if (v == "real") s.virtual_clock = false;
             else return false;
             return true;
         },
     .default_value = "real",
     .lifetime = Lifetime::one_run},
    {.id = SettingId::time,
     .variable = "ZAPNIK_TIME",
     .option = "time",
     .value_name = "SECONDS",
     .help = "the clock reads this time (seconds since 1970) all along",
     .expected = "a whole number of seconds from 0 to 4294967295",
     .apply =
         [](Settings& s, const std::string& v, std::string&) {
             // Not apply_unsigned, because the field is an optional: a time of 0 is a real reading
             // and must differ from no time given. The number is read into 64 bits and bounded
             // before it is narrowed, so 4294967295 is taken and 4294967296 refused instead of
             // wrapping to 0.
             uint64_t n = 0;
             if (!parse_whole_number(v, UINT32_MAX, n)) return false;
             s.fixed_time = static_cast<uint32_t>(n);
             return true;
         },
     .lifetime = Lifetime::one_run},
    {.id = SettingId::keys,
     .variable = "ZAPNIK_KEYS",
     .option = "keys",
     .value_name = "\"N:K ...\"",
     .help = "type key code K before the N-th key poll",
     .expected = "N:K items",
     .apply =
         [](Settings& s, const std::string& v, std::string& error) {
             // The script is parsed here only to check it, so that a bad one is refused before the
             // run starts; the parsed form is dropped and the text kept. The parser gets the error
             // string, and a reason it writes there takes the place of "N:K items" in the message.
             // The text is also what others test: choose_manager_window refuses a screensaver when
             // key_script is not empty.
             if (!KeyScript::parse(v, error)) return false;
             s.key_script = v;
             return true;
         },
     .lifetime = Lifetime::one_run},
    {.id = SettingId::record,
     .variable = "ZAPNIK_RECORD",
     .option = "record",
     .value_name = "FILE",
     .help = "when the program ends, write the run to FILE for --replay",
     .expected = "a file name",
     .apply = [](Settings& s, const std::string& v, std::string&) { return s.record_path = v, true; },
     .lifetime = Lifetime::one_run},
    {.id = SettingId::replay,
     .variable = "ZAPNIK_REPLAY",
     .option = "replay",
     .value_name = "FILE",
     .help = "play a recorded run again (--clock=virtual: unseen, at full speed)",
     .expected = "a file name",
     .apply = [](Settings& s, const std::string& v, std::string&) { return s.replay_path = v, true; },
     .lifetime = Lifetime::one_run},
    {.id = SettingId::snapshot,
     .variable = "ZAPNIK_SNAPSHOT",
     .option = "snapshot",
     .value_name = "FILE.png",
     .help = "save the graphics screen as it is when graphics end",
     .expected = "a file name",
     .apply = [](Settings& s, const std::string& v, std::string&) { return s.snapshot_path = v, true; },
     .lifetime = Lifetime::one_run},
    {.id = SettingId::gif,
     .variable = "ZAPNIK_GIF",
     .option = "gif",
     .value_name = "FILE.gif",
     .help = "record the graphics screen as an animated GIF, from start to end",
     .makes_a_gif = true,
     .expected = "a file name",
     .apply = [](Settings& s, const std::string& v, std::string&) { return s.gif_path = v, true; },
     .lifetime = Lifetime::one_run},
    {.id = SettingId::video,
     .variable = "ZAPNIK_VIDEO",
     .option = "video",
     .value_name = "FILE.mp4|FILE.webm",
     .help = "record the screen and its sound as an MP4 or WebM video",
     .makes_a_video = true,
     .expected = "a file name ending in .mp4 (H.264 and AAC) or .webm (VP9 and Opus)",
     .apply =
         [](Settings& s, const std::string& v, std::string&) {
             // The one file name that is checked, since its ending chooses the format. Only the
             // path is stored, not the kind found, so whoever needs the kind has to derive it from
             // the name again.
             if (!video_kind_of(v)) return false;
             s.video_path = v;
             return true;
         },
     .lifetime = Lifetime::one_run},
    {.id = SettingId::trace,
     .variable = "ZAPNIK_TRACE",
     .option = "trace",
     .value_name = "FILE",
     .help = "write every runtime call the program makes to FILE",
     .expected = "a file name",
     .apply = [](Settings& s, const std::string& v, std::string&) { return s.trace_path = v, true; },
     .lifetime = Lifetime::one_run},
    {.id = SettingId::screensaver,
     .variable = "ZAPNIK_SCREENSAVER",
     .option = "screensaver",
     .value_name = "on|off",
     .help = "play at once, silent, until a signal; into the screensaver's window",
     .help_on_windows = "play at once, silent, as zapnik.scr plays (with --root or --window-id)",
     .expected = "on or off",
     .bare_value = "on",
     .apply = [](Settings& s, const std::string& v, std::string&) { return parse_switch(v, s.screensaver); },
     .default_value = "off",
     .lifetime = Lifetime::one_run},
    {.id = SettingId::data,
     .variable = "ZAPNIK_DATA",
     .option = "data",
     .value_name = "DIR",
     .help = "the data files' folder, when the current folder has no znk.001",
     .expected = "a folder",
     .apply = [](Settings& s, const std::string& v, std::string&) { return s.data_dir = v, true; },
     .lifetime = Lifetime::kept},
    {.id = SettingId::screenshots,
     .variable = "ZAPNIK_SCREENSHOTS",
     .option = "screenshots",
     .value_name = "DIR",
     .help = "where Ctrl+F5 and Ctrl+F6 save (default: the pictures folder)",
     .help_on_windows = "where Ctrl+F5 saves (default: the Pictures folder)",
     .expected = "a folder",
     .apply = [](Settings& s, const std::string& v, std::string&) { return s.screenshots_dir = v, true; },
     .lifetime = Lifetime::kept},
}};

}  // namespace

// A view of the static array itself, not of a copy, so pointers to its rows stay good for the
// whole run and can be compared and used as map keys.
std::span<const SettingInfo> setting_table() { return kSettings; }

// The index is not checked, so id must be one of the enumerators. SettingId::fps is 8, and the
// ninth row is the one for fps.
const SettingInfo& setting(SettingId id) { return kSettings[static_cast<std::size_t>(id)]; }

// Gives the name to use in a message once only the Settings are at hand, without the sources they
// came from. The names are filled in by note_given_names after the command line is read; a setting
// at its default has no entry and goes by its option.
std::string setting_name(const Settings& settings, SettingId id)
{
    // With ZAPNIK_SCREENSAVER=on the name is "ZAPNIK_SCREENSAVER"; with no entry for it,
    // "--screensaver". find is used rather than operator[], which would add an empty name and
    // cannot be called on a const map.
    if (const auto it = settings.given_as.names.find(id); it != settings.given_as.names.end()) return it->second;
    return std::string("--") + setting(id).option;
}

}  // namespace pc
