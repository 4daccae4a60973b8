// The whole program, run from its binary with its settings, checked by what it prints, its
// exit status and its trace of service calls.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <thread>

#include "tests/support/program_run.h"
#include "tests/support/test_folder.h"
#include "tests/support/title_text.h"
#include "tests/support/unwritable_file.h"
#include "tools/harness/pictures.h"

namespace {

namespace fs = std::filesystem;
using program_run::Input;
using program_run::lines_of;
using program_run::run;
using testing_pictures::make_picture;

// The BGI library's own complaint, which follows the title when drawing is tried without a
// graphics mode. Like the other expected texts here it ends its lines in CR LF, as the output is
// compared byte for byte.
const std::string kNotInitialised = "\r\nBGI Error: Graphics not initialized (use 'initgraph')\r\n\r\n";

std::string score_line(int n) { return "You fried " + std::to_string(n) + " nasty little bugs!\r\n\r\n\a"; }

std::string cannot_open(const char* upper)
{
    // The literal is split after \xAF because a hex escape takes in every hex digit that follows:
    // joined, the C and a of "Cannot" would become part of the escape. The space after \xAE needs
    // no such split.
    return std::string(
               "\a\r\n\r\n<ZAPNIK \xAF"
               "Cannot open ") +
           upper + "\xAE ABORT>\r\n\r\n";
}
std::string damaged(const char* upper)
{
    return std::string("\a\r\n\r\n<ZAPNIK \xAF") + upper + " is damaged\xAE ABORT>\r\n\r\n";
}

void write_file(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    // The stream is a temporary, so the file is closed, and its bytes written out, by the end of
    // the statement. An old file of that name is replaced; an empty vector leaves an empty file,
    // which the damaged-picture cases use.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A night sky with, when zapper is set, a light-grey block over the area the bugs drift to.
std::vector<uint8_t> backdrop(bool zapper)
{
    // Both ends of the block's ranges are inside it: columns 55 to 145 and rows 110 to 205 of the
    // picture. The game puts the picture at x = 150, so on the screen the block covers x from 205
    // to 295.
    return make_picture(300, 220, [zapper](int c, int r) {
        if (zapper && c >= 55 && c <= 145 && r >= 110 && r <= 205) return 7;
        return r < 20 ? 1 : 0;
    });
}

// A bug whose four corners are clear, so the probes read what lies under them.
std::vector<uint8_t> sprite(int colour)
{
    return make_picture(16, 12,
                        [colour](int c, int r) { return (c == 0 || c == 15) && (r == 0 || r == 11) ? 0 : colour; });
}

// Each test has a folder holding the three pictures. play runs the program there and loads its
// trace; count and most_bugs_in_a_frame then read whatever trace holds at that moment, so they
// speak of the latest run loaded.
class Program : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An earlier run may have left files that cannot be removed until they are cleared.
        if (const auto old = test_folder::path_for("program"); fs::exists(old)) unwritable_file::clear_all(old);
        dir = test_folder::fresh("program");
        write_data(false);
    }
    void TearDown() override
    {
        // Immutable files cannot be deleted, even by root, and remove_all would throw on the first
        // one; so the attributes come off first.
        unwritable_file::clear_all(dir);
        fs::remove_all(dir);
    }

    // May be called again within a test: it overwrites all three pictures, and so also undoes what
    // the test did to their contents.
    void write_data(bool zapper)
    {
        write_file(dir / "znk.001", backdrop(zapper));
        write_file(dir / "znk.002", sprite(4));
        write_file(dir / "znk.003", sprite(14));
    }

    // A virtual-clock run with a trace; returns the result and fills trace.
    program_run::Result play(const std::string& keys, std::vector<std::string> args = {},
                             std::map<std::string, std::string> extra = {}, const program_run::Launch& how = {})
    {
        // emplace leaves a key that is already there alone, so these are defaults and the caller's
        // extra wins: with ZAPNIK_CLOCK given as "real", the "virtual" here has no effect.
        extra.emplace("ZAPNIK_CLOCK", "virtual");
        extra.emplace("ZAPNIK_FPS", "0");
        extra.emplace("ZAPNIK_TIME", "1000");
        extra.emplace("ZAPNIK_KEYS", keys);
        // The path starts from dir, not from the folder the program runs in, so the trace is found
        // again below even when run_dir is set.
        extra.emplace("ZAPNIK_TRACE", (dir / "trace.txt").string());
        auto r = run(run_dir.empty() ? dir : run_dir, args, extra, how);
        // This replaces the lines of the run before; a test that compares two runs must copy trace
        // in between.
        trace = lines_of(program_run::slurp(dir / "trace.txt"));
        return r;
    }

