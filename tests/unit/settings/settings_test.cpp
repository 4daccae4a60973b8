#include "pc/settings/setting_sources.h"

#include <gtest/gtest.h>

#include <map>

#include "pc/formats/key_script.h"

namespace {

std::optional<pc::Settings> read(const std::map<std::string, std::string>& env, std::string& error)
{
    return pc::read_settings(
        [&](const char* name) -> std::optional<std::string> {
            const auto it = env.find(name);
            if (it == env.end()) return std::nullopt;
            return it->second;
        },
        error);
}

TEST(Settings, DefaultsWithNothingSet)
{
    std::string error;
    const auto s = read({}, error);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->adapter, pc::Adapter::vga);
    EXPECT_FALSE(s->virtual_clock);
    EXPECT_FALSE(s->fixed_time);
    EXPECT_EQ(s->fps, 60u);
}

TEST(Settings, ReadsEveryValue)
{
    std::string error;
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
    const std::pair<const char*, const char*> bad[] = {
        {"ZAPNIK_ADAPTER", "cga"}, {"ZAPNIK_CLOCK", "fast"},  {"ZAPNIK_TIME", "-1"},
        {"ZAPNIK_TIME", "4294967296"}, {"ZAPNIK_FPS", "sixty"}, {"ZAPNIK_FPS", "1001"},
        {"ZAPNIK_DISPLAY", "tv"},
    };
    for (const auto& [name, value] : bad) {
        std::string error;
        EXPECT_FALSE(read({{name, value}}, error)) << name << '=' << value;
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
    const auto s = read({{"ZAPNIK_DISPLAY", "headless"}, {"ZAPNIK_SCALE", "3"}, {"ZAPNIK_FULLSCREEN", "on"},
                         {"ZAPNIK_SOUND", "off"}, {"ZAPNIK_VOLUME", "100"}, {"ZAPNIK_WAV", "run.wav"},
                         {"ZAPNIK_LOOK", "crt-amber"}},
                        error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->display, pc::DisplayKind::headless);
    EXPECT_EQ(s->scale, 3u);
    EXPECT_TRUE(s->fullscreen);
    EXPECT_FALSE(s->sound);
    EXPECT_EQ(s->volume, 100u);
    EXPECT_EQ(read({{"ZAPNIK_VOLUME", "0"}}, error)->volume, 0u);
    EXPECT_EQ(s->wav_path, "run.wav");
    EXPECT_EQ(s->look, pc::Look::crt_amber);

    const std::pair<const char*, const char*> bad[] = {
        {"ZAPNIK_SCALE", "abc"}, {"ZAPNIK_SCALE", "17"},      {"ZAPNIK_SCALE", "-1"}, {"ZAPNIK_SCALE", "2x"},
        {"ZAPNIK_FULLSCREEN", "maybe"}, {"ZAPNIK_SOUND", "loud"}, {"ZAPNIK_DISPLAY", "tv"},
        {"ZAPNIK_VOLUME", "101"}, {"ZAPNIK_VOLUME", "-5"}, {"ZAPNIK_VOLUME", "half"},
        {"ZAPNIK_LOOK", "crt-blue"}, {"ZAPNIK_LOOK", "CRT"},
    };
    for (const auto& [name, value] : bad) {
        EXPECT_FALSE(read({{name, value}}, error)) << name << '=' << value;
        EXPECT_NE(error.find(name), std::string::npos) << error;
        EXPECT_NE(error.find(value), std::string::npos) << error;
    }
}

TEST(Settings, RefusedValuesAreShownEscapedAndCut)
{
    struct Case {
        std::string value;
        std::string shown;
    };
    const Case cases[] = {
        {"\x1b[2J", "\\x1B[2J"},
        {"on\nZAPNIK_OK", "on\\x0AZAPNIK_OK"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},           // UTF-8 shows as it is
        {"\xC2\x9B" "31m", "\\xC2\\x9B31m"},        // a C1 control written in UTF-8
        {"\xFF\xC3", "\\xFF\\xC3"},               // not UTF-8
        {std::string(131000, 'x'), std::string(60, 'x') + "\u2026"},
        {std::string(59, 'y') + "\x07zz", std::string(59, 'y') + "\\x07\u2026"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(read({{"ZAPNIK_SOUND", c.value}}, error));
        EXPECT_EQ(error, "ZAPNIK_SOUND must be on or off, not '" + c.shown + "'");
    }
    std::string error;
    EXPECT_FALSE(pc::KeyScript::parse("0:32 \x1b]0;x\x07", error));
    EXPECT_EQ(error.find('\x1b'), std::string::npos) << error;
    EXPECT_NE(error.find("\\x1B]0;x\\x07"), std::string::npos) << error;
}

}  // namespace
