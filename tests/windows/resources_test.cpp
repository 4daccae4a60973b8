// What Windows reads of the Windows programs before they run, and what it gives them: each
// program, the screensaver, the console launcher and the installer carry the bug's icon at
// every size Windows shows, 16 to 256 pixels (the 256 as PNG), as does the icon file they
// are made from (ZAPNIK_WINDOWS_ICON); the programs carry the manifest that asks for the
// UTF-8 code page, and their version; and with it the picture tool reads and writes in a
// folder whose name code page 1252 cannot spell.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/file_text.h"
#include "tests/support/program_run.h"
#include "tests/windows/pe_resources.h"
#include "tests/windows/wine_programs.h"

namespace {

using namespace wine_programs;
using file_text::slurp;

constexpr int kIconSizes[] = {16, 20, 24, 32, 40, 48, 64, 96, 128, 256};

std::string sizes_of(const std::vector<pe_resources::IconImage>& images)
{
    std::string text;
    for (const auto& image : images)
        text += std::to_string(image.size) + (image.png ? "png" : "") + "x" + std::to_string(image.bits) + " ";
    return text;
}

std::string expected_sizes()
{
    std::string text;
    for (const int size : kIconSizes) text += std::to_string(size) + (size == 256 ? "png" : "") + "x32 ";
    return text;
}

TEST(WindowsResources, EveryProgramTheInstallerAndTheIconFileHoldTheIconFrom16To256Pixels)
{
    std::vector<std::string> programs;
    for (const char* name : {"zapnik.exe", "zapnik.com", "zapnik.scr", "zapnik-image.exe"})
        programs.push_back(windows_program(name));
    const char* setup = std::getenv("ZAPNIK_WINDOWS_SETUP");
    ASSERT_NE(setup, nullptr) << "ZAPNIK_WINDOWS_SETUP names no installer";
    programs.push_back(setup);
    for (const std::string& program : programs) {
        const std::string bytes = slurp(program);
        ASSERT_FALSE(bytes.empty()) << program;
        auto images = pe_resources::group_icon_images(pe_resources::read(bytes));
        // Windows picks by size, whatever the order: the installer's come largest first.
        std::sort(images.begin(), images.end(), [](const auto& a, const auto& b) { return a.size < b.size; });
        EXPECT_EQ(sizes_of(images), expected_sizes()) << program;
    }
    const char* icon = std::getenv("ZAPNIK_WINDOWS_ICON");
    ASSERT_NE(icon, nullptr) << "ZAPNIK_WINDOWS_ICON names no icon file";
    EXPECT_EQ(sizes_of(pe_resources::ico_images(slurp(icon))), expected_sizes()) << icon;
}

// name as UTF-16, as the version's strings are.
std::string utf16(const std::string& ascii)
{
    std::string text;
    for (const char c : ascii) text += {c, '\0'};
    return text;
}

TEST(WindowsResources, EveryProgramHasTheManifestWithTheUtf8CodePageAndItsVersion)
{
    for (const char* name : {"zapnik.exe", "zapnik.com", "zapnik.scr", "zapnik-image.exe"}) {
        SCOPED_TRACE(name);
        const auto resources = pe_resources::read(slurp(windows_program(name)));
        const auto manifest = resources.find(pe_resources::kManifest);
        ASSERT_NE(manifest, resources.end());
        ASSERT_FALSE(manifest->second.empty());
        const std::string& text = manifest->second.begin()->second;
        EXPECT_NE(text.find(">UTF-8</activeCodePage>"), std::string::npos) << text;
        const auto version = resources.find(pe_resources::kVersion);
        ASSERT_NE(version, resources.end());
        ASSERT_FALSE(version->second.empty());
        const std::string& info = version->second.begin()->second;
        EXPECT_NE(info.find(utf16("OriginalFilename") + std::string(2, '\0') + utf16(name)), std::string::npos);
        EXPECT_NE(info.find(utf16(ZAPNIK_VERSION)), std::string::npos);
    }
}

// Wine takes the code page from the Unix locale: C.UTF-8 gives Windows' 1252, with the
// Unix file names read as UTF-8.
TEST_F(Wine, ThePictureToolReadsAndWritesInAFolderThatTheCodePageCannotSpell)
{
    const Settings code_page_1252 = under_wine({{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}});
    const auto code_page = program_run::run(dir,
                                            {"wine", "reg", "query",
                                             "HKLM\\System\\CurrentControlSet\\Control\\Nls\\CodePage", "/v", "ACP"},
                                            code_page_1252);
    ASSERT_NE(code_page.out.find("1252"), std::string::npos) << code_page.out;

    const fs::path pictures = dir / "\xD0\x9A\xD0\xB0\xD1\x80\xD1\x82\xD0\xB8\xD0\xBD\xD0\xBA\xD0\xB8";  // "Картинки"
    fs::create_directories(pictures);
    fs::copy_file(dir / "znk.002", pictures / "znk.001");
    const std::string folder = windows_path(pictures);

    const auto info = program_run::run(dir, wine("zapnik-image.exe", {"info", folder + "\\znk.001"}), code_page_1252);
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("loads: yes"), std::string::npos) << info.out;

    // Decoded to a picture and encoded again there: the same data file.
    const auto decoded =
        program_run::run(dir, wine("zapnik-image.exe", {"decode", folder + "\\znk.001", folder + "\\bug.png"}),
                         code_page_1252);
    EXPECT_EQ(decoded.status, 0) << decoded.err;
    const auto encoded =
        program_run::run(dir, wine("zapnik-image.exe", {"encode", folder + "\\bug.png", folder + "\\again.002"}),
                         code_page_1252);
    EXPECT_EQ(encoded.status, 0) << encoded.err;
    EXPECT_TRUE(slurp(pictures / "again.002") == slurp(dir / "znk.002")) << "the data file made again differs";
}

}  // namespace
