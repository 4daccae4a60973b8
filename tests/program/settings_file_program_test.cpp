// The settings file seen from the built program: a bad one stops it before anything starts,
// and what --save-config keeps is what the next run uses.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/program_run.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using program_run::run;

class ProgramSettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = test_folder::fresh("conf");
    }
    void TearDown() override { fs::remove_all(home); }

    fs::path usual_file() const { return home / ".config" / "zapnik" / "zapnik.conf"; }

    fs::path home;
};

TEST_F(ProgramSettingsFile, ABadLineStopsTheProgramBeforeAnythingStarts)
{
    fs::create_directories(usual_file().parent_path());
    std::ofstream(usual_file()) << "# mine\nfps = 30\nscale = big\n";
    const auto r = run(home, {}, {{"HOME", home.string()}});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "") << "the title was printed";
    EXPECT_EQ(r.err.rfind("zapnik: " + usual_file().string() + ":3: scale", 0), 0u) << r.err;
}

// A setting of a newer version (or a typo) is said in one line, and the program goes on.
TEST_F(ProgramSettingsFile, AnUnknownNameIsSaidAndLeftOut)
{
    fs::create_directories(usual_file().parent_path());
    std::ofstream(usual_file()) << "# mine\nfps = 30\nzoom = 2\n";
    const auto r = run(home, {}, {{"HOME", home.string()}, {"ZAPNIK_KEYS", "0:32 5:113"}, {"ZAPNIK_CLOCK", "virtual"}});
    EXPECT_EQ(r.status, 1) << "the test folder has no data files: " << r.err;
    EXPECT_EQ(r.err.rfind("zapnik: " + usual_file().string() +
                              ":3: unknown setting 'zoom', left out (zapnik --help lists the settings)\n", 0),
              0u)
        << r.err;
    EXPECT_NE(r.out.find("Cannot open ZNK.001"), std::string::npos) << "the game did not start: " << r.out;
}

TEST_F(ProgramSettingsFile, SavedPreferencesAreTheNextRunsAndSayWhere)
{
    const auto saved = run(home, {"--look=crt", "--scale=2", "--adapter=ega", "--save-config"}, {{"HOME", home.string()}});
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(saved.out, "Saved the settings in " + usual_file().string() + "\n");
    ASSERT_TRUE(fs::is_regular_file(usual_file()));

    const auto printed = run(home, {"--print-config"}, {{"HOME", home.string()}, {"ZAPNIK_FPS", "30"}});
    ASSERT_EQ(printed.status, 0) << printed.err;
    EXPECT_NE(printed.out.find("\nscale = 2\n"), std::string::npos) << printed.out;
    EXPECT_NE(printed.out.find("\nlook = crt\n"), std::string::npos) << printed.out;
    EXPECT_NE(printed.out.find("# from ZAPNIK_FPS\nfps = 30\n"), std::string::npos) << printed.out;
    EXPECT_NE(printed.out.find("# from " + usual_file().string() + ", line"), std::string::npos) << printed.out;
    EXPECT_NE(printed.out.find("\n# default\nfullscreen = off\n"), std::string::npos) << printed.out;
}

}  // namespace