    // Counts the lines that begin with prefix: rfind from position 0 can match nowhere else. So
    // "kbhit" counts both "kbhit = 0" and "kbhit = 1", while "sound " does not count "nosound".
    long count(const std::string& prefix) const
    {
        return std::count_if(trace.begin(), trace.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }

    // The most bugs moved in one frame: each move is an erase put straight followed by a draw.
    int most_bugs_in_a_frame() const
    {
        // A kbhit closes a frame. For kbhit, four putimage lines, kbhit, the pairs give now = 2,
        // and most becomes 2.
        int most = 0, now = 0;
        for (std::size_t i = 0; i < trace.size(); ++i) {
            if (trace[i].rfind("kbhit", 0) == 0) {
                most = std::max(most, now);
                now = 0;
            } else if (trace[i].rfind("putimage", 0) == 0 && i + 1 < trace.size() &&
                       trace[i + 1].rfind("putimage", 0) == 0) {
                ++now;
                // Steps over the draw of the pair. Without it the draw would pair up with the next
                // bug's erase, and two bugs would count as three.
                ++i;
            }
        }
        // Moves after the last kbhit are not in this figure, as most is brought up to date at a
        // kbhit alone.
        return most;
    }

    fs::path dir;
    std::vector<std::string> trace;
    fs::path run_dir;  // where play runs the program, when not in dir
};

TEST_F(Program, PrintsTheTitleThenTheScoreByteForByte)
{
    // The number before each colon is the poll at which the key is there: 3:13 makes the first two
    // kbhit calls say 0 and the third say 1, which the counts below check.
    const auto r = play("0:32 3:13");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kTitle + score_line(0));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(count("kbhit = 0"), 2);
    EXPECT_EQ(count("kbhit = 1"), 1);
    EXPECT_EQ(trace.back(), "closegraph");
}

TEST_F(Program, EveryTraceLineHasItsFormat)
{
    // With the block in the backdrop bugs can be fried, which brings the sound and palette calls
    // into the trace to be checked as well.
    write_data(true);
    play("0:32 2000:13");
    const std::regex formats(
        "putimage -?\\d+ -?\\d+ [01] \\d+x\\d+|putpixel -?\\d+ -?\\d+ \\d+|getpixel -?\\d+ -?\\d+ = \\d+|"
        "setcolor \\d+|line \\d+ \\d+ \\d+ \\d+|setfillstyle \\d+ \\d+|floodfill \\d+ \\d+ \\d+|"
        "setpalette \\d+ \\d+|getmax[xy] = \\d+|initgraph = -?\\d+ \\d+|closegraph|srand \\d+|rand = \\d+|"
        "time = -?\\d+|kbhit = [01]|getch = \\d+|sound \\d+|nosound|delay \\d+");
    // Keeps the loop from passing on an empty or very short trace, and makes sure that the eight
    // lines taken below exist.
    ASSERT_GT(trace.size(), 1000u);
    // regex_match needs the whole line to fit, so anything extra at the end of a line fails too.
    // ASSERT stops at the first bad line instead of reporting thousands.
    for (const auto& l : trace) ASSERT_TRUE(std::regex_match(l, formats)) << l;
    // The order matters as much as the values: the title's key is read before graphics start, and
    // the 1000 that play sets as the time is what seeds srand, which fixes the first rand.
    const std::vector<std::string> start(trace.begin(), trace.begin() + 8);
    EXPECT_EQ(start,
              (std::vector<std::string>{"getch = 32", "initgraph = 9 2", "getmaxx = 639", "getmaxy = 479",
                                        "putimage 150 0 0 300x220", "time = 1000", "srand 1000", "rand = 18625"}));
}

TEST_F(Program, TheBugLimitComesFromTheFirstArgument)
{
    struct Case {
        std::vector<std::string> args;
        int bugs;
    };
    // The expected limits fit a leading number kept in 16 bits, then 0 taken as 5, anything
    // negative as 1 and anything above 9 as 9. So 65536 wraps to 0 and gives 5; 32768 wraps to
    // -32768 and gives 1; "7x" stops at the x and gives 7. With no argument at all the limit is 9.
    const Case cases[] = {
        {{}, 9},
        {{"0"}, 5},
        {{"-0"}, 5},
        {{"-"}, 5},
        {{"abc"}, 5},
        {{"x5"}, 5},
        {{"12"}, 9},
        {{"10"}, 9},
        {{"7x"}, 7},
        {{"+7"}, 7},
        {{"1"}, 1},
        {{"9"}, 9},
        {{"65536"}, 5},
        {{"-3"}, 1},
        {{"32768"}, 1},
        {{"3", "8"}, 3},
        // The machine's options come off first; the game sees the rest as typed.
        {{"--fullscreen", "7"}, 7},
        {{"--scale", "2", "6"}, 6},
        {{"--", "-3"}, 1},
        {{"--fps=0", "4", "--x"}, 4},
    };
    for (const auto& c : cases) {
        // The run is long because the limit must be reached, not just kept to: the check below is
        // for equality with the most bugs seen in one frame.
        const auto r = play("0:32 4000:13", c.args);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(most_bugs_in_a_frame(), c.bugs) << (c.args.empty() ? "(none)" : c.args[0]);
    }
}

