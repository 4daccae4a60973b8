// The settings file: where it is, reading and checking it, the settings in force written
// as one, and saving it.
#include "pc/settings/settings_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "util/host_path.h"
#include "util/output_file.h"
#include "util/replaced_file.h"
#include "util/shown_text.h"

namespace fs = std::filesystem;

namespace pc {
namespace {

// Far more than every setting with long values; a longer file (a device, a wrong name) is
// not read to its end.
constexpr std::size_t kMaxFileBytes = 1 << 20;

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool has_control_character(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for a control
        // character without this cast.
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t') || byte == 0x7F;
    });
}

const SettingInfo* setting_with_option(std::string_view name)
{
    for (const SettingInfo& info : setting_table())
        if (name == info.option) return &info;
    return nullptr;
}

// Reads all of fd, up to one byte past limit; false with errno set on a read error.
bool read_up_to(int fd, std::size_t limit, std::string& out)
{
    char buffer[4096];
    // A file of exactly the limit gets one more read, which finds its end. A longer one leaves out
    // larger than limit, by up to a buffer, and that is how the caller knows it.
    while (out.size() <= limit) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before any data came, so it is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

// Writing the settings in force as a settings file.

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

void add_setting(std::string& text, const SettingInForce& value, const std::string& file_path, ConfigText form)
{
    const SettingInfo& info = *value.info;
    text += std::string("\n# ") + info.option + " (" + info.value_name + "): " + info.help + "\n";
    const std::string line = std::string(info.option) + " =" + (value.text.empty() ? "" : " " + value.text) + "\n";
    if (form == ConfigText::kept && info.lifetime != Lifetime::kept) {
        text += "# for one run: not kept\n# " + std::string(info.option) + " =\n";
        return;
    }
    text += "# " + origin_text(value, file_path) + "\n";
    if (value.origin == Origin::default_value) {
        // A default that is kept as a comment follows the program's own default.
        const bool live = form == ConfigText::in_force && info.default_value != nullptr;
        text += live ? line : "# " + line;
    } else if (holds_as_value(value.text)) {
        text += line;
    } else {
        text += "# not written: the value '" + shown_text(value.text) + "' does not fit on one line\n# " +
                std::string(info.option) + " =\n";
    }
}

}  // namespace

// True when the text would come back unchanged from a "name = value" line: the parser trims the
// ends and refuses control characters, and a newline would split the line. Empty text passes.
bool holds_as_value(std::string_view text) { return !has_control_character(text) && trimmed(text) == text; }

std::string windows_settings_path(const Lookup& environment)
{
    const auto app_data = environment("APPDATA");
    return app_data && !app_data->empty() ? *app_data + "\\zapnik\\zapnik.conf" : std::string();
}

std::string default_settings_path(const Lookup& environment)
{
#ifdef _WIN32
    return windows_settings_path(environment);
#endif
    const auto config_home = environment("XDG_CONFIG_HOME");
    if (config_home && !config_home->empty() && config_home->front() == '/')
        return *config_home + "/zapnik/zapnik.conf";
    const auto home = environment("HOME");
    if (home && !home->empty()) return *home + "/.config/zapnik/zapnik.conf";
    return {};
}

