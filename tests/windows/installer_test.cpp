// The installer (ZAPNIK_WINDOWS_SETUP) under Wine: silently, with the screensaver, it
// installs for the user into %LOCALAPPDATA%\Programs\Zapnik, with the Start menu's shortcuts,
// the entry in Installed apps and the screensaver chosen; the installed game runs and finds
// its data; the silent uninstall keeps the settings, gives back the screen saver chosen
// before, and leaves the prefix's files and the user's registry as they were. The uninstall
// a user clicks through asks before it removes the settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_text.h"
#include "tests/support/program_run.h"
#include "tests/support/window_session.h"
#include "tests/windows/pe_resources.h"
#include "tests/windows/wine_programs.h"
#include "tools/harness/x_session.h"

namespace {

using namespace wine_programs;
using file_text::slurp;

const char* const kEntriesKey = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::string kUninstallKey = std::string(kEntriesKey) + "\\Zapnik";
const char* const kDesktopKey = "HKCU\\Control Panel\\Desktop";

// The user's settings files as a test found them, put back when it ends, however it ends:
// the prefix serves the runs that follow.
class KeptFiles {
public:
    explicit KeptFiles(std::vector<fs::path> files) : files_(std::move(files))
    {
        for (const fs::path& file : files_)
            if (fs::exists(file)) text_[file] = slurp(file);
        if (!files_.empty()) folder_existed_ = fs::exists(files_.front().parent_path());
    }
    ~KeptFiles()
    {
        std::error_code ec;
        for (const fs::path& file : files_) {
            const auto kept = text_.find(file);
            if (kept == text_.end()) {
                fs::remove(file, ec);
                continue;
            }
            fs::create_directories(file.parent_path(), ec);
            std::ofstream(file, std::ios::binary) << kept->second;
        }
        if (!files_.empty() && !folder_existed_) fs::remove(files_.front().parent_path(), ec);
    }
    KeptFiles(const KeptFiles&) = delete;
    KeptFiles& operator=(const KeptFiles&) = delete;

private:
    std::vector<fs::path> files_;
    std::map<fs::path, std::string> text_;
    bool folder_existed_ = false;
};

int count_of(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The values of a registry key as `reg query` lists them: name -> data ("0x1" for a DWORD);
// empty when there is no such key.
std::map<std::string, std::string> registry_values(const fs::path& dir, const std::string& key)
{
    std::map<std::string, std::string> values;
    const auto r = program_run::run(dir, {"wine", "reg", "query", key}, under_wine());
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("    ", 0) != 0) continue;
        const auto type = line.find("    REG_", 4);
        if (type == std::string::npos) continue;
        const auto data = line.find("    ", type + 4);
        values[line.substr(4, type - 4)] = data == std::string::npos ? "" : line.substr(data + 4);
    }
    return values;
}

void set_registry_value(const fs::path& dir, const std::string& key, const std::string& name, const std::string* data)
{
    const auto r = data != nullptr
                       ? program_run::run(dir, {"wine", "reg", "add", key, "/v", name, "/d", *data, "/f"}, under_wine())
                       : program_run::run(dir, {"wine", "reg", "delete", key, "/v", name, "/f"}, under_wine());
    (void)r;  // deleting a value that is not there is no fault
}

// Every file and folder of the prefix's drive C:, but the uninstaller's copy of itself in
// the user's Temp folder (~nsuN.tmp), which it runs from so that it can remove the original.
std::set<std::string> drive_c(const fs::path& prefix)
{
    std::set<std::string> found;
    std::error_code ec;
    const fs::path root = prefix / "drive_c";
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string path = it->path().lexically_relative(root).string();
        if (path.find("/Temp/~nsu") == std::string::npos) found.insert(path);
    }
    return found;
}

// The user's registry (HKEY_CURRENT_USER) as regedit exports it.
std::string user_registry(const fs::path& dir)
{
    const auto r = program_run::run(dir, {"wine", "regedit", "/E", "user.reg", "HKEY_CURRENT_USER"}, under_wine());
    const std::string text = slurp(dir / "user.reg");
    fs::remove(dir / "user.reg");
    return r.status == 0 ? text : "";
}