TEST_F(Program, FriedBugsAreCountedInTheScore)
{
    write_data(true);
    const auto r = play("0:32 3000:113");
    ASSERT_EQ(r.status, 0);
    // Each fried bug sets colour 14 to 62 once, so this count taken from the trace is an
    // independent measure of the score.
    const long effects = count("setpalette 14 62");
    // With no bug fried, the equalities below would hold as 0 = 0 and prove nothing.
    EXPECT_GT(effects, 5);
    EXPECT_EQ(r.out, kTitle + score_line(static_cast<int>(effects)));
    // Every effect has the same shape, 24 sounds and one setpalette to 57, so six fried bugs must
    // give 144 sounds. An effect cut short would break the match.
    EXPECT_EQ(count("sound "), 24 * effects);
    EXPECT_EQ(count("setpalette 14 57"), effects);
}

TEST_F(Program, KeysTypedAheadEndTheTitleAndThenPlay)
{
    auto r = play("0:32 0:13");
    EXPECT_EQ(r.status, 0);
    // The second key is already waiting at the first poll, so play lasts for that one kbhit.
    EXPECT_EQ(count("kbhit"), 1);
    EXPECT_EQ(count("kbhit = 1"), 1);
    EXPECT_EQ(trace.front(), "getch = 32");

    // A two-code key at the title: the zero is read there, the scan code ends play at once.
    r = play("0:0,72");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(trace.front(), "getch = 0");
    EXPECT_EQ(count("kbhit"), 1);
    EXPECT_EQ(count("getch = 72"), 1);

    // Redirected input gives its bytes as keys typed ahead.
    write_file(dir / "keys.txt", {'a', 'b'});
    // play would add a key script, and the keys must come from the file here, so run is called
    // directly and the trace is loaded by hand.
    r = run(dir, {}, {{"ZAPNIK_CLOCK", "virtual"}, {"ZAPNIK_TRACE", (dir / "t2").string()}}, Input::file,
            (dir / "keys.txt").string());
    trace = lines_of(program_run::slurp(dir / "t2"));
    EXPECT_EQ(r.status, 0);
    // 97 is 'a', taken by the title; the 'b' is left for the first kbhit and ends play.
    EXPECT_EQ(trace.front(), "getch = 97");
    EXPECT_EQ(count("kbhit"), 1);
    EXPECT_EQ(r.out, kTitle + score_line(0));
}

TEST_F(Program, AKeyScriptGivesTheSameTraceOnARealClockAsOnAVirtualOne)
{
    play("0:32 150:13");
    // A copy, since the next play overwrites trace.
    const auto virtual_trace = trace;
    // Two traces could also agree because neither run got its key; this makes sure that the key at
    // poll 150 was seen.
    ASSERT_EQ(count("kbhit = 1"), 1);
    // Both settings replace play's defaults. At 1000 frames a second the 150 frames take a
    // fraction of a second of real time. The time of day stays fixed at 1000, so the random
    // numbers are the same in both runs.
    play("0:32 150:13", {}, {{"ZAPNIK_CLOCK", "real"}, {"ZAPNIK_FPS", "1000"}});
    EXPECT_EQ(trace, virtual_trace);
}

TEST_F(Program, WaitingForAKeyThatCannotComeIsAnError)
{
    const auto r = run(dir, {}, {{"ZAPNIK_CLOCK", "virtual"}});
    EXPECT_EQ(r.status, 1);
    // The title alone, with no score line: the program gives up while waiting at the title, before
    // play.
    EXPECT_EQ(r.out, kTitle);
    EXPECT_NE(r.err.find("no window"), std::string::npos) << r.err;
}

TEST_F(Program, RunsTwentyThousandFramesAndPrintsTheScore)
{
    write_data(true);
    // At 60 frames a second, 20,000 frames stand for about 333 seconds of play, here on the
    // virtual clock.
    const auto r = play("0:32 20000:113", {}, {{"ZAPNIK_FPS", "60"}});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(count("kbhit"), 20000);
    EXPECT_EQ(r.out, kTitle + score_line(static_cast<int>(count("setpalette 14 62"))));
}

TEST_F(Program, AStopSignalEndsPlayCleanlyWithTheScore)
{
    write_data(true);
    const auto wav = dir / "run.wav";
    // The script holds no key to end play, so the stop signal is what ends this run.
    const auto r = run(dir, {}, {{"ZAPNIK_KEYS", "0:32"}, {"ZAPNIK_WAV", wav.string()}}, Input::dev_null, "", 400);
    EXPECT_EQ(r.status, 128 + SIGTERM);
    // Also keeps the substr calls below within the text: the one from the end counts back 23
    // bytes.
    ASSERT_GT(r.out.size(), kTitle.size());
    EXPECT_EQ(r.out.substr(0, kTitle.size() + 10), kTitle + "You fried ");
    // 23 bytes are the 18 of "nasty little bugs!" and the five control characters after it. The
    // number before them is left unchecked, as it depends on how far play got before the signal.
    EXPECT_EQ(r.out.substr(r.out.size() - 23), "nasty little bugs!\r\n\r\n\a");
    // The recording was closed properly: its header counts every sample it holds.
    const std::string bytes = program_run::slurp(wav);
    // The WAV header takes 44 bytes, so more than that means that some sound was recorded, and
    // that the four bytes at offset 40, the length of the data, can be read. A file of 1,044 bytes
    // must say 1,000 there.
    ASSERT_GT(bytes.size(), 44u);
    uint32_t data_bytes = 0;
    std::memcpy(&data_bytes, bytes.data() + 40, 4);
    EXPECT_EQ(data_bytes, bytes.size() - 44);
}

