// The machine's settings, read from ZAPNIK_* environment variables.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/models/adapter.h"

namespace pc {

enum class DisplayKind { headless, window };

struct Settings {
    Adapter adapter = Adapter::vga;          // ZAPNIK_ADAPTER
    DisplayKind display = DisplayKind::window;    // ZAPNIK_DISPLAY
    bool virtual_clock = false;              // ZAPNIK_CLOCK=virtual
    std::optional<uint32_t> fixed_time;      // ZAPNIK_TIME
    unsigned fps = 60;                       // ZAPNIK_FPS, 0 = unpaced
    std::string key_script;                  // ZAPNIK_KEYS
    std::string snapshot_path;               // ZAPNIK_SNAPSHOT
    std::string trace_path;                  // ZAPNIK_TRACE
    unsigned scale = 0;                      // ZAPNIK_SCALE, 0 = fit the desktop
    bool fullscreen = false;                 // ZAPNIK_FULLSCREEN
    bool sound = true;                       // ZAPNIK_SOUND
    std::string wav_path;                    // ZAPNIK_WAV
};

using Lookup = std::function<std::optional<std::string>(const char* name)>;

// Reads every setting through lookup; on a bad value, returns nothing and says why in error.
std::optional<Settings> read_settings(const Lookup& lookup, std::string& error);

// The process environment as a Lookup.
Lookup environment_lookup();

}  // namespace pc
