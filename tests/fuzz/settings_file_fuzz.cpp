// Fuzz target: the settings file. A refusal must name the file and line and show no control
// characters; a file that is taken, printed as a settings file and read again, must give
// the same settings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pc/settings/settings_file.h"

namespace {

std::optional<pc::Settings> settings_of(const std::string& text, const char* path, std::string& error)
{
    const auto file = pc::parse_settings_file(text, path, error);
    if (!file) return std::nullopt;
    const auto resolved = pc::resolve_settings(
        {}, [](const char*) { return std::optional<std::string>(); }, *file, error);
    if (!resolved) std::abort();  // every value was checked as the file was read
    return resolved->settings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto file = pc::parse_settings_file(text, "zapnik.conf", error);
    if (!file) {
        if (error.rfind("zapnik.conf:", 0) != 0) std::abort();
        for (const char c : error)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
        return 0;
    }
    const auto resolved = pc::resolve_settings(
        {}, [](const char*) { return std::optional<std::string>(); }, *file, error);
    if (!resolved) std::abort();
    const std::string printed = pc::settings_file_text(*resolved, pc::ConfigText::in_force);
    const auto again = settings_of(printed, "printed.conf", error);
    if (!again || !(*again == resolved->settings)) std::abort();
    return 0;
}