TEST_F(Program, SigpipeIsIgnoredAndPlayGoesOn)
{
    // An output whose reader went away loses what is written to it; the signal that says so
    // ends nothing: play ends by its key, with the score and status 0.
    program_run::Launch how;
    how.signal_after_ms = 300;
    how.signal = SIGPIPE;
    const auto r = run(dir, {}, {{"ZAPNIK_KEYS", "0:32 60:113"}}, how);
    // Had the signal ended the program, the status would be 128 + 13 = 141.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kTitle + score_line(0));
}

TEST_F(Program, WithoutAnAdapterTheLibraryEndsTheProgram)
{
    const auto r = play("0:32", {}, {{"ZAPNIK_ADAPTER", "none"}});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, kTitle + kNotInitialised);
    // -2 is BGI's code for no graphics hardware detected. The program does not stop at it: it goes
    // on to ask for the screen's size and gets 0.
    EXPECT_EQ(count("initgraph = -2"), 1);
    EXPECT_EQ(count("getmaxx = 0"), 1);
    // The trace breaks off at this call with no closegraph after it, which shows where the run was
    // ended. No frame was reached, hence no putpixel and no kbhit.
    EXPECT_EQ(trace.back(), "setcolor 8");
    EXPECT_EQ(count("putpixel"), 0);
    EXPECT_EQ(count("kbhit"), 0);
}

TEST_F(Program, EachAdapterStartsItsMode)
{
    // The two numbers are BGI's driver and mode: 9 2 is VGA at 640 x 480, 3 1 is EGA at 640 x 350,
    // 3 0 is EGA at 640 x 200 and 5 3 is monochrome EGA at 640 x 350.
    const std::pair<const char*, const char*> cases[] = {{"vga", "initgraph = 9 2"},
                                                         {"ega", "initgraph = 3 1"},
                                                         {"ega-200", "initgraph = 3 0"},
                                                         {"ega-mono", "initgraph = 5 3"}};
    for (const auto& [adapter, line] : cases) {
        const auto r = play("0:32 50:13", {}, {{"ZAPNIK_ADAPTER", adapter}});
        EXPECT_EQ(r.status, 0) << adapter;
        EXPECT_EQ(count(line), 1) << adapter;
    }
}

TEST_F(Program, LoadingFailuresPrintOnlyTheirMessage)
{
    struct Case {
        const char* name;
        // Run on a folder of good files just before the program starts, to bring about the one
        // fault of the case.
        std::function<void(const fs::path&)> spoil;
        // All that standard output may hold. Not even the title comes before it, as the pictures
        // are loaded first.
        std::string message;
    };
    const Case cases[] = {
        {"first_missing", [](const fs::path& d) { fs::remove(d / "znk.001"); }, cannot_open("ZNK.001")},
        {"second_and_third_missing",
         [](const fs::path& d) {
             // With two files gone the message names ZNK.002 alone: loading goes in order and ends
             // at the first failure.
             fs::remove(d / "znk.002");
             fs::remove(d / "znk.003");
         },
         cannot_open("ZNK.002")},
        {"third_missing", [](const fs::path& d) { fs::remove(d / "znk.003"); }, cannot_open("ZNK.003")},
        {"first_empty", [](const fs::path& d) { write_file(d / "znk.001", {}); }, damaged("ZNK.001")},
        {"third_empty", [](const fs::path& d) { write_file(d / "znk.003", {}); }, damaged("ZNK.003")},
        {"second_a_folder",
         [](const fs::path& d) {
             // A folder of that name is there but gives no bytes, so it is reported as damaged and
             // not as a file that cannot be opened.
             fs::remove(d / "znk.002");
             fs::create_directory(d / "znk.002");
         },
         damaged("ZNK.002")},
        {"second_shorter_than_its_header_says",
         [](const fs::path& d) {
             auto s = sprite(4);
             // A 16 x 12 picture takes 4 bytes of header and 12 rows of 4 planes of 2 bytes, 100
             // in all; the file keeps 99.
             s.resize(s.size() - 1);
             write_file(d / "znk.002", s);
         },
         damaged("ZNK.002")},
        {"first_only_a_header_word",
         [](const fs::path& d) {
             // Three bytes are one whole header word and half of the second, so the picture's size
             // cannot be known.
             write_file(d / "znk.001", {1, 0, 0});
         },
         damaged("ZNK.001")},
    };
    for (const auto& c : cases) {
        // Called by hand to give each case whole files again; otherwise the damage of one case
        // would carry over into the next.
        SetUp();
        c.spoil(dir);
        const auto r = play("0:32 5:13");
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.out, c.message) << c.name;
        // Loading fails before the first traced call, the getch of the title.
        EXPECT_TRUE(trace.empty()) << c.name;
    }
}