std::optional<SettingsFile> parse_settings_file(std::string_view text, const std::string& path, std::string& error)
{
    SettingsFile file{path, {}, {}};
    Settings scratch;  // takes each value only to check it
    unsigned line_number = 0;
    // A byte-order mark, which some editors put first, is no part of the first line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    while (!text.empty()) {
        ++line_number;
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        const std::string where = shown_path(path) + ":" + std::to_string(line_number) + ": ";
        const std::string_view content = trimmed(line);
        if (content.empty() || content.front() == '#') continue;
        if (has_control_character(content)) {
            error = where + "a control character in '" + shown_text(content) + "'";
            return std::nullopt;
        }
        const auto eq = content.find('=');
        if (eq == std::string_view::npos || trimmed(content.substr(0, eq)).empty()) {
            error = where + "expected 'name = value', not '" + shown_text(content) + "'";
            return std::nullopt;
        }
        const std::string_view name = trimmed(content.substr(0, eq));
        const std::string value(trimmed(content.substr(eq + 1)));
        const SettingInfo* info = setting_with_option(name);
        if (info == nullptr) {
            file.unknown.push_back(UnknownLine{line_number, std::string(name), std::string(line)});
            continue;
        }
        if (const auto before = file.values.find(info); before != file.values.end()) {
            error =
                where + info->option + " is given again (first on line " + std::to_string(before->second.line) + ")";
            return std::nullopt;
        }
        std::string why;
        if (!info->apply(scratch, value, why)) {
            error = bad_value_message(where + info->option, value, *info, why);
            return std::nullopt;
        }
        file.values[info] = FileValue{value, line_number};
    }
    return file;
}

std::string unknown_line_note(const std::string& path, const UnknownLine& line)
{
    return shown_path(path) + ":" + std::to_string(line.line) + ": unknown setting '" + shown_text(line.name) +
           "', left out (zapnik --help lists the settings)";
}

std::optional<SettingsFile> read_settings_file(const std::string& path, bool may_be_missing, std::string& error)
{
    const int fd = open_without_blocking(path.c_str(), O_RDONLY);
    // Only a missing file is excused, and the empty path in the result tells that none was read.
    // Other failures, such as a denied permission, are still errors.
    if (fd < 0 && errno == ENOENT && may_be_missing) return SettingsFile{};
    std::string text;
    const bool read = fd >= 0 && read_up_to(fd, kMaxFileBytes, text);
    // Saved before close, which may change errno.
    const int why = errno;
    if (fd >= 0) ::close(fd);
    if (!read) {
        error = "cannot read the settings file " + shown_path(path) + ": " + std::strerror(why);
        return std::nullopt;
    }
    if (text.size() > kMaxFileBytes) {
        error = "the settings file " + shown_path(path) + " is longer than a settings file can be (1 MiB)";
        return std::nullopt;
    }
    return parse_settings_file(text, path, error);
}

std::string settings_file_text(const ResolvedSettings& resolved, ConfigText form)
{
    std::string text = header(form);
    for (const SettingInForce& value : resolved.each) add_setting(text, value, resolved.file_path, form);
    if (resolved.unknown.empty()) return text;
    // Lines that are no setting of this version stay as they were: a setting of a newer one
    // works again there.
    text += form == ConfigText::kept ? "\n# Not settings of this version, kept as they were:\n"
                                     : "\n# Not settings of this version, left out:\n";
    for (const UnknownLine& line : resolved.unknown) text += (form == ConfigText::kept ? "" : "# ") + line.text + "\n";
    return text;
}

bool save_settings_file(const std::string& path, const std::string& text, std::string& error)
{
    const std::string failed = "cannot save the settings in " + shown_path(path) + ": ";
    const std::string target = link_target(path);
    // A link to a device, a FIFO or a folder is refused: replacing it would destroy what it
    // is, and writing into it would keep no settings.
    if (ReplacedFile::kind_of(target) == ReplacedFile::Kind::other) {
        error = failed + shown_path(utf8_path(host_path(target).lexically_normal())) + " is not a regular file";
        return false;
    }
    // A dangling link gets its target made, so that the link goes on leading to the settings.
    std::error_code ec;
    const fs::path folder = host_path(target).parent_path();
    if (!folder.empty()) fs::create_directories(folder, ec);
    if (ec) {
        error = failed + "cannot make the folder " + shown_path(utf8_path(folder)) + ": " + ec.message();
        return false;
    }
    ReplacedFile file;
    std::string why;
    // Opened by the name given, so that the rule of every output sees it as given: a
    // process's own open file (/dev/stdout) is refused even where it leads to a regular file.
    if (!file.open(path, why) || !file.write(text, why) || !file.commit(why)) {
        error = failed + why;
        return false;
    }
    return true;
}

}  // namespace pc
