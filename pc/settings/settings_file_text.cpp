/*
 * Turns resolved settings into the text of a settings file: a header, an entry for each setting in
 * resolved.each, then the lines whose names were not known. The form decides at each stage what is
 * a live line and what is a comment. A given value goes through holds_as_value first, so one that
 * reading would change does not become a live line.
 */
#include "pc/settings/settings_file_text.h"

#include "pc/settings/settings_file.h"
#include "util/shown_text.h"

namespace pc {
namespace {

std::string origin_text(const SettingInForce& value, const std::string& file_path)
{
    switch (value.origin) {
    case Origin::option: return std::string("from --") + value.info->option;
    case Origin::environment: return std::string("from ") + value.info->variable;
    case Origin::file: return "from " + shown_path(file_path) + ", line " + std::to_string(value.line);
    case Origin::default_value: break;
    }
    return value.info->default_value ? "default" : "default: not set";
}

const char* header(ConfigText form)
{
    if (form == ConfigText::in_force)
        return "# Zapnik's settings in force (zapnik --print-config), as a settings file.\n"
               "# Each line is \"name = value\"; a line that starts with # is a comment. An option\n"
               "# beats its environment variable, which beats the settings file, which beats\n"
               "# the default.\n";
    return "# Zapnik's settings file, written by zapnik --save-config; edit it as you like.\n"
           "# Each line is \"name = value\"; a line that starts with # is a comment. Options\n"
           "# and environment variables beat it. Defaults and the settings of one run (output\n"
           "# files, key scripts, test aids) stay comments.\n";
}

// The entry opens with a line break, so a blank line parts it from what came before. For a kept
// setting fps given as --fps=30, both forms write "# from --fps" and then the live line "fps =
// 30".
void add_setting(std::string& text, const SettingInForce& value, const std::string& file_path, ConfigText form)
{
    const SettingInfo& info = *value.info;
    text += std::string("\n# ") + info.option + " (" + info.value_name + "): " + info.help + "\n";
    const std::string line = std::string(info.option) + " =" + (value.text.empty() ? "" : " " + value.text) + "\n";
    // Returns before the origin and the value are written, so a setting for one run shows neither,
    // even when it was given.
    if (form == ConfigText::kept && info.lifetime != Lifetime::kept) {
        text += "# for one run: not kept\n# " + std::string(info.option) + " =\n";
        return;
    }
    text += "# " + origin_text(value, file_path) + "\n";
    // A setting without a default has no value to give back, so its line stays a comment in both
    // forms.
    if (value.origin == Origin::default_value) {
        // A default that is kept as a comment follows the program's own default.
        const bool live = form == ConfigText::in_force && info.default_value != nullptr;
        text += live ? line : "# " + line;
    } else if (holds_as_value(value.text)) {
        text += line;
    } else {
        // The name stays visible behind #, but reading the file back does not set it.
        text += "# not written: the value '" + shown_text(value.text) + "' does not fit on one line\n# " +
                std::string(info.option) + " =\n";
    }
}

}  // namespace

std::string settings_file_text(const ResolvedSettings& resolved, ConfigText form)
{
    std::string text = header(form);
    for (const SettingInForce& value : resolved.each) add_setting(text, value, resolved.file_path, form);
    if (resolved.unknown.empty()) return text;
    // Lines that are no setting of this version stay as they were: a setting of a newer one
    // works again there.
    text += form == ConfigText::kept ? "\n# Not settings of this version, kept as they were:\n"
                                     : "\n# Not settings of this version, left out:\n";
    // In the in_force form the # makes reading skip these lines.
    for (const UnknownLine& line : resolved.unknown) text += (form == ConfigText::kept ? "" : "# ") + line.text + "\n";
    return text;
}

}  // namespace pc
