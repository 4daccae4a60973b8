// The run's outputs and the files they name: two outputs never share one file, whatever
// names lead to it; and however many stop signals come, every output is complete.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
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
    fs::create_symlink("later.webm", dir / "to-later.webm");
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
        {{"--video=F.mp4", "--wav=F.mp4"}, {}, "--wav and --video name one file ('F.mp4')"},
        {{"--video=to-later.webm", "--gif=later.webm"},
         {},
         "--gif and --video name one file ('later.webm' and 'to-later.webm')"},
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

// Closing the terminal sends SIGHUP, then SIGCONT and SIGHUP again; a user may press Ctrl+C
// more than once. However many stop signals come, the program ends by the first with every
// output whole: the recorded run, the snapshot, the WAV and the GIF.
TEST_F(OutputFiles, EveryOutputIsCompleteHoweverManyStopSignalsCome)
{
    program_run::Launch how;
    how.signal_after_ms = 500;
    how.signal = SIGHUP;
    how.more_signals = {SIGCONT, SIGHUP, SIGINT, SIGHUP, SIGTERM, SIGHUP, SIGINT};
    how.give_up_after_ms = 20000;
    const auto r = program_run::run(dir, {},
                                    {{"ZAPNIK_FPS", "200"},
                                     {"ZAPNIK_KEYS", "0:32"},
                                     {"ZAPNIK_RECORD", "run.txt"},
                                     {"ZAPNIK_SNAPSHOT", "end.png"},
                                     {"ZAPNIK_WAV", "run.wav"},
                                     {"ZAPNIK_GIF", "run.gif"}},
                                    how);
    EXPECT_EQ(r.status, 128 + SIGHUP) << r.err;
    EXPECT_NE(r.out.find("You fried "), std::string::npos) << r.out;
    const std::string run_text = slurp(dir / "run.txt");
    EXPECT_EQ(run_text.rfind("# A recorded run of zapnik", 0), 0u) << run_text;
    EXPECT_NE(run_text.find(" signal 1\n"), std::string::npos) << run_text;
    const std::string png = slurp(dir / "end.png");
    ASSERT_GT(png.size(), 20u) << "no snapshot";
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND") << "the snapshot is cut short";
    const std::string wav = slurp(dir / "run.wav");
    ASSERT_GT(wav.size(), 44u) << "no sound recorded";
    const auto le32 = [&](std::size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(wav[at]) | static_cast<uint8_t>(wav[at + 1]) << 8 |
                                     static_cast<uint8_t>(wav[at + 2]) << 16 | static_cast<uint8_t>(wav[at + 3]) << 24);
    };
    EXPECT_EQ(le32(4), wav.size() - 8) << "the WAV's header was not brought up to its end";
    EXPECT_EQ(le32(40), wav.size() - 44);
    const std::string gif = slurp(dir / "run.gif");
    ASSERT_FALSE(gif.empty());
    EXPECT_EQ(gif.back(), ';');
}

// An output whose reader has stopped reading holds the end; a second signal stops that wait,
// and the files are still completed.
TEST_F(OutputFiles, ASecondSignalStopsTheWaitForAReaderAndTheFilesAreStillWhole)
{
    const auto fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    program_run::Launch how;
    how.signal_after_ms = 700;
    how.signal = SIGINT;
    how.more_signals = {SIGTERM};
    how.give_up_after_ms = 10000;
    const auto r = program_run::run(
        dir, {}, {{"ZAPNIK_KEYS", "0:32"}, {"ZAPNIK_FPS", "0"}, {"ZAPNIK_TRACE", "fifo"}, {"ZAPNIK_RECORD", "run.txt"}},
        how);
    ::close(reader);
    EXPECT_EQ(r.status, 128 + SIGINT) << r.err;
    const std::string run_text = slurp(dir / "run.txt");
    EXPECT_NE(run_text.find(" signal 2\n"), std::string::npos) << "the recorded run is lost: " << run_text;
}

}  // namespace
