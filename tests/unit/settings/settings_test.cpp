/*
 * Checks how text from the environment becomes settings, then checks the table of settings itself.
 * The first tests pass a small map through lookup_of to read_settings and look at the fields or
 * the refusal. The SettingTable tests walk over setting_table() and let promise_of work out from a
 * row's value name which values to try. They put those values through the row's own apply, and
 * through resolve_settings as an option, a variable or a file line. A new row is thus tested
 * without a test of its own, unless its value name gives no value to try and kExamples must supply
 * one.
 */
#include "pc/settings/setting_sources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

#include "pc/formats/key_script.h"
#include "pc/settings/command_line.h"
#include "pc/settings/settings_file.h"

namespace {

// The map is captured by copy, because callers pass temporaries such as {{name, value}} and the
// lookup may be called after they are gone. A name not in the map gives nullopt, which is not the
// same as a variable set to an empty text.
pc::Lookup lookup_of(const std::map<std::string, std::string>& env)
{
    return [env](const char* name) -> std::optional<std::string> {
        const auto it = env.find(name);
        if (it == env.end()) return std::nullopt;
        return it->second;
    };
}

// Gives no settings when a value is refused, and then error holds the message.
std::optional<pc::Settings> read(const std::map<std::string, std::string>& env, std::string& error)
{
    return pc::read_settings(lookup_of(env), error);
}

TEST(Settings, DefaultsWithNothingSet)
{
    std::string error;
    const auto s = read({}, error);
    // Fatal, since the lines below look inside the optional.
    ASSERT_TRUE(s);
    EXPECT_EQ(s->adapter, pc::Adapter::vga);
    EXPECT_FALSE(s->virtual_clock);
    EXPECT_FALSE(s->fixed_time);
    EXPECT_EQ(s->fps, 60u);
}

TEST(Settings, ReadsEveryValue)
{
    std::string error;
    // Takes values at the edge where there is one: 4294967295 is 2^32 - 1, the largest time that
    // fits in 32 bits, and an fps of 0 is a value like any other, not an error.
    const auto s = read({{"ZAPNIK_ADAPTER", "ega-200"},
                         {"ZAPNIK_DISPLAY", "headless"},
                         {"ZAPNIK_CLOCK", "virtual"},
                         {"ZAPNIK_TIME", "4294967295"},
                         {"ZAPNIK_FPS", "0"},
                         {"ZAPNIK_KEYS", "0:32"},
                         {"ZAPNIK_SNAPSHOT", "a.png"},
                         {"ZAPNIK_TRACE", "t.txt"}},
                        error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->adapter, pc::Adapter::ega_200);
    EXPECT_EQ(s->display, pc::DisplayKind::headless);
    EXPECT_TRUE(s->virtual_clock);
    EXPECT_EQ(s->fixed_time, 4294967295u);
    EXPECT_EQ(s->fps, 0u);
    EXPECT_EQ(s->key_script, "0:32");
    EXPECT_EQ(s->snapshot_path, "a.png");
    EXPECT_EQ(s->trace_path, "t.txt");
}

TEST(Settings, BadValuesAreRefusedWithTheirName)
{
    // The numbers sit just past the ends: 4294967296 is one more than the largest time and 1001 is
    // too many frames. "-1" must be refused and not wrap round to a large unsigned number.
    const std::pair<const char*, const char*> bad[] = {
        {"ZAPNIK_ADAPTER", "cga"}, {"ZAPNIK_CLOCK", "fast"}, {"ZAPNIK_TIME", "-1"},    {"ZAPNIK_TIME", "4294967296"},
        {"ZAPNIK_FPS", "sixty"},   {"ZAPNIK_FPS", "1001"},   {"ZAPNIK_DISPLAY", "tv"},
    };
    for (const auto& [name, value] : bad) {
        std::string error;
        EXPECT_FALSE(read({{name, value}}, error)) << name << '=' << value;
        // The message must hold both the variable and the value, so that a user with several
        // variables set can find the wrong one.
        EXPECT_NE(error.find(name), std::string::npos) << error;
        EXPECT_NE(error.find(value), std::string::npos) << error;
    }
}

TEST(DisplaySettings, TheWindowIsTheDefault)
{
    std::string error;
    const auto s = read({}, error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->display, pc::DisplayKind::window);
    EXPECT_EQ(s->scale, 0u);
    EXPECT_FALSE(s->fullscreen);
    EXPECT_TRUE(s->sound);
    EXPECT_EQ(s->volume, 50u);
    EXPECT_EQ(s->wav_path, "");
    EXPECT_EQ(s->look, pc::Look::sharp);
}

TEST(DisplaySettings, ValuesAreReadOrRefusedByName)
{
    std::string error;
    const auto s = read({{"ZAPNIK_DISPLAY", "headless"},
                         {"ZAPNIK_SCALE", "3"},
                         {"ZAPNIK_FULLSCREEN", "on"},
                         {"ZAPNIK_SOUND", "off"},
                         {"ZAPNIK_VOLUME", "100"},
                         {"ZAPNIK_WAV", "run.wav"},
                         {"ZAPNIK_LOOK", "crt-amber"}},
                        error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->display, pc::DisplayKind::headless);
    EXPECT_EQ(s->scale, 3u);
    EXPECT_TRUE(s->fullscreen);
    EXPECT_FALSE(s->sound);
    EXPECT_EQ(s->volume, 100u);
    // The lower end of the volume, in a read of its own, as the one above tries the upper end,
    // 100.
    EXPECT_EQ(read({{"ZAPNIK_VOLUME", "0"}}, error)->volume, 0u);
    EXPECT_EQ(s->wav_path, "run.wav");
    EXPECT_EQ(s->look, pc::Look::crt_amber);

    // 17 and 101 are too large, "2x" starts as a good number but does not end as one, and "CRT"
    // shows that a look is matched by its exact letters.
    const std::pair<const char*, const char*> bad[] = {
        {"ZAPNIK_SCALE", "abc"},   {"ZAPNIK_SCALE", "17"},         {"ZAPNIK_SCALE", "-1"},
        {"ZAPNIK_SCALE", "2x"},    {"ZAPNIK_FULLSCREEN", "maybe"}, {"ZAPNIK_SOUND", "loud"},
        {"ZAPNIK_DISPLAY", "tv"},  {"ZAPNIK_VOLUME", "101"},       {"ZAPNIK_VOLUME", "-5"},
        {"ZAPNIK_VOLUME", "half"}, {"ZAPNIK_LOOK", "crt-blue"},    {"ZAPNIK_LOOK", "CRT"},
    };
    for (const auto& [name, value] : bad) {
        EXPECT_FALSE(read({{name, value}}, error)) << name << '=' << value;
        EXPECT_NE(error.find(name), std::string::npos) << error;
        EXPECT_NE(error.find(value), std::string::npos) << error;
    }
}

// A refused value comes back in the message, and a terminal would act on control characters in it.
// They are therefore shown as \x and two hex digits, a line break cannot start a new line, and a
// long value is cut.
TEST(Settings, RefusedValuesAreShownEscapedAndCut)
{
    struct Case {
        std::string value;
        std::string shown;
    };
    // The cut comes at 60 characters: 131000 x's become 60 and an ellipsis. In the last case the
    // bell is the 60th character, so it is still written out as \x07, and the "zz" after it is
    // lost. One literal is split before "31m" because a hex escape would otherwise take 3 and 1 as
    // more of its digits.
    const Case cases[] = {
        {"\x1b[2J", "\\x1B[2J"},
        {"on\nZAPNIK_OK", "on\\x0AZAPNIK_OK"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},  // UTF-8 shows as it is
        {"\xC2\x9B"
         "31m",
         "\\xC2\\x9B31m"},           // a C1 control written in UTF-8
        {"\xFF\xC3", "\\xFF\\xC3"},  // not UTF-8
        {std::string(131000, 'x'), std::string(60, 'x') + "\u2026"},
        {std::string(59, 'y') + "\x07zz", std::string(59, 'y') + "\\x07\u2026"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(read({{"ZAPNIK_SOUND", c.value}}, error));
        // The whole message is compared, so nothing may slip in before or after the escaped value.
        EXPECT_EQ(error, "ZAPNIK_SOUND must be on or off, not '" + c.shown + "'");
    }
    std::string error;
    // The key script has a parser and messages of its own, so its escaping is tested apart from
    // that of the settings. The raw escape byte must be gone and its written form must be there.
    EXPECT_FALSE(pc::KeyScript::parse("0:32 \x1b]0;x\x07", error));
    EXPECT_EQ(error.find('\x1b'), std::string::npos) << error;
    EXPECT_NE(error.find("\\x1B]0;x\\x07"), std::string::npos) << error;
}

// Every row of the settings table, held to what a setting needs to be usable, so that a row
// added carelessly fails here: its names, its help, the values its value name gives the user,
// a field of its own, and its way through the environment and the settings file.

// What a row's value name promises: "a|b|c" each of a, b and c, "N-M" both ends and not one
// more; a FILE... or a DIR any text. Other value names give no value to try: such a row has
// an example in kExamples.
struct Promise {
    std::vector<std::string> values;   // to be taken
    std::vector<std::string> refused;  // not to be
    bool named = false;                // the values are the value name's own
    bool range = false;                // from values[0] to values[1]
    // Set for rows that take whatever text they are given, so there is no value that they ought to
    // refuse.
    bool any_text = false;
    std::vector<std::string> extensions;  // a file name ending in one of these
};

// The key is the option without its dashes. A row is looked up here only after its value name has
// matched none of the known forms.
const std::map<std::string, std::string> kExamples = {{"time", "1000"}, {"keys", "0:32 10:0,72"}};

// The order of the branches matters. "FILE.mp4|FILE.webm" also contains a bar and also begins with
// FILE, so it has to be caught first, or its parts would be tried as literal values or as any file
// name.
Promise promise_of(const pc::SettingInfo& info)
{
    const std::string name = info.value_name;
    Promise p;
    std::smatch range;
    if (name.rfind("FILE.", 0) == 0 && name.find('|') != std::string::npos) {
        // File names of these kinds alone: FILE.mp4|FILE.webm.
        std::istringstream in(name);
        for (std::string kind; std::getline(in, kind, '|');) {
            // Drops the four letters of FILE and keeps the dot, so "FILE.mp4" gives ".mp4".
            p.extensions.push_back(kind.substr(4));
            // The space, the slash and the "=" are there on purpose: the value must come through
            // the settings file unchanged, where "=" also parts the name from the value.
            p.values.push_back(std::string("a folder/") + info.option + "=1" + kind.substr(4));
        }
        // One name with a wrong ending and one with no ending at all. The early return keeps
        // "garbage" from being added a second time below.
        p.refused = {std::string("a folder/") + info.option + "=1.out", "garbage"};
        return p;
    }
    if (name.find('|') != std::string::npos) {
        std::istringstream in(name);
        // "on|off" gives the two values on and off.
        for (std::string value; std::getline(in, value, '|');) p.values.push_back(value);
        p.named = true;
    } else if (std::regex_match(name, range, std::regex("(\\d+)-(\\d+)"))) {
        // For a value name of 0-100 the values are 0 and 100, and the refused one is 101. The
        // regex must match the whole name, so text with a range somewhere inside it is not taken
        // for one.
        p.values = {range[1], range[2]};
        p.refused = {std::to_string(std::stoul(range[2]) + 1)};
        p.named = p.range = true;
    } else if (name.rfind("FILE", 0) == 0 || name == "DIR") {
        p.values = {std::string("a folder/") + info.option + "=1.out"};  // its own for each row
        p.any_text = true;
    } else if (const auto it = kExamples.find(info.option); it != kExamples.end()) {
        // A row with neither a known form nor an example leaves values empty, which the test of
        // the values reports with a hint to add one.
        p.values = {it->second};
    }
    // Applies to lists, ranges and rows with an example alike: plain "garbage" must be refused by
    // each of them.
    if (!p.any_text) p.refused.push_back("garbage");
    return p;
}

TEST(SettingTable, EachRowIsNamedAsItsOptionAndShownInTheHelp)
{
    const std::string help = pc::help_text();
    std::set<std::string> options, variables;
    for (const pc::SettingInfo& info : pc::setting_table()) {
        // Strings are built from these pointers below, which null would break, so a row lacking
        // one ends the test. default_value and bare_value are not asked for, as null has a meaning
        // there.
        ASSERT_TRUE(info.variable && info.option && info.value_name && info.help && info.expected && info.apply)
            << "a row without " << (info.option ? info.option : "its option");
        SCOPED_TRACE(info.option);
        const std::string option = info.option;
        EXPECT_TRUE(std::regex_match(option, std::regex("[a-z][a-z0-9-]*")));
        std::string variable = "ZAPNIK_";
        // The variable follows from the option: capitals, with "_" for "-", so an option a-b would
        // need ZAPNIK_A_B.
        for (const char c : option) variable += c == '-' ? '_' : static_cast<char>(std::toupper(c));
        EXPECT_EQ(info.variable, variable);
        // insert gives false in second when the name was already in the set.
        EXPECT_TRUE(options.insert(option).second) << "two rows for --" << option;
        EXPECT_TRUE(variables.insert(info.variable).second) << "two rows for " << info.variable;
        // Addresses are compared, not contents: looking a row up by its id must lead to this very
        // row, so the ids and the order of the table have to agree.
        EXPECT_EQ(&pc::setting(info.id), &info) << "its id is another row's place in the table";
        for (const std::string text : {info.value_name, info.help, info.expected}) {
            EXPECT_NE(text, "");
            EXPECT_EQ(text.find('\n'), std::string::npos) << text;
        }
        const std::string value_name = info.value_name;
        // An option that may stand alone shows its value in brackets, as in --name[=on|off].
        // Others show --name=value.
        const std::string shown = "--" + option + (info.bare_value ? "[=" + value_name + "]" : "=" + value_name);
        const auto at = help.find("\n  " + shown);
        ASSERT_NE(at, std::string::npos) << shown << " in\n" << help;
        // The 3 is the newline and the two spaces in front of the option. White space must follow,
        // or a value name of 0-16 would be found inside a help line that says 0-160.
        EXPECT_TRUE(std::isspace(static_cast<unsigned char>(help[at + 3 + shown.size()]))) << shown << " in\n" << help;
        EXPECT_NE(help.find(std::string(info.help) + "\n"), std::string::npos) << info.help;
        EXPECT_NE(help.find(std::string("(") + info.variable + ")\n"), std::string::npos);
    }
}

// The default is written twice, as text in the table and as the initial value in pc::Settings.
// Applying the text to fresh settings must change nothing, or the two have drifted apart.
TEST(SettingTable, EachSettingSaysWhetherItIsKeptAndItsDefaultIsTheSettingsOwn)
{
    for (const pc::SettingInfo& info : pc::setting_table()) {
        EXPECT_NE(info.lifetime, pc::Lifetime::undecided)
            << info.option << ": its row says whether --save-config keeps it (Lifetime::kept) or not "
            << "(Lifetime::one_run), after its default_value as the settings file writes it (null: none)";
        // Null means the row has no default to write, so there is nothing to compare.
        if (info.default_value == nullptr) continue;
        pc::Settings s;
        std::string error;
        EXPECT_TRUE(info.apply(s, info.default_value, error)) << info.option;
        EXPECT_TRUE(s == pc::Settings{}) << info.option << " = " << info.default_value;
    }
}

TEST(SettingTable, EachRowTakesTheValuesItsValueNameGivesAndRefusesOthers)
{
    for (const pc::SettingInfo& info : pc::setting_table()) {
        SCOPED_TRACE(info.option);
        const Promise p = promise_of(info);
        ASSERT_FALSE(p.values.empty()) << "its value name '" << info.value_name
                                       << "' gives no value to try: give the row an example in kExamples";
        // Some value has to move the settings away from their defaults, or an apply that accepts
        // everything and stores nothing would pass. One is enough: where "off" is the default,
        // "off" changes nothing and "on" does.
        bool changes = false;
        for (const std::string& value : p.values) {
            pc::Settings s;
            std::string error;
            EXPECT_TRUE(info.apply(s, value, error)) << value << ": " << error;
            changes |= !(s == pc::Settings{});
            if (p.named) {
                // The text for a bad value must list what is allowed, so a value added to
                // value_name has to be added to expected as well.
                EXPECT_NE(std::string(info.expected).find(value), std::string::npos)
                    << "the message for a bad value names " << value;
            }
        }
        EXPECT_TRUE(changes) << "no value changes the settings";
        // Tells whether a default or a bare value is among those the value name gives. A range is
        // compared as numbers, since a default of 50 in 0-100 is neither of the two ends kept in
        // values. Null and rows without a list or range pass.
        const auto named = [&](const char* value) {
            if (!p.named || value == nullptr) return true;
            if (p.range)
                return std::stoul(value) >= std::stoul(p.values[0]) && std::stoul(value) <= std::stoul(p.values[1]);
            return std::find(p.values.begin(), p.values.end(), value) != p.values.end();
        };
        EXPECT_TRUE(named(info.default_value))
            << "the default " << info.default_value << " is not in " << info.value_name;
        EXPECT_TRUE(named(info.bare_value))
            << "--" << info.option << " alone is " << info.bare_value << ", not in " << info.value_name;

        for (const std::string& extension : p.extensions)
            EXPECT_NE(std::string(info.expected).find(extension), std::string::npos)
                << "the message for a bad value names " << extension;
        if (p.any_text) {
            EXPECT_EQ(std::string(info.expected), std::string(info.value_name) == "DIR" ? "a folder" : "a file name");
        }
        // A bad value is tried twice, straight through apply and then as a variable, because the
        // name and the value are put into the message outside apply.
        for (const std::string& bad : p.refused) {
            pc::Settings s;
            std::string why, error;
            EXPECT_FALSE(info.apply(s, bad, why)) << bad;
            EXPECT_FALSE(pc::resolve_settings({}, lookup_of({{info.variable, bad}}), {}, error)) << bad;
            EXPECT_NE(error.find(info.variable), std::string::npos) << error;
            EXPECT_NE(error.find(bad), std::string::npos) << error;
            // An apply that gives a reason of its own in why may word the message its own way.
            // With no reason given, the row's expected text has to be in it.
            if (why.empty()) {
                EXPECT_NE(error.find(info.expected), std::string::npos) << error;
            }
        }
    }
}

// Catches a row copied from another with its field left unchanged. Each row is paired with every
// other one, in both orders.
TEST(SettingTable, EachRowSetsASettingOfItsOwn)
{
    const auto table = pc::setting_table();
    for (const pc::SettingInfo& a : table) {
        // A value of a's that changes the settings: another row's values leave it in place.
        pc::Settings after_a;
        std::string a_value, error;
        for (const std::string& value : promise_of(a).values)
            if (pc::Settings s; a.apply(s, value, error) && !(s == pc::Settings{})) {
                // The first value that differs from the defaults is the one to use, since a lost
                // default would not be noticed.
                a_value = value;
                after_a = s;
                break;
            }
        if (a_value.empty()) continue;  // the test above fails for it
        for (const pc::SettingInfo& b : table) {
            // The same row is known by its address in the table.
            if (&b == &a) continue;
            std::vector<std::string> values = promise_of(b).values;
            // The default is tried too, because setting a row to its default also writes its field
            // and could undo another row's value.
            if (b.default_value != nullptr) values.push_back(b.default_value);
            for (const std::string& value : values) {
                pc::Settings s = after_a;
                b.apply(s, value, error);
                pc::Settings again = s;
                // After b has run, s differs from after_a in b's own field, so those two cannot be
                // compared. Instead a's value is applied once more: if a's field was left alone
                // this changes nothing. Had b = "on" overwritten a = "off" in a shared field, the
                // second "off" would make again differ from s.
                a.apply(again, a_value, error);
                EXPECT_TRUE(again == s) << "--" << b.option << "=" << value << " undoes --" << a.option << "="
                                        << a_value;
            }
        }
    }
}

// One value takes three roads, as an option, as a variable and as a line of a settings file, and
// must give the same settings by each.
TEST(SettingTable, EachRowGoesThroughTheEnvironmentAndTheSettingsFile)
{
    for (const pc::SettingInfo& info : pc::setting_table()) {
        for (const std::string& value : promise_of(info).values) {
            SCOPED_TRACE(std::string(info.option) + " = " + value);
            std::string error;
            // The option's value comes as a pair of the row's address and the text. The empty
            // lookup and the empty file leave it as the sole source.
            const auto given = pc::resolve_settings({{&info, value}}, lookup_of({}), {}, error);
            ASSERT_TRUE(given) << error;
            const auto by_variable = pc::resolve_settings({}, lookup_of({{info.variable, value}}), {}, error);
            ASSERT_TRUE(by_variable) << error;
            EXPECT_TRUE(by_variable->settings == given->settings);

            const std::string text = pc::settings_file_text(*given, pc::ConfigText::in_force);
            // The value stands in the text exactly as given, with no quotes or escapes, even for a
            // name such as "a folder/..." with a space and an "=" in it.
            EXPECT_NE(text.find("\n" + std::string(info.option) + " = " + value + "\n"), std::string::npos) << text;
            // Parsing works on the text in memory, and "zapnik.conf" is passed just as the file's
            // name, so nothing is written to disk.
            const auto file = pc::parse_settings_file(text, "zapnik.conf", error);
            ASSERT_TRUE(file) << error << "\n" << text;
            // Now the parsed file is the one source, so a value lost or altered in the text would
            // show as a difference from the option's settings.
            const auto back = pc::resolve_settings({}, lookup_of({}), *file, error);
            ASSERT_TRUE(back) << error;
            EXPECT_TRUE(back->settings == given->settings) << text;
        }
    }
}

}  // namespace