TEST_F(Program, DataFilesComeFromZapnikDataWhateverTheirCase)
{
    const fs::path data = dir / "DOS DISK", empty = dir / "empty";
    fs::create_directories(data);
    fs::create_directories(empty);
    for (const char* n : {"1", "2", "3"})
        fs::rename(dir / (std::string("znk.00") + n), data / (std::string("ZNK.00") + n));
    // The program now starts in a folder with no pictures, so they can come from ZAPNIK_DATA
    // alone.
    run_dir = empty;
    const auto r = play("0:32 30:13", {}, {{"ZAPNIK_DATA", data.string()}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kTitle + score_line(0));
    EXPECT_EQ(count("putimage 150 0 0 300x220"), 1) << "the backdrop from ZNK.001";

    // The current folder comes first, and all three files come from the folder with znk.001.
    write_file(empty / "Znk.001", backdrop(false));
    const auto only_first = play("0:32 30:13", {}, {{"ZAPNIK_DATA", data.string()}});
    EXPECT_EQ(only_first.status, 1);
    // ZAPNIK_DATA still holds a good ZNK.002, but the folder was settled by finding Znk.001 in the
    // current one.
    EXPECT_EQ(only_first.out, cannot_open("ZNK.002"));
    EXPECT_EQ(only_first.err, "");
}

TEST_F(Program, WithNoDataAnywhereTheMessageIsTheSameAndTheFoldersAreNamed)
{
    const fs::path empty = dir / "empty";
    fs::create_directories(empty);
    run_dir = empty;
    const auto r = play("0:32 30:13", {"--data=/nonexistent/zapnik"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, cannot_open("ZNK.001"));
    const auto lines = lines_of(r.err);
    // An ASSERT, because lines[0] is read below.
    ASSERT_EQ(lines.size(), 1u) << r.err;
    for (const std::string& folder : {empty.string(), std::string("/nonexistent/zapnik"), std::string("installed")})
        EXPECT_NE(lines[0].find(folder), std::string::npos) << lines[0];
}

TEST_F(Program, AUtf8TerminalShowsTheMessagesQuotationMarks)
{
    fs::remove(dir / "znk.001");
    const auto r = program_run::run_in_terminal(dir, {});
    EXPECT_EQ(r.status, 1);
    // The folders tried come first, on standard error: in the raw terminal, it ends in CR LF.
    const std::size_t line_end = r.out.find('\n');
    // The lines below look one byte before and one byte after this position, so it must be a real
    // one.
    ASSERT_NE(line_end, std::string::npos) << r.out;
    EXPECT_EQ(r.out.rfind("zapnik: no znk.001 in the current folder", 0), 0u) << r.out;
    EXPECT_EQ(r.out[line_end - 1], '\r') << r.out;
    EXPECT_EQ(r.out.substr(line_end + 1), "\a\r\n\r\n<ZAPNIK \u00BBCannot open ZNK.001\u00AB ABORT>\r\n\r\n");
}

TEST_F(Program, AStrayByteTypedAtAUtf8TerminalIsAKeyNotACrash)
{
    // 0xC3 starts a two-byte character; alone, it is the key that ends play.
    const auto r = program_run::run_in_terminal(dir, {}, {{300, " "}, {300, "\xC3"}});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("You fried"), std::string::npos) << r.out;
}

// Whether user (0: this process's) can open path for writing.
bool writable_by(uid_t user, const fs::path& path)
{
    if (user == 0) {
        const int fd = ::open(path.c_str(), O_WRONLY);
        if (fd >= 0) ::close(fd);
        return fd >= 0;
    }
    // A child process takes on the user's identity, since after setuid this process could not get
    // its own back.
    const pid_t pid = fork();
    if (pid == 0) {
        // The groups go first, then the group, then the user: once the user is changed, the right
        // to change the others is gone. _exit leaves without running the test program's own exit
        // work in the child.
        if (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0) _exit(2);
        _exit(::open(path.c_str(), O_WRONLY) >= 0 ? 0 : 1);
    }
    int raw = 0;
    waitpid(pid, &raw, 0);
    // Only a clear "cannot open", status 1, counts as not writable. If the child could not become
    // the user (status 2) or died, the answer is true, so that the caller does not go on with an
    // unproven setup.
    return !WIFEXITED(raw) || WEXITSTATUS(raw) != 1;
}

TEST_F(Program, ReadOnlyLargeFilesAndHandleZeroLoad)
{
    // 65,536 bytes: a full picture and trailing bytes; read-only on disk. Root ignores file
    // modes, so as root the files are made immutable, or the program runs as nobody.
    auto big = backdrop(false);
    // The 300 x 220 picture itself takes 4 + 220 x 152 = 33,444 bytes; the rest is 0xFF filler
    // that must not disturb the load.
    big.resize(65536, 0xFF);
    write_file(dir / "znk.001", big);
    program_run::Launch how;
    for (const char* name : {"znk.001", "znk.002"}) {
        chmod((dir / name).c_str(), 0444);
        // Once the fallback user is chosen, how.user is no longer 0 and the attribute is not tried
        // for the next file: file modes are enough to stop an ordinary user.
        if (geteuid() == 0 && how.user == 0 && !unwritable_file::set_immutable(dir / name, true)) {
            how.user = 65534;
            // The other user must be able to create the trace file in this folder.
            chmod(dir.c_str(), 0777);
        }
    }
    for (const char* name : {"znk.001", "znk.002"}) {
        // If even the fallback leaves a file writable, this machine cannot set up the case and the
        // test is skipped. Without the fallback, a writable file is a failure, caught by the
        // ASSERT below.
        if (how.user != 0 && writable_by(how.user, dir / name))
            GTEST_SKIP() << "cannot make " << name << " unwritable: no immutable attribute and no unprivileged user";
        ASSERT_FALSE(writable_by(how.user, dir / name)) << name << " is still writable";
    }
    auto r = play("0:32 5:13", {}, {}, how);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, kTitle + score_line(0));
    EXPECT_EQ(count("putimage 150 0 0 300x220"), 1);

    // Started with standard input closed, the program keeps descriptor 0 for it (on /dev/null),
    // so the data files load on other handles.
    r = run(dir, {}, {{"ZAPNIK_CLOCK", "virtual"}, {"ZAPNIK_KEYS", "0:32 5:13"}}, Input::closed);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, kTitle + score_line(0));
}

