// Recorded runs, played again: the same trace, the same score, the same end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <regex>

#include "tests/support/program_run.h"
#include "tests/support/test_folder.h"
#include "tests/support/title_text.h"
#include "tools/harness/pictures.h"

namespace {

namespace fs = std::filesystem;
using program_run::Input;
using program_run::lines_of;
using program_run::run;
using program_run::slurp;

// Runs the game program in a scratch folder with recording switched on, then replays the recording
// and compares what the two runs leave behind. The fixture lays down the picture files, and each
// test then goes through exit status, standard output, error text, trace and recording, read back
// from that folder. A first run has to finish before its replay starts, since the replay reads the
// run.txt it wrote. One test works from hand-written recordings instead, to check which
// combinations are refused, and the last replays against a changed picture.
void write_file(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The first number after "prefix" in text, or -1.
long number_after(const std::string& text, const std::string& prefix)
{
    // The prefix is itself part of the pattern, so a caller can start it with \n to tie the match
    // to the beginning of a line. The -1 keeps "not found" apart from a real count of 0, which the
    // last test expects.
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(prefix + "(\\d+)"))) return -1;
    return std::stol(m[1]);
}

class Replay : public test_folder::Test {
protected:
    void SetUp() override
    {
        test_folder::Test::SetUp();
        // A light-grey block where the bugs drift, so that some are fried and the score counts.
        write_bytes("znk.001", testing_pictures::make_picture(300, 220, [](int c, int r) {
                        return c >= 55 && c <= 145 && r >= 110 && r <= 205 ? 7 : 1;
                    }));
        write_bytes("znk.002", testing_pictures::solid_picture(16, 12, 4));
        write_bytes("znk.003", testing_pictures::solid_picture(16, 12, 14));
    }

    std::string trace(const char* name) const { return slurp(dir / name); }
    // Counts whole lines that are equal to the one given, not lines that merely contain it: "kbhit
    // = 1" would not count "kbhit = 10".
    long count(const std::string& text, const std::string& line) const
    {
        const auto lines = lines_of(text);
        return std::count(lines.begin(), lines.end(), line);
    }
};

TEST_F(Replay, GivesTheSameTraceAndScoreWhateverIsTypedAndRecordsTheSameRun)
{
    // Seeded from the real clock; the bug limit and an argument that needs escaping.
    const auto first = run(dir, {"4", "two words"},
                           {{"ZAPNIK_CLOCK", "virtual"},
                            {"ZAPNIK_FPS", "0"},
                            {"ZAPNIK_KEYS", "0:32 700:0,72"},
                            {"ZAPNIK_RECORD", "run.txt"},
                            {"ZAPNIK_TRACE", "t1.txt"}});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string recorded = slurp(dir / "run.txt");
    EXPECT_EQ(number_after(recorded, "\ntime "), number_after(trace("t1.txt"), "\ntime = ")) << recorded;
    EXPECT_NE(recorded.find("\nargument 4\nargument two\\x20words\nkeys 0:32\nkeys 700:0,72\n"), std::string::npos)
        << recorded;
    // What the replay checks itself against: the data files read, and the score.
    EXPECT_TRUE(
        std::regex_search(recorded, std::regex("\npicture znk\\.001 [0-9A-F]{8}\npicture znk\\.002 [0-9A-F]{8}\n"
                                               "picture znk\\.003 [0-9A-F]{8}\nscore You fried [0-9]+ nasty "
                                               "little bugs!\nend 700 key\n")))
        << recorded;
    ASSERT_GT(count(trace("t1.txt"), "setpalette 14 62"), 0) << "no bug was fried: a weak test";

    // The recording beats the environment; keys typed at the terminal do not reach the game.
    write_file(dir / "typed.txt", "qqqq");
    const auto again = run(dir, {"--replay=run.txt"},
                           {{"ZAPNIK_CLOCK", "virtual"},
                            {"ZAPNIK_TRACE", "t2.txt"},
                            {"ZAPNIK_RECORD", "again.txt"},
                            {"ZAPNIK_ADAPTER", "ega"},
                            {"ZAPNIK_TIME", "5"},
                            {"ZAPNIK_KEYS", "0:32 3:13"}},
                           Input::file, (dir / "typed.txt").string());
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, first.out);
    EXPECT_EQ(again.err, "");
    EXPECT_TRUE(trace("t2.txt") == trace("t1.txt")) << "the replay's trace differs";
    EXPECT_EQ(slurp(dir / "again.txt"), recorded);
}

