/*
 * Turns named text values into one checked settings record. The reader asks its lookup for each
 * name in turn and writes over a record that starts with the defaults, so a name without a value
 * changes nothing. The first value that fails its check ends the reading with a message and no
 * record at all. Where the values come from is up to the lookup; the process environment is one
 * such source.
 */
#include "platform/settings.h"

#include <cstdlib>

#include "platform/whole_number.h"

namespace pc {
namespace {

std::string bad(const char* name, const std::string& value, const char* expected)
{
    return std::string(name) + " must be " + expected + ", not '" + value + "'";
}

}  // namespace

std::optional<Settings> read_settings(const Lookup& lookup, std::string& error)
{
    Settings s;
    uint64_t n = 0;

    if (auto v = lookup("ZAPNIK_ADAPTER")) {
        const auto adapter = adapter_from_name(*v);
        // The assignment binds tighter than the comma: error is set first, then the empty result
        // is returned.
        if (!adapter) return error = bad("ZAPNIK_ADAPTER", *v, "vga, ega, ega-200, ega-mono or none"), std::nullopt;
        s.adapter = *adapter;
    }
    if (auto v = lookup("ZAPNIK_DISPLAY")) {
        // Matched letter for letter, so 'Headless' or an empty value is refused.
        if (*v == "headless") s.display = DisplayKind::headless;
        else if (*v == "window") s.display = DisplayKind::window;
        else return error = bad("ZAPNIK_DISPLAY", *v, "window or headless"), std::nullopt;
    }
    if (auto v = lookup("ZAPNIK_CLOCK")) {
        if (*v == "virtual") s.virtual_clock = true;
        else if (*v == "real") s.virtual_clock = false;
        else return error = bad("ZAPNIK_CLOCK", *v, "real or virtual"), std::nullopt;
    }
    if (auto v = lookup("ZAPNIK_TIME")) {
        // The limit is applied while the number is still 64 bits wide, so the cast below can't cut
        // it short.
        if (!parse_whole_number(*v, UINT32_MAX, n))
            return error = bad("ZAPNIK_TIME", *v, "a whole number of seconds from 0 to 4294967295"), std::nullopt;
        s.fixed_time = static_cast<uint32_t>(n);
    }
    if (auto v = lookup("ZAPNIK_FPS")) {
        if (!parse_whole_number(*v, 1000, n))
            return error = bad("ZAPNIK_FPS", *v, "a whole number of frames per second from 0 to 1000"), std::nullopt;
        s.fps = static_cast<unsigned>(n);
    }
    // Texts are taken as they stand; a malformed key script isn't noticed here.
    if (auto v = lookup("ZAPNIK_KEYS")) s.key_script = *v;
    if (auto v = lookup("ZAPNIK_SNAPSHOT")) s.snapshot_path = *v;
    if (auto v = lookup("ZAPNIK_TRACE")) s.trace_path = *v;
    if (auto v = lookup("ZAPNIK_SCALE")) {
        if (!parse_whole_number(*v, 16, n))
            return error = bad("ZAPNIK_SCALE", *v, "a whole number from 0 (fit the desktop) to 16"), std::nullopt;
        s.scale = static_cast<unsigned>(n);
    }
    if (auto v = lookup("ZAPNIK_FULLSCREEN")) {
        if (*v == "1" || *v == "on" || *v == "yes") s.fullscreen = true;
        else if (*v == "0" || *v == "off" || *v == "no") s.fullscreen = false;
        else return error = bad("ZAPNIK_FULLSCREEN", *v, "on or off"), std::nullopt;
    }
    if (auto v = lookup("ZAPNIK_SOUND")) {
        if (*v == "1" || *v == "on" || *v == "yes") s.sound = true;
        else if (*v == "0" || *v == "off" || *v == "no") s.sound = false;
        else return error = bad("ZAPNIK_SOUND", *v, "on or off"), std::nullopt;
    }
    if (auto v = lookup("ZAPNIK_WAV")) s.wav_path = *v;
    return s;
}

Lookup environment_lookup()
{
    return [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (value == nullptr) return std::nullopt;
        // Copied, since a later change to the environment may overwrite what getenv points to.
        return std::string(value);
    };
}

}  // namespace pc