TEST_F(Program, PicturesAreReadOnlyAsFarAsTheirHeaderSaysAndWithinThePcsMemory)
{
    // A 3 GiB file whose header says 1 x 1: eight bytes are read, and play goes on.
    {
        std::vector<uint8_t> one_pixel = make_picture(1, 1, [](int, int) { return 7; });
        write_file(dir / "znk.001", one_pixel);
        // The file grows by a hole that reads as zeros, so it needs next to no disk space. The ull
        // matters: 3 << 30 does not fit in a 32-bit int.
        fs::resize_file(dir / "znk.001", 3ull << 30);
    }
    auto r = play("0:32 5:13");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, kTitle + score_line(0));
    EXPECT_EQ(count("putimage 150 0 0 1x1"), 1);

    // Pictures that need more than 640 KiB: the file's whole length, or only a header.
    const std::string no_memory =
        "\a\r\n\r\n<ZAPNIK \xAF"
        "Not enough memory for ZNK.002\xAE ABORT>\r\n\r\n";
    // Puts the ordinary backdrop back in place of the huge file, so that the second picture alone
    // decides what follows.
    write_data(false);
    // 640 x 2100 needs 4 + 2100 x 320 = 672,004 bytes, and 640 KiB are 655,360.
    write_file(dir / "znk.002", make_picture(640, 2100, [](int c, int r) { return (c + r) % 16; }));
    r = play("0:32 5:13");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, no_memory);
    // Both header words are at their largest while the file has eight bytes. The answer is a lack
    // of memory, not a damaged file, so the size from the header is judged before the missing
    // bytes are.
    write_file(dir / "znk.002", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
    r = play("0:32 5:13");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, no_memory);

    // Within, with the other two pictures: 640 x 1800 needs 576,004 bytes.
    write_file(dir / "znk.002", make_picture(640, 1800, [](int c, int r) { return (c + r) % 16; }));
    // With the backdrop's 33,444 bytes and the other bug's 100, the total is 609,548, under the
    // 655,360 of 640 KiB.
    r = play("0:32 5:13");
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(Program, EveryOutputFailureIsSaidAndPlayGoesOn)
{
    // An output that cannot be written, during play or at its end: one line names the
    // setting as given, the file and the error; the score comes, and the status says that
    // an output is not complete.
    const struct {
        const char* setting;
        const char* said;
    } cases[] = {
        {"ZAPNIK_TRACE",
         "zapnik: ZAPNIK_TRACE: cannot write the trace file '/dev/full': No space left on device; "
         "tracing stops here"},
        {"ZAPNIK_WAV", "zapnik: ZAPNIK_WAV: cannot write /dev/full: No space left on device"},
        {"ZAPNIK_SNAPSHOT", "zapnik: ZAPNIK_SNAPSHOT: cannot write the snapshot '/dev/full': No space left on device"},
        {"ZAPNIK_RECORD", "zapnik: ZAPNIK_RECORD: cannot write the recorded run '/dev/full': No space left on device"},
    };
    for (const auto& c : cases) {
        // /dev/full can be opened, so the check at start passes, but each write to it fails with
        // "No space left on device"; the fault therefore shows up once the run is under way or
        // ending.
        auto r = run(dir, {}, {{"ZAPNIK_CLOCK", "virtual"}, {"ZAPNIK_KEYS", "0:32 50:13"}, {c.setting, "/dev/full"}});
        EXPECT_EQ(r.status, 1) << c.setting;
        EXPECT_EQ(r.out, kTitle + score_line(0)) << c.setting;
        EXPECT_EQ(lines_of(r.err), std::vector<std::string>{c.said}) << c.setting;
    }
}

