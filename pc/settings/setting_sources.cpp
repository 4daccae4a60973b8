/*
 * Settles every setting of the table in one pass. For each row, given_value picks the first source
 * that has a value, the row's apply checks and stores it, and the choice is noted with its origin
 * so that later messages can name it as the user did. The first bad value ends the pass, and
 * nothing of the half-filled result is returned.
 */
#include "pc/settings/setting_sources.h"

#include <cstdlib>
#include <string_view>

#include "util/shown_text.h"

namespace pc {
namespace {

std::optional<SettingInForce> given_value(const SettingInfo& info, const OptionValues& options,
                                          const Lookup& environment, const SettingsFile& file)
{
    // The maps are keyed by the address of a table row, so their keys must point into
    // setting_table(); a copy of a row would not be found.
    if (const auto it = options.find(&info); it != options.end())
        return SettingInForce{&info, Origin::option, it->second};
    // A variable that is set but empty counts as given and hides the file's value: an empty
    // ZAPNIK_SOUND is refused as neither on nor off.
    if (auto value = environment(info.variable)) return SettingInForce{&info, Origin::environment, std::move(*value)};
    if (const auto it = file.values.find(&info); it != file.values.end())
        return SettingInForce{&info, Origin::file, it->second.text, it->second.line};
    return std::nullopt;
}

std::string given_name(const SettingInForce& value, const std::string& file_path)
{
    switch (value.origin) {
    case Origin::option: return std::string("--") + value.info->option;
    case Origin::environment: return value.info->variable;
    case Origin::file: return shown_path(file_path) + ":" + std::to_string(value.line) + ": " + value.info->option;
    case Origin::default_value: break;
    }
    return std::string("--") + value.info->option;
}

}  // namespace

std::string ResolvedSettings::name_of(SettingId id) const { return given_name(of(id), file_path); }

std::string bad_value_message(const std::string& name, const std::string& value, const SettingInfo& info,
                              const std::string& why)
{
    // The setting's own reason, when it has one, replaces the general text. Without one, 2000 for
    // --fps gives "--fps must be a whole number of frames per second from 0 to 1000, not '2000'".
    if (!why.empty()) return name + ": " + why;
    return name + " must be " + info.expected + ", not '" + shown_text(value) + "'";
}

std::optional<ResolvedSettings> resolve_settings(const OptionValues& options, const Lookup& environment,
                                                 const SettingsFile& file, std::string& error)
{
    ResolvedSettings resolved;
    resolved.file_path = file.path;
    resolved.unknown = file.unknown;
    for (const SettingInfo& info : setting_table()) {
        const auto given = given_value(info, options, environment, file);
        if (!given) {
            // The default's text is noted but not applied: the value itself is the initial one of
            // the Settings field, so the two must agree. An entry is pushed here too, because
            // ResolvedSettings::of finds a setting by its position.
            resolved.each.push_back({&info, Origin::default_value, info.default_value ? info.default_value : ""});
            continue;
        }
        std::string why;
        if (!info.apply(resolved.settings, given->text, why)) {
            error = bad_value_message(given_name(*given, file.path), given->text, info, why);
            return std::nullopt;
        }
        resolved.each.push_back(*given);
    }
    return resolved;
}

std::optional<Settings> read_settings(const Lookup& lookup, std::string& error, const OptionValues& options)
{
    auto resolved = resolve_settings(options, lookup, SettingsFile{}, error);
    if (!resolved) return std::nullopt;
    return resolved->settings;
}

Lookup environment_lookup()
{
    return [](const char* name) -> std::optional<std::string> {
        // Copied at once, since the memory getenv points to may change when the environment does.
        const char* value = std::getenv(name);
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    };
}

}  // namespace pc