std::string differences(const std::set<std::string>& before, const std::set<std::string>& after)
{
    std::string text;
    for (const auto& path : after)
        if (!before.contains(path)) text += "  made " + path + "\n";
    for (const auto& path : before)
        if (!after.contains(path)) text += "  removed " + path + "\n";
    return text;
}

// The keys and values of an export of regedit's (UTF-16) that one has and the other lacks,
// each value after its key; but Wine's own (Software\Wine), which Wine writes as it runs.
std::string registry_differences(const std::string& utf16_before, const std::string& utf16_after)
{
    auto entries = [](const std::string& utf16) {
        std::set<std::string> set;
        std::string line, key;
        auto take = [&] {
            if (line.rfind("[", 0) == 0) key = line;
            if (!line.empty() && key.find("\\Software\\Wine\\") == std::string::npos)
                set.insert(line == key ? key : key + " " + line);
            line.clear();
        };
        for (std::size_t i = 0; i + 1 < utf16.size(); i += 2) {
            const char c = utf16[i];
            if (c == '\n') take();
            else if (c != '\r') line += c;
        }
        take();
        return set;
    };
    return differences(entries(utf16_before), entries(utf16_after));
}

bool holds(const std::string& bytes, const std::string& ascii)
{
    std::string utf16;
    for (const char c : ascii) utf16 += {c, '\0'};
    return bytes.find(ascii) != std::string::npos || bytes.find(utf16) != std::string::npos;
}

// A shortcut names its target (as a path, or its folder and its name).
bool points_to(const fs::path& shortcut, const std::string& folder, const std::string& name)
{
    const std::string bytes = slurp(shortcut);
    return holds(bytes, name) && holds(bytes, folder);
}

// The folder of the install for the prefix's user.
fs::path install_folder(const fs::path& user) { return user / "AppData" / "Local" / "Programs" / "Zapnik"; }

fs::path menu_folder(const fs::path& user)
{
    return user / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Start Menu" / "Programs" / "Zapnik";
}

// What a run ended midway may have left in the prefix, which serves many runs; and the
// prefix as a new user's, with no folder for programs of the user's own and no entries in
// Installed apps, when those that are there are empty.
void clear_earlier_install(const fs::path& dir, const fs::path& user)
{
    fs::remove_all(install_folder(user));
    fs::remove_all(menu_folder(user));
    program_run::run(dir, {"wine", "reg", "delete", kUninstallKey, "/f"}, under_wine());
    std::error_code ec;
    fs::remove(install_folder(user).parent_path(), ec);
    const auto entries = program_run::run(dir, {"wine", "reg", "query", kEntriesKey}, under_wine());
    if (entries.status == 0 && entries.out.find("    ") == std::string::npos && count_of(entries.out, "HKEY_") == 1)
        program_run::run(dir, {"wine", "reg", "delete", kEntriesKey, "/f"}, under_wine());
}

// The uninstaller's copies of itself in the user's Temp folder, left for Windows to clear.
void remove_uninstaller_copies(const fs::path& user)
{
    std::error_code ec;
    for (const auto& temp : fs::directory_iterator(user / "Temp", ec))
        if (temp.path().filename().string().rfind("~nsu", 0) == 0) fs::remove_all(temp.path(), ec);
}