TEST_F(Replay, ARunStoppedBySignalEndsAtTheSamePoll)
{
    program_run::Launch how;
    how.signal_after_ms = 600;
    const auto first =
        run(dir, {},
            {{"ZAPNIK_FPS", "400"}, {"ZAPNIK_KEYS", "0:32"}, {"ZAPNIK_RECORD", "run.txt"}, {"ZAPNIK_TRACE", "t1.txt"}},
            how);
    ASSERT_EQ(first.status, 128 + SIGTERM) << first.err;
    const std::string recorded = slurp(dir / "run.txt");
    const long polls = count(trace("t1.txt"), "kbhit = 0") + count(trace("t1.txt"), "kbhit = 1");
    EXPECT_NE(recorded.find("\nend " + std::to_string(polls) + " signal 15\n"), std::string::npos) << recorded;

    const auto again = run(dir, {"--clock=virtual", "--replay=run.txt", "--trace=t2.txt", "--record=again.txt"}, {});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, first.out);
    EXPECT_TRUE(trace("t2.txt") == trace("t1.txt")) << "the replay's trace differs";
    EXPECT_EQ(slurp(dir / "again.txt"), recorded);  // recorded again, it still ended by the signal
}

TEST_F(Replay, ARunStoppedAtTheTitleEndsThereAgain)
{
    // Standard input stays open with nothing typed: the title waits.
    const fs::path fifo = dir / "keys";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opened for both reading and writing, the pipe does not block here for want of another end.
    // Holding it until the run is over also keeps the program from seeing end of file, which would
    // not be the same as a silent keyboard.
    const int writer = ::open(fifo.c_str(), O_RDWR);
    program_run::Launch how;
    how.input = Input::file;
    how.input_file = fifo.string();
    how.signal_after_ms = 400;
    how.signal = SIGINT;
    const auto first = run(dir, {}, {{"ZAPNIK_RECORD", "run.txt"}}, how);
    ::close(writer);
    ASSERT_EQ(first.status, 128 + SIGINT) << first.err;
    // Play never began, so the expected end is at poll 0, and signal 2 is SIGINT.
    const std::string recorded = slurp(dir / "run.txt");
    // The clock was never read: the recording has its reading at the start, so that the
    // replay never reads it either.
    EXPECT_TRUE(std::regex_search(recorded, std::regex("\ntime [0-9]+\nadapter vga\n(picture [^\n]*\n){3}score Press "
                                                       "any key to exit!\nend 0 signal 2\n")))
        << recorded;
    // Nothing can be typed into a replay: it ends at the title, as the run did, not waiting.
    const auto again = run(dir, {"--replay=run.txt", "--record=again.txt"}, {{"ZAPNIK_CLOCK", "virtual"}});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, kTitle);
    EXPECT_EQ(slurp(dir / "again.txt"), recorded);
}

