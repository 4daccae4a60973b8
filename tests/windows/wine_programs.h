// What the tests of the Windows programs under Wine share: the Windows build's programs
// (ZAPNIK_WINDOWS_BIN), the settings every Wine process gets, the commands that start a
// program under Wine or the native program, the run's one X server (wine_test.cpp's main
// starts it, and Wine's desktop on it), a test's folder with the data files, and the
// folders of the prefix's user.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/test_folder.h"
#include "tools/harness/x_session.h"

namespace wine_programs {

namespace fs = std::filesystem;
using Settings = std::map<std::string, std::string>;

inline xsession::XSession* x = nullptr;  // one X server for the whole run

inline std::string windows_program(const std::string& name)
{
    const char* bin = std::getenv("ZAPNIK_WINDOWS_BIN");
    return bin != nullptr ? std::string(bin) + "/" + name : name;
}

// Wine without .NET and the HTML engine, which the programs do not use, and without the
// menu builder, which would copy each shortcut made in the prefix into the Unix user's
// desktop menus (outside the test's folders).
inline constexpr const char* kNoWineExtras = "mscoree,mshtml=;winemenubuilder.exe=d";

// What every Wine process gets: the prefix, the X server, and no messages of Wine's own.
inline Settings under_wine(Settings settings = {})
{
    for (const char* name : {"WINEPREFIX", "DISPLAY"})
        if (const char* value = std::getenv(name)) settings.emplace(name, value);
    settings.emplace("WINEDEBUG", "-all");
    settings.emplace("WINEDLLOVERRIDES", kNoWineExtras);
    return settings;
}

// The command that starts a Windows program (through env, which finds wine on PATH); a
// program given with a folder is taken as it is, else from the Windows build.
inline std::vector<std::string> wine(const std::string& program, std::vector<std::string> args = {})
{
    const bool named_alone = program.find('/') == std::string::npos;
    args.insert(args.begin(), {"wine", named_alone ? windows_program(program) : program});
    return args;
}

// A Unix path as Windows programs under Wine name it (drive Z: is the root).
inline std::string windows_path(const fs::path& path)
{
    std::string text = "Z:" + fs::absolute(path).lexically_normal().string();
    for (char& c : text)
        if (c == '/') c = '\\';
    return text;
}

inline std::vector<std::string> native(std::vector<std::string> args = {})
{
    args.insert(args.begin(), ZAPNIK_NATIVE);
    return args;
}

class Wine : public test_folder::Test {
protected:
    void SetUp() override
    {
        test_folder::Test::SetUp();
        ASSERT_TRUE(fs::exists(windows_program("zapnik.exe"))) << "ZAPNIK_WINDOWS_BIN names no Windows build";
        for (const char* name : {"znk.001", "znk.002", "znk.003"})
            fs::copy_file(fs::path(ZAPNIK_DATA) / name, dir / name);
    }

    fs::path folder(const std::string& name) const
    {
        fs::create_directories(dir / name);
        for (const char* file : {"znk.001", "znk.002", "znk.003"})
            fs::copy_file(dir / file, dir / name / file, fs::copy_options::skip_existing);
        return dir / name;
    }
};

// The prefix's user's folder (drive_c/users/NAME), which Wine names for the Unix user.
inline fs::path wine_user_folder()
{
    const char* prefix = std::getenv("WINEPREFIX");
    std::error_code ec;
    if (prefix != nullptr)
        for (const auto& user : fs::directory_iterator(fs::path(prefix) / "drive_c" / "users", ec))
            if (fs::exists(user.path() / "AppData" / "Roaming")) return user.path();
    return {};
}

// Wine sets APPDATA itself, to the folder its prefix gives the user.
inline fs::path wine_app_data()
{
    const fs::path user = wine_user_folder();
    return user.empty() ? user : user / "AppData" / "Roaming";
}

}  // namespace wine_programs