TEST_F(Program, AnOutputIsCheckedAtStartAndNamedAsGiven)
{
    // An output that cannot be made is a bad setting said at start, named as the user gave
    // it: the option, the variable, or the settings file and its line.
    std::ofstream(dir / "given.conf") << "# outputs\nsnapshot = no-such-folder/end.png\nwav = no-such-folder/x.wav\n";
    const std::string file = (dir / "given.conf").string();
    const struct {
        // Both settings in the file are bad. The cases that use it give one of the two a good
        // value by an option, which overrides the file, so that the other is the one reported.
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        std::string named;
    } cases[] = {
        {{"--snapshot=no-such-folder/end.png"}, {}, "zapnik: --snapshot: cannot write the snapshot"},
        {{}, {{"ZAPNIK_SNAPSHOT", "no-such-folder/end.png"}}, "zapnik: ZAPNIK_SNAPSHOT: cannot write the snapshot"},
        {{"--config=" + file, "--wav=ok.wav"}, {}, "zapnik: " + file + ":2: snapshot: cannot write the snapshot"},
        {{"--wav=no-such-folder/x.wav"}, {}, "zapnik: --wav: cannot write no-such-folder/x.wav"},
        {{}, {{"ZAPNIK_WAV", "no-such-folder/x.wav"}}, "zapnik: ZAPNIK_WAV: cannot write no-such-folder/x.wav"},
        {{"--config=" + file, "--snapshot=ok.png"},
         {},
         "zapnik: " + file + ":3: wav: cannot write no-such-folder/x.wav"},
        {{"--trace=no-such-folder/t.txt"}, {}, "zapnik: --trace: cannot write the trace file"},
        {{"--gif=no-such-folder/r.gif"}, {}, "zapnik: --gif: cannot write the GIF"},
        {{"--record=no-such-folder/run.txt"}, {}, "zapnik: --record: cannot write the recorded run"},
    };
    for (const auto& c : cases) {
        auto env = c.env;
        env.emplace("ZAPNIK_CLOCK", "virtual");
        env.emplace("ZAPNIK_KEYS", "0:32 5:13");
        const auto r = run(dir, c.args, env);
        const std::string what = ::testing::PrintToString(c.args) + ::testing::PrintToString(c.env);
        EXPECT_EQ(r.status, 2) << what;
        EXPECT_EQ(r.out, "") << what << ": the run never started";
        // The beginning of the message is compared, to pin down how the setting is named; the
        // system's reason is looked for separately below.
        EXPECT_EQ(r.err.rfind(c.named, 0), 0u) << what << ": " << r.err;
        EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << what << ": " << r.err;
    }
    // Checking leaves no file behind: a run that ends at the title (no key can come) has no
    // snapshot.
    const auto r = run(dir, {"--snapshot=end.png", "--record=run.txt"}, {{"ZAPNIK_CLOCK", "virtual"}});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_FALSE(fs::exists(dir / "end.png"));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    // ok.wav and ok.png are not in the list: a run refused for one output leaves nothing behind
    // for the others either.
    EXPECT_EQ(names, (std::vector<std::string>{"given.conf", "run.txt", "znk.001", "znk.002", "znk.003"}));
}

TEST_F(Program, AFifoThatNothingReadsIsABadSettingSaidAtStart)
{
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    for (const char* setting : {"ZAPNIK_TRACE", "ZAPNIK_WAV", "ZAPNIK_SNAPSHOT", "ZAPNIK_GIF"}) {
        program_run::Launch how;
        // Opening a FIFO for writing normally waits until someone reads it. Should the program
        // wait like that, the run is given up after ten seconds and the test fails instead of
        // hanging.
        how.give_up_after_ms = 10000;
        const auto r =
            run(dir, {}, {{"ZAPNIK_CLOCK", "virtual"}, {"ZAPNIK_KEYS", "0:32 5:13"}, {setting, "fifo"}}, how);
        EXPECT_EQ(r.status, 2) << setting;
        EXPECT_EQ(r.out, "") << setting;
        EXPECT_NE(r.err.find("fifo"), std::string::npos) << setting << ": " << r.err;
        EXPECT_NE(r.err.find("a FIFO that no program is reading"), std::string::npos) << setting << ": " << r.err;
    }
}

TEST_F(Program, AFifoWithAReaderTakesTheSnapshot)
{
    const auto fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::string got;
    // Opening the FIFO waits for a writer, and reading goes on until the writing end is closed;
    // neither may hold up the main thread, which has to start the program.
    std::thread reader([&] {
        std::ifstream in(fifo, std::ios::binary);
        got.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    });
    usleep(100 * 1000);  // the reader opens first
    const auto r =
        run(dir, {}, {{"ZAPNIK_CLOCK", "virtual"}, {"ZAPNIK_KEYS", "0:32 5:13"}, {"ZAPNIK_SNAPSHOT", "fifo"}});
    // The thread writes to got, so got may be looked at only after the join.
    reader.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_GT(got.size(), 8u);
    EXPECT_EQ(got.substr(1, 3), "PNG");
}

