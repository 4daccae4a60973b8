#include "pc/settings/settings.h"

#include <array>
#include <cstdlib>

#include "pc/formats/key_script.h"
#include "pc/settings/setting_sources.h"
#include "util/whole_number.h"

namespace pc {
namespace {

bool parse_switch(const std::string& text, bool& out)
{
    if (text == "1" || text == "on" || text == "yes") return out = true, true;
    if (text == "0" || text == "off" || text == "no") return out = false, true;
    return false;
}

template <unsigned Max>
bool apply_unsigned(unsigned& field, const std::string& value)
{
    uint64_t n = 0;
    if (!parse_whole_number(value, Max, n)) return false;
    field = static_cast<unsigned>(n);
    return true;
}

const std::array<SettingInfo, 20> kSettings{{
    {"ZAPNIK_DISPLAY", "display", "window|headless", "show the screen in a window, or nowhere",
     "window or headless", nullptr,
     [](Settings& s, const std::string& v, std::string&) {
         if (v == "headless") s.display = DisplayKind::headless;
         else if (v == "window") s.display = DisplayKind::window;
         else return false;
         return true;
     }, "window", Lifetime::one_run},
    {"ZAPNIK_ADAPTER", "adapter", "vga|ega|ega-200|ega-mono|none",
     "the display adapter that graphics start detects (default vga)",
     "vga, ega, ega-200, ega-mono or none", nullptr,
     [](Settings& s, const std::string& v, std::string&) {
         const auto adapter = adapter_from_name(v);
         if (adapter) s.adapter = *adapter;
         return adapter.has_value();
     }, "vga", Lifetime::kept},
    {"ZAPNIK_SCALE", "scale", "0-16", "window size in whole multiples of 640x480 (0: fit the desktop)",
     "a whole number from 0 (fit the desktop) to 16", nullptr,
     [](Settings& s, const std::string& v, std::string&) { return apply_unsigned<16>(s.scale, v); }, "0", Lifetime::kept},
    {"ZAPNIK_FULLSCREEN", "fullscreen", "on|off", "start full screen (--window: in a window)", "on or off", "on",
     [](Settings& s, const std::string& v, std::string&) { return parse_switch(v, s.fullscreen); }, "off", Lifetime::kept},
    {"ZAPNIK_LOOK", "look", "sharp|crt|crt-green|crt-amber",
     "sharp pixels (default), or as the mode's monitor showed it",
     "sharp, crt, crt-green or crt-amber", nullptr,
     [](Settings& s, const std::string& v, std::string&) {
         const auto look = look_from_name(v);
         if (look) s.look = *look;
         return look.has_value();
     }, "sharp", Lifetime::kept},
    {"ZAPNIK_SOUND", "sound", "on|off", "the speaker on the sound device (--nosound: silent)", "on or off", "on",
     [](Settings& s, const std::string& v, std::string&) { return parse_switch(v, s.sound); }, "on", Lifetime::kept},
    {"ZAPNIK_VOLUME", "volume", "0-100", "the speaker's loudness, heard and in the WAV (default 50)",
     "a whole number from 0 (silent) to 100", nullptr,
     [](Settings& s, const std::string& v, std::string&) { return apply_unsigned<100>(s.volume, v); }, "50",
     Lifetime::kept},
    {"ZAPNIK_WAV", "wav", "FILE", "record the speaker into a WAV file", "a file name", nullptr,
     [](Settings& s, const std::string& v, std::string&) { return s.wav_path = v, true; }, nullptr, Lifetime::one_run},
    {"ZAPNIK_FPS", "fps", "0-1000", "frames per second (default 60; 0: as fast as it goes)",
     "a whole number of frames per second from 0 to 1000", nullptr,
     [](Settings& s, const std::string& v, std::string&) { return apply_unsigned<1000>(s.fps, v); }, "60", Lifetime::kept},
    {"ZAPNIK_CLOCK", "clock", "real|virtual", "virtual: time passes only by the program's delays",
     "real or virtual", nullptr,
     [](Settings& s, const std::string& v, std::string&) {
         if (v == "virtual") s.virtual_clock = true;
         else if (v == "real") s.virtual_clock = false;
         else return false;
         return true;
     }, "real", Lifetime::one_run},
    {"ZAPNIK_TIME", "time", "SECONDS", "the clock reads this time (seconds since 1970) all along",
     "a whole number of seconds from 0 to 4294967295", nullptr,
     [](Settings& s, const std::string& v, std::string&) {
         uint64_t n = 0;
         if (!parse_whole_number(v, UINT32_MAX, n)) return false;
         s.fixed_time = static_cast<uint32_t>(n);
         return true;
     }, nullptr, Lifetime::one_run},
    {"ZAPNIK_KEYS", "keys", "\"N:K ...\"", "type key code K before the N-th key poll", "N:K items", nullptr,
     [](Settings& s, const std::string& v, std::string& why) {
         if (!KeyScript::parse(v, why)) return false;
         s.key_script = v;
         return true;
     }, nullptr, Lifetime::one_run},
    {"ZAPNIK_RECORD", "record", "FILE", "when the program ends, write the run to FILE for --replay",
     "a file name", nullptr,
     [](Settings& s, const std::string& v, std::string&) { return s.record_path = v, true; }, nullptr,
     Lifetime::one_run},
    {"ZAPNIK_REPLAY", "replay", "FILE", "play a recorded run again (--clock=virtual: unseen, at full speed)",
     "a file name", nullptr,
     [](Settings& s, const std::string& v, std::string&) { return s.replay_path = v, true; }, nullptr,
     Lifetime::one_run},
    {"ZAPNIK_SNAPSHOT", "snapshot", "FILE.png", "save the graphics screen as it is when graphics end",
     "a file name", nullptr,
     [](Settings& s, const std::string& v, std::string&) { return s.snapshot_path = v, true; }, nullptr, Lifetime::one_run},
    {"ZAPNIK_GIF", "gif", "FILE.gif", "record the graphics screen as an animated GIF, from start to end",
     "a file name", nullptr,
     [](Settings& s, const std::string& v, std::string&) { return s.gif_path = v, true; }, nullptr, Lifetime::one_run},
    {"ZAPNIK_TRACE", "trace", "FILE", "write every runtime call the program makes to FILE", "a file name", nullptr,
     [](Settings& s, const std::string& v, std::string&) { return s.trace_path = v, true; }, nullptr, Lifetime::one_run},
    {"ZAPNIK_SCREENSAVER", "screensaver", "on|off",
     "play at once, silent, until a signal; into the screensaver's window", "on or off", "on",
     [](Settings& s, const std::string& v, std::string&) { return parse_switch(v, s.screensaver); }, "off",
     Lifetime::one_run},
    {"ZAPNIK_DATA", "data", "DIR", "the data files' folder, when the current folder has no znk.001",
     "a folder", nullptr,
     [](Settings& s, const std::string& v, std::string&) { return s.data_dir = v, true; }, nullptr, Lifetime::kept},
    {"ZAPNIK_SCREENSHOTS", "screenshots", "DIR", "where Ctrl+F5 and Ctrl+F6 save (default: the pictures folder)",
     "a folder", nullptr,
     [](Settings& s, const std::string& v, std::string&) { return s.screenshots_dir = v, true; }, nullptr, Lifetime::kept},
}};

}  // namespace

std::span<const SettingInfo> setting_table() { return kSettings; }

std::optional<Settings> read_settings(const Lookup& lookup, std::string& error, const OptionValues& options)
{
    auto resolved = resolve_settings(options, lookup, SettingsFile{}, error);
    if (!resolved) return std::nullopt;
    return resolved->settings;
}

Lookup environment_lookup()
{
    return [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    };
}

}  // namespace pc
