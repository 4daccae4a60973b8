// A run that dies early (killed, as a crash or the machine going down would end it): the
// outputs written at the end keep the files they replace, the streamed ones are whole files
// up to about the last second.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <set>

#include "tests/support/gif_reading.h"
#include "tests/support/program_run.h"
#include "tests/support/test_folder.h"
#include "tools/harness/pictures.h"

namespace {

namespace fs = std::filesystem;
using testing_pictures::make_picture;

class EarlyEnd : public test_folder::Test {
protected:
    void SetUp() override
    {
        test_folder::Test::SetUp();
        // No zapper to fry bugs on: the speaker stays silent, so the WAV file has only
        // silence, which no tone brings out.
        write("znk.001", make_picture(300, 220, [](int, int r) { return r < 20 ? 1 : 0; }));
        const auto sprite =
            make_picture(16, 12, [](int c, int r) { return (c == 0 || c == 15) && (r == 0 || r == 11) ? 0 : 4; });
        write("znk.002", sprite);
        write("znk.003", sprite);
    }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) { write_bytes(name, bytes); }
};

uint32_t le32(const std::string& bytes, std::size_t at)
{
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

TEST_F(EarlyEnd, AKilledRunKeepsTheOldFilesItWouldReplaceAndItsStreamsWhole)
{
    std::ofstream(dir / "run.txt") << "OLD";
    std::ofstream(dir / "snap.png") << "OLD";
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(120);
        const int null = ::open("/dev/null", O_RDWR);
        for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
        program_run::exec_program({"--record=run.txt", "--snapshot=snap.png", "--wav=run.wav", "--gif=run.gif",
                                   "--trace=trace.txt", "--keys=0:32"},
                                  program_run::environment({{"ZAPNIK_DISPLAY", "headless"}}));
    }
    // Killed 2.5 s into play: the machine's clock has passed two seconds by then.
    bool playing = false;
    for (int waited_ms = 0; !playing && waited_ms < 20000; waited_ms += 20) {
        playing = program_run::slurp(dir / "trace.txt").find("kbhit") != std::string::npos;
        usleep(20000);
    }
    if (playing) usleep(2'500'000);
    kill(pid, SIGKILL);
    EXPECT_EQ(program_run::wait_for(pid, 10000), 128 + SIGKILL);
    ASSERT_TRUE(playing) << "play never started";

    EXPECT_EQ(program_run::slurp(dir / "run.txt"), "OLD");
    EXPECT_EQ(program_run::slurp(dir / "snap.png"), "OLD");
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{"run.gif", "run.txt", "run.wav", "snap.png", "trace.txt", "znk.001",
                                            "znk.002", "znk.003"}))
        << "nothing half written is left";

    const std::string wav = program_run::slurp(dir / "run.wav");
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(le32(wav, 40), wav.size() - 44) << "the header's data size is the file's";
    EXPECT_EQ(le32(wav, 4), wav.size() - 8);
    EXPECT_GE(wav.size() - 44, 2u * 48000 / 2) << "at least half a second of the silence is in the file";

    const std::string gif = program_run::slurp(dir / "run.gif");
    ASSERT_FALSE(gif.empty());
    EXPECT_EQ(gif.back(), ';') << "the GIF ends with its trailer";
    gif_reading::Animation animation;
    std::string error;
    EXPECT_TRUE(gif_reading::read((dir / "run.gif").string(), animation, error)) << error;
    EXPECT_GE(animation.frames.size(), 1u);

    const std::string trace = program_run::slurp(dir / "trace.txt");
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), '\n') << "the trace ends with a whole line";
}

}  // namespace