TEST_F(Program, OneStopSignalEndsTheProgramEvenWhenAnOutputNoLongerTakesWrites)
{
    // The trace goes to a FIFO whose reader never reads: play soon waits in a write.
    const auto fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // Without O_NONBLOCK this open would wait for a writer, and the program is not started yet.
    // Keeping the descriptor open gives the FIFO its reader, so the setting is accepted and the
    // pipe then fills up.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    program_run::Launch how;
    how.signal_after_ms = 500;
    how.give_up_after_ms = 10000;
    const auto r = run(dir, {}, {{"ZAPNIK_KEYS", "0:32"}, {"ZAPNIK_FPS", "0"}, {"ZAPNIK_TRACE", "fifo"}}, how);
    ::close(reader);
    EXPECT_EQ(r.status, 128 + SIGTERM) << "a second signal was needed";  // 128 + 9: given up on
}

TEST_F(Program, WithStandardOutputClosedTheTextGoesToNoFileOfOurs)
{
    program_run::Launch how;
    // A new file takes the lowest free descriptor. With 1 free, an output file could land on it,
    // and the title and score would then be written into that file.
    how.stdout_closed = true;
    const auto r = play("0:32 5:13", {}, {}, how);
    EXPECT_EQ(r.status, 0);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front(), "getch = 32");
    for (const auto& l : trace) EXPECT_EQ(l.find("You fried"), std::string::npos) << l;
    EXPECT_EQ(program_run::slurp(dir / "trace.txt").find("Zapnik"), std::string::npos);
}

TEST_F(Program, SnapshotIsAnIndexedPngOfTheScreen)
{
    const auto png = dir / "shot.png";
    const auto r = play("0:32 5:13", {}, {{"ZAPNIK_SNAPSHOT", png.string()}, {"ZAPNIK_ADAPTER", "ega"}});
    ASSERT_EQ(r.status, 0);
    const std::string bytes = program_run::slurp(png);
    // The PNG signature and the IHDR chunk take 8 + 25 = 33 bytes, so every offset read below is
    // within the file.
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // PNG keeps its numbers with the high byte first, unlike WAV. The width is at offset 16 and
    // the height at 20; the EGA screen gives 640 and 350.
    const auto be32 = [&](std::size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) << 24 | static_cast<uint8_t>(bytes[at + 1]) << 16 |
                                     static_cast<uint8_t>(bytes[at + 2]) << 8 | static_cast<uint8_t>(bytes[at + 3]));
    };
    EXPECT_EQ(be32(16), 640u);
    EXPECT_EQ(be32(20), 350u);
    EXPECT_EQ(bytes[25], 3);  // colour type 3: indexed
    EXPECT_NE(bytes.find("PLTE"), std::string::npos);
}

TEST_F(Program, HelpIsThereForWhoeverAsks)
{
    for (const char* ask : {"--help", "-h"}) {
        const auto r = run(dir, {ask}, {});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind("Usage: zapnik [OPTION]... [N]\n", 0), 0u) << r.out;
    }
}

TEST_F(Program, BadSettingsAndOptionsAreRefusedClearly)
{
    write_data(false);
    const std::pair<std::vector<std::string>, std::map<std::string, std::string>> cases[] = {
        {{}, {{"ZAPNIK_ADAPTER", "cga"}}},
        {{"--adapter=cga"}, {}},
        {{"--fulscreen"}, {}},
        {{"--trace"}, {}},
    };
    for (const auto& [args, settings] : cases) {
        const auto r = run(dir, args, settings);
        // The name the message must contain: "--adapter=cga" is cut at the = to "--adapter". An
        // option without = is kept whole, as find then gives npos and substr takes everything.
        const std::string named = args.empty() ? "ZAPNIK_ADAPTER" : args[0].substr(0, args[0].find('='));
        EXPECT_EQ(r.status, 2) << named;
        EXPECT_EQ(r.out, "") << named;
        EXPECT_NE(r.err.find(named), std::string::npos) << r.err;
    }
}

TEST_F(Program, VersionIsTheProjects)
{
    const auto r = run(dir, {"--version"}, {});
    EXPECT_EQ(r.status, 0);
    // The match stops right after "(C) ", so the year and the name that follow are left open.
    EXPECT_EQ(r.out.rfind(std::string("zapnik ") + ZAPNIK_VERSION + "\nCopyright (C) ", 0), 0u) << r.out;
    // The licence of the program as built: the built-in console font's.
    for (const char* words :
         {"GNU General Public License version 2", "distributed under\nthe GNU GPL version 2", "NO WARRANTY"})
        EXPECT_NE(r.out.find(words), std::string::npos) << words;
}

}  // namespace