TEST_F(Wine, TheInstallerInstallsForTheUserAndTheUninstallerTakesAwayWhatItMade)
{
    const char* setup = std::getenv("ZAPNIK_WINDOWS_SETUP");
    ASSERT_NE(setup, nullptr) << "ZAPNIK_WINDOWS_SETUP names no installer";
    const fs::path user = wine_user_folder();
    ASSERT_FALSE(user.empty()) << "no user folder in the Wine prefix";
    const fs::path prefix = std::getenv("WINEPREFIX");
    const fs::path installed = install_folder(user);
    const fs::path menu = menu_folder(user);
    const std::string windows_folder = "C:\\users\\" + user.filename().string() + "\\AppData\\Local\\Programs\\Zapnik";
    clear_earlier_install(dir, user);
    // A screen saver chosen before, to be given back; and settings of the user's, to be kept.
    const std::map<std::string, std::string> desktop_before = registry_values(dir, kDesktopKey);
    const std::string earlier_saver = "C:\\windows\\system32\\earlier.scr";
    set_registry_value(dir, kDesktopKey, "SCRNSAVE.EXE", &earlier_saver);
    const fs::path settings = wine_app_data() / "zapnik" / "zapnik.conf";
    const KeptFiles kept({settings});
    const bool had_settings = fs::exists(settings);
    if (!had_settings) {
        fs::create_directories(settings.parent_path());
        std::ofstream(settings) << "bugs = 3\r\n";
    }
    const std::set<std::string> files_before = drive_c(prefix);
    const std::string registry_before = user_registry(dir);
    ASSERT_FALSE(registry_before.empty());

    const auto install = program_run::run(dir, wine(setup, {"/S", "/SCREENSAVER"}), under_wine());
    ASSERT_EQ(install.status, 0) << install.err;
    for (const char* file : {"zapnik.exe", "zapnik.com", "zapnik.scr", "zapnik-image.exe", "znk.001", "znk.002",
                             "znk.003", "README.txt", "LICENSE.txt", "COPYRIGHT.txt", "GPL-2.txt", "uninstall.exe"})
        EXPECT_TRUE(fs::is_regular_file(installed / file)) << file;
    // The uninstaller, which the install writes, has the installer's icon: 16 to 256 pixels.
    auto icon = pe_resources::group_icon_images(pe_resources::read(slurp(installed / "uninstall.exe")));
    std::sort(icon.begin(), icon.end(), [](const auto& a, const auto& b) { return a.size < b.size; });
    EXPECT_EQ(icon.size(), 10u);
    EXPECT_TRUE(!icon.empty() && icon.front().size == 16 && icon.back().size == 256 && icon.back().png);
    EXPECT_TRUE(points_to(menu / "Zapnik.lnk", windows_folder, "zapnik.exe"));
    EXPECT_TRUE(points_to(menu / "Zapnik README.lnk", windows_folder, "README.txt"));

    const auto entry = registry_values(dir, kUninstallKey);
    const std::map<std::string, std::string> expected{
        {"DisplayName", "Zapnik"},
        {"DisplayVersion", ZAPNIK_VERSION},
        {"Publisher", "The Zapnik developers"},
        {"DisplayIcon", windows_folder + "\\zapnik.exe,0"},
        {"InstallLocation", windows_folder},
        {"UninstallString", "\"" + windows_folder + "\\uninstall.exe\""},
        {"QuietUninstallString", "\"" + windows_folder + "\\uninstall.exe\" /S"},
        {"NoModify", "0x1"},
        {"NoRepair", "0x1"},
        {"PreviousScreenSaver", earlier_saver},
    };
    for (const auto& [name, value] : expected) EXPECT_EQ(entry.count(name) ? entry.at(name) : "(none)", value) << name;
    std::uintmax_t bytes = 0;
    for (const auto& file : fs::directory_iterator(installed)) bytes += file.file_size();
    const long size_kb = entry.count("EstimatedSize") ? std::strtol(entry.at("EstimatedSize").c_str(), nullptr, 16) : 0;
    EXPECT_NEAR(size_kb, static_cast<double>(bytes) / 1024, 16) << "EstimatedSize";
    EXPECT_EQ(registry_values(dir, kDesktopKey)["SCRNSAVE.EXE"], windows_folder + "\\zapnik.scr");

    // The installed game runs from elsewhere, with its data from its own folder.
    const std::vector<std::string> play{"--no-config", "--clock=virtual", "--time=7", "--keys=0:32 1000:113"};
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(elsewhere);
    const auto native_run = program_run::run(dir, native(play), {});
    const auto installed_run =
        program_run::run(elsewhere, wine((installed / "zapnik.exe").string(), play), under_wine());
    EXPECT_EQ(installed_run.status, 0) << installed_run.err;
    EXPECT_TRUE(installed_run.out == native_run.out) << installed_run.out;

    // The silent uninstall runs from a copy of itself, and ends after the original.
    const auto uninstall = program_run::run(dir, wine((installed / "uninstall.exe").string(), {"/S"}), under_wine());
    EXPECT_EQ(uninstall.status, 0) << uninstall.err;
    EXPECT_TRUE(xsession::wait_until([&] { return !fs::exists(installed); }, 20)) << "the folder is still there";
    EXPECT_TRUE(xsession::wait_until([&] { return registry_values(dir, kUninstallKey).empty(); }, 10));
    EXPECT_TRUE(fs::exists(settings)) << "a silent uninstall removed the settings";
    EXPECT_EQ(registry_values(dir, kDesktopKey)["SCRNSAVE.EXE"], earlier_saver);
    EXPECT_EQ(differences(files_before, drive_c(prefix)), "") << "files the uninstall left or took";
    EXPECT_EQ(registry_differences(registry_before, user_registry(dir)), "") << "the user's registry";

    // The prefix as it was.
    const auto saver_before = desktop_before.find("SCRNSAVE.EXE");
    set_registry_value(dir, kDesktopKey, "SCRNSAVE.EXE",
                       saver_before == desktop_before.end() ? nullptr : &saver_before->second);
    remove_uninstaller_copies(user);
}