TEST_F(Replay, WhatWouldMakeTheRunAnotherIsRefused)
{
    write_file(dir / "run.txt", "zapnik-run 1\ntime 1\nadapter vga\nend 3 key\n");
    write_file(dir / "bad.txt", "zapnik-run 1\nadapter vga\nkeys 0:32 x\nend 3 key\n");
    write_file(dir / "untimed.txt", "zapnik-run 1\nadapter vga\nkeys 0:32\nend 3 key\n");
    write_file(dir / "late.txt", "zapnik-run 1\ntime 1\nadapter vga\nkeys 0:32\nend 3 key\nkeys 99999:32\n");
    fs::create_directories(dir / "folder");
    const struct {
        std::vector<std::string> args;
        const char* said;
    } cases[] = {
        {{"--replay=run.txt", "--adapter=ega"}, "--adapter cannot be given with --replay"},
        {{"--time=5", "--replay=run.txt"}, "--time cannot be given with --replay"},
        {{"--keys=0:32", "--replay", "run.txt"}, "--keys cannot be given with --replay"},
        {{"--replay=run.txt", "7"}, "the game's arguments cannot be given with --replay"},
        {{"--replay=bad.txt"}, "--replay: bad.txt, line 3: 'x' is not N:K"},
        {{"--replay=untimed.txt"}, "--replay: untimed.txt, no 'time' line"},
        {{"--replay=late.txt"},
         "--replay: late.txt, line 6: a key at key poll 99999, after the end of play at key poll 3"},
        {{"--replay=missing.txt"}, "--replay: cannot read 'missing.txt'"},
        {{"--replay=folder"}, "--replay: cannot read 'folder': not a regular file"},
        {{"--record=folder/"}, "--record: cannot write the recorded run 'folder/'"},
    };
    for (const auto& c : cases) {
        const auto r = run(dir, c.args, {{"ZAPNIK_CLOCK", "virtual"}});
        EXPECT_EQ(r.status, 2) << c.said;
        EXPECT_EQ(r.out, "") << c.said;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
    const auto by_variable = run(dir, {}, {{"ZAPNIK_REPLAY", "bad.txt"}});
    EXPECT_EQ(by_variable.status, 2);
    EXPECT_NE(by_variable.err.find("ZAPNIK_REPLAY: bad.txt, line 3"), std::string::npos) << by_variable.err;
}

TEST_F(Replay, WithOtherPicturesItSaysSoAndAnotherScoreIsAFault)
{
    const auto first = run(dir, {},
                           {{"ZAPNIK_CLOCK", "virtual"},
                            {"ZAPNIK_TIME", "42"},
                            {"ZAPNIK_KEYS", "0:32 2000:113"},
                            {"ZAPNIK_RECORD", "run.txt"}});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_GT(number_after(first.out, "You fried "), 0) << "no bug was fried: a weak test";

    // The same run with the zapper's grid gone from the backdrop: no bug is fried.
    fs::create_directories(dir / "other");
    fs::copy_file(dir / "run.txt", dir / "other" / "run.txt");
    fs::copy_file(dir / "znk.002", dir / "other" / "znk.002");
    fs::copy_file(dir / "znk.003", dir / "other" / "znk.003");
    write_bytes("other/znk.001", testing_pictures::solid_picture(300, 220, 1));
    const auto other = run(dir / "other", {"--replay=run.txt", "--clock=virtual"}, {});
    EXPECT_EQ(other.status, 1);
    const auto said = lines_of(other.err);
    ASSERT_EQ(said.size(), 2u) << other.err;
    EXPECT_TRUE(
        std::regex_match(said[0], std::regex("zapnik: --replay: run\\.txt was recorded with znk\\.001 of CRC-32 "
                                             "[0-9A-F]{8}, and \\./znk\\.001 has CRC-32 [0-9A-F]{8}: the "
                                             "replay may go otherwise")))
        << said[0];
    EXPECT_EQ(said[1],
              "zapnik: --replay: run.txt ended with 'You fried 0 nasty little bugs!', the recorded run with "
              "'You fried " +
                  std::to_string(number_after(first.out, "You fried ")) + " nasty little bugs!'");

    // A recording of the older version, without data files and score, replays as ever.
    std::string old = std::regex_replace(slurp(dir / "run.txt"), std::regex("(picture|score) [^\n]*\n"), "");
    old = std::regex_replace(old, std::regex("\nzapnik-run 2\n"), "\nzapnik-run 1\n");
    write_file(dir / "other" / "old.txt", old);
    const auto older = run(dir / "other", {"--replay=old.txt", "--clock=virtual"}, {});
    EXPECT_EQ(older.status, 0) << older.err << old;
    EXPECT_EQ(older.err, "");
    EXPECT_EQ(number_after(older.out, "You fried "), 0);
}

// A replay checks where and how its play ends, not only its score: one that ends at another
// key poll than its run, or in another way, says so and its status is 1, whatever it
// printed. Stopped where its run ended, it ends as that run did.
TEST_F(Replay, AnotherEndOfPlayIsAFaultThoughTheScoreIsTheSame)
{
    const auto first = run(dir, {},
                           {{"ZAPNIK_CLOCK", "virtual"},
                            {"ZAPNIK_TIME", "42"},
                            {"ZAPNIK_KEYS", "0:32 700:113"},
                            {"ZAPNIK_RECORD", "run.txt"}});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string recorded = slurp(dir / "run.txt");
    ASSERT_NE(recorded.find("\nend 700 key\n"), std::string::npos) << recorded;
    const struct {
        const char* end;   // in place of "end 700 key"
        bool key_kept;     // the line "keys 700:113" stays
        const char* said;  // the line, or "" for none
    } cases[] = {
        {"end 900 key", true, "ended at key poll 700, by a key, the recorded run at key poll 900, by a key"},
        {"end 700 window", true,
         "ended at key poll 700, by a key, the recorded run at key poll 700, by its window closed"},
        {"end 700 signal 15", true, "ended at key poll 700, by a key, the recorded run at key poll 700, by signal 15"},
        {"end 700 signal 15", false, ""},
        {"end 700 key", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        std::string edited =
            std::regex_replace(recorded, std::regex("\nend 700 key\n"), std::string("\n") + c.end + "\n");
        if (!c.key_kept) edited = std::regex_replace(edited, std::regex("\nkeys 700:113\n"), "\n");
        write_file(dir / "edited.txt", edited);
        const auto again = run(dir, {"--replay=edited.txt", "--clock=virtual"}, {});
        EXPECT_EQ(again.out, first.out) << "the same score";
        const std::string said = c.said;
        if (said.empty()) {
            EXPECT_EQ(again.status, 0) << again.err;
            EXPECT_EQ(again.err, "");
        } else {
            EXPECT_EQ(again.status, 1) << again.err;
            EXPECT_EQ(lines_of(again.err), std::vector<std::string>{"zapnik: --replay: edited.txt " + said});
        }
    }
}

}  // namespace
