// The run's outputs and the files they name: two outputs never share one file, whatever
// names lead to it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/test_folder.h"
#include "tools/harness/pictures.h"

namespace {

namespace fs = std::filesystem;
using program_run::lines_of;
using program_run::run;
using program_run::slurp;

class OutputFiles : public test_folder::Test {
protected:
    void SetUp() override
    {
        test_folder::Test::SetUp();
        write_bytes("znk.001", testing_pictures::solid_picture(300, 220, 1));
        write_bytes("znk.002", testing_pictures::solid_picture(16, 12, 4));
        write_bytes("znk.003", testing_pictures::solid_picture(16, 12, 14));
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir)) found.push_back(entry.path().filename());
        std::sort(found.begin(), found.end());
        return found;
    }
};

// The same file for two outputs would mix both in it: refused at the start (status 2),
// naming both settings, with nothing made or changed. One file is the same name, another
// name of it (./F, a link, a hard link), or one path once made plain when it is not there.
TEST_F(OutputFiles, TwoOutputsOntoOneFileAreRefusedAtTheStart)
{
    std::ofstream(dir / "kept") << "kept";
    fs::create_hard_link(dir / "kept", dir / "also-kept");
    fs::create_symlink("kept", dir / "to-kept");
    fs::create_symlink("later", dir / "to-later");
    fs::create_directories(dir / "sub");
    fs::create_symlink("sub", dir / "to-sub");
    const struct {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        const char* said;  // after "zapnik: "
    } cases[] = {
        {{"--wav=F", "--gif=F"}, {}, "--wav and --gif name one file ('F')"},
        {{"--trace=F"}, {{"ZAPNIK_RECORD", "./F"}}, "--trace and ZAPNIK_RECORD name one file ('F' and './F')"},
        {{"--snapshot=sub/../F", "--gif=F"}, {}, "--snapshot and --gif name one file ('sub/../F' and 'F')"},
        {{"--wav=to-sub/F", "--record=sub/F"}, {}, "--wav and --record name one file ('to-sub/F' and 'sub/F')"},
        {{"--wav=to-later", "--trace=later"}, {}, "--trace and --wav name one file ('later' and 'to-later')"},
        {{"--gif=also-kept", "--record=kept"}, {}, "--gif and --record name one file ('also-kept' and 'kept')"},
        {{"--snapshot=to-kept", "--trace=kept"}, {}, "--trace and --snapshot name one file ('kept' and 'to-kept')"},
    };
    const std::vector<std::string> before = names();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        auto env = c.env;
        env.emplace("ZAPNIK_CLOCK", "virtual");
        env.emplace("ZAPNIK_KEYS", "0:32 5:13");
        const auto r = run(dir, c.args, env);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "") << "the run started";
        EXPECT_EQ(lines_of(r.err),
                  std::vector<std::string>{std::string("zapnik: ") + c.said + ": each output needs a file of its own"});
        EXPECT_EQ(names(), before) << "a file was made";
        EXPECT_EQ(slurp(dir / "kept"), "kept");
    }
    // Outputs of their own, and a device that takes what each writes, are no clash.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--wav=a.wav", "--gif=a.gif"},
                                                 std::vector<std::string>{"--wav=/dev/null", "--gif=/dev/null"}}) {
        const auto r = run(dir, args, {{"ZAPNIK_CLOCK", "virtual"}, {"ZAPNIK_KEYS", "0:32 5:13"}});
        EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
        EXPECT_EQ(r.err, "");
    }
}

}  // namespace