TEST_F(Wine, TheUninstallerAsksBeforeItRemovesTheSettings)
{
    const char* setup = std::getenv("ZAPNIK_WINDOWS_SETUP");
    ASSERT_NE(setup, nullptr) << "ZAPNIK_WINDOWS_SETUP names no installer";
    const fs::path user = wine_user_folder();
    ASSERT_FALSE(user.empty()) << "no user folder in the Wine prefix";
    clear_earlier_install(dir, user);
    // The settings there are now, given back at the end: the uninstall removes both files.
    const fs::path settings = wine_app_data() / "zapnik" / "zapnik.conf";
    const fs::path screensaver_settings = settings.parent_path() / "screensaver.conf";
    const KeptFiles kept({settings, screensaver_settings});
    fs::create_directories(settings.parent_path());
    std::ofstream(settings) << "bugs = 3\r\n";

    ASSERT_EQ(program_run::run(dir, wine(setup, {"/S"}), under_wine()).status, 0);
    window_session::Program p(dir, under_wine(), wine((install_folder(user) / "uninstall.exe").string()));
    // Uninstall on the first page; Yes to the question; Close on the last.
    const Window uninstaller = x->find_window("Zapnik Uninstall", 20);
    ASSERT_NE(uninstaller, 0u);
    ASSERT_TRUE(x->key(uninstaller, "Return"));
    const Window question = x->find_window("Zapnik Uninstall$", 20);
    ASSERT_NE(question, 0u) << "no question";
    EXPECT_TRUE(fs::exists(settings)) << "the settings went before the answer";
    ASSERT_TRUE(x->key(question, "y"));
    EXPECT_TRUE(xsession::wait_until([&] { return !fs::exists(settings); }, 10)) << "the settings are still there";
    EXPECT_FALSE(fs::exists(install_folder(user)));
    // Close, once the last page has it (Enter until the window goes).
    bool closed = false;
    for (int tries = 0; tries < 10 && !closed; ++tries) {
        x->key(uninstaller, "Return");
        closed = xsession::wait_until([&] { return x->find_window("Zapnik Uninstall", 0) == 0; }, 1);
    }
    EXPECT_TRUE(closed) << "the uninstaller's window stays";
    EXPECT_EQ(p.wait(10), 0);

    remove_uninstaller_copies(user);
}

}  // namespace
