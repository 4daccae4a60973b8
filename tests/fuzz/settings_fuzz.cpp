// Fuzz target: the settings read from the environment. The input's NUL-separated parts are
// the values of the settings in turn; a refusal must name its setting and show no control
// characters, however hostile the value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "pc/settings/setting_sources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const char* const names[] = {"ZAPNIK_ADAPTER", "ZAPNIK_DISPLAY", "ZAPNIK_CLOCK", "ZAPNIK_TIME",
                                        "ZAPNIK_FPS",     "ZAPNIK_KEYS",    "ZAPNIK_SCALE", "ZAPNIK_FULLSCREEN",
                                        "ZAPNIK_SOUND",   "ZAPNIK_WAV",     "ZAPNIK_TRACE", "ZAPNIK_SNAPSHOT"};
    std::map<std::string, std::string> env;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;
    for (std::size_t n = 0; at <= text.size() && n < sizeof names / sizeof names[0]; ++n) {
        std::size_t end = text.find('\0', at);
        if (end == std::string::npos) end = text.size();
        // An empty part leaves its setting out.
        if (end > at) env[names[n]] = text.substr(at, end - at);
        at = end + 1;
    }
    std::string error;
    const auto settings = pc::read_settings(
        [&](const char* name) -> std::optional<std::string> {
            const auto it = env.find(name);
            if (it == env.end()) return std::nullopt;
            return it->second;
        },
        error);
    if (settings) return 0;
    if (error.rfind("ZAPNIK_", 0) != 0) std::abort();
    for (const char c : error)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
    if (error.size() > 400) std::abort();
    return 0;
}
