// The recorded run's file: written so that it reads back the same, read strictly.
#include <gtest/gtest.h>

#include "pc/formats/run_file.h"

namespace {

using pc::RecordedRun;

TEST(RecordedRun, ReadsBackWhatItWrites)
{
    RecordedRun run;
    // The largest time that 32 bits hold; one more is refused in the last test.
    run.time = 4294967295u;
    run.adapter = pc::Adapter::ega_200;
    // The arguments cover an empty one, blanks at both ends, a backslash and bytes that are not
    // printable. The explicit length fixes the last one at three bytes.
    run.arguments = {"7", "", " two words\\ ", std::string("\xAF\n\x01", 3)};
    run.keys = "0:32 0:0,72 1523:113";
    // The last key comes at the very poll at which play ends, which is still allowed.
    run.end_poll = 1523;
    run.ending = RecordedRun::Ending::signal;
    run.signal = 15;
    run.data_files = {{"ZNK.001", 0x429D6C7Fu}, {"znk 2\\", 0}};
    run.last_line = " You fried 25\\ bugs!\xAF ";
    const std::string text = write_recorded_run(run);
    std::string error;
    const auto back = pc::read_recorded_run(text, error);
    ASSERT_TRUE(back) << error << "\n" << text;
    EXPECT_EQ(*back, run);
    // Each key item gets a line of its own, and reading joins the lines with single blanks, which
    // gives back the string set above.
    EXPECT_NE(text.find("\nkeys 0:0,72\n"), std::string::npos) << text;
    // In an argument every blank is written as \x20, whereas the score line below keeps its inner
    // blanks.
    EXPECT_NE(text.find("\nargument \\x20two\\x20words\\x5C\\x20\n"), std::string::npos) << text;
    // Checksums are padded to eight upper-case hex digits, so 0 becomes 00000000.
    EXPECT_NE(text.find("\npicture ZNK.001 429D6C7F\npicture znk\\x202\\x5C 00000000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nscore \\x20You fried 25\\x5C bugs!\\xAF\\x20\n"), std::string::npos)
        << "blanks inside kept, at the ends written out\n"
        << text;

    run = RecordedRun{};  // no time, no arguments, no keys, no data files: ended before the title
    // With play ended at poll 0 a missing time is accepted; a run that ends at poll 5 without one
    // is refused in the last test.
    run.ending = RecordedRun::Ending::window;
    const auto bare = pc::read_recorded_run(write_recorded_run(run), error);
    ASSERT_TRUE(bare) << error;
    EXPECT_EQ(*bare, run);
}

// After the version line the order of the lines is free. Comments, empty lines, tabs, CR LF line
// ends and blanks around the words are accepted.
TEST(RecordedRun, AHandWrittenFileMayBeLooselyLaidOut)
{
    std::string error;
    const auto run = pc::read_recorded_run(
        "# mine\r\n\r\n  zapnik-run 2\r\nend 9\tsignal  2 \r\nkeys 9:113   0:32\r\nadapter ega\r\n"
        "score  You  fried \r\npicture\tznk.002   0a0B0c0D\ntime 7\n",
        error);
    ASSERT_TRUE(run) << error;
    // The text of a single keys line is kept as it stands, with its inner blanks and with poll 9
    // before poll 0.
    EXPECT_EQ(run->keys, "9:113   0:32");
    EXPECT_EQ(run->end_poll, 9u);
    EXPECT_EQ(run->signal, 2);
    EXPECT_EQ(run->adapter, pc::Adapter::ega);
    EXPECT_EQ(run->time, 7u);
    // Blanks at the ends are dropped, while the two between the words stay.
    EXPECT_EQ(run->last_line, "You  fried");
    // Hex digits are read in either case.
    EXPECT_EQ(run->data_files, (std::vector<RecordedRun::DataFile>{{"znk.002", 0x0A0B0C0Du}}));
}

TEST(RecordedRun, AnOlderVersionStillReads)
{
    // Version 1 had no data files and no last line, and no time when play never started.
    std::string error;
    const auto played = pc::read_recorded_run("zapnik-run 1\ntime 42\nadapter vga\nkeys 0:32\nend 30 key\n", error);
    ASSERT_TRUE(played) << error;
    EXPECT_EQ(played->time, 42u);
    // What version 1 lacks comes back empty or unset and is not an error.
    EXPECT_TRUE(played->data_files.empty());
    EXPECT_FALSE(played->last_line);
    const auto at_the_title =
        pc::read_recorded_run("zapnik-run 1\n# The clock was never read.\nadapter vga\nend 0 window\n", error);
    ASSERT_TRUE(at_the_title) << error;
    EXPECT_FALSE(at_the_title->time);
}

TEST(RecordedRun, BadFilesAreRefusedAtTheirLine)
{
    const std::string head = "zapnik-run 2\nadapter vga\n";
    const std::string tail = "time 1\nend 5 key\n";
    // Errors tied to a line begin with its number; a missing line is reported without one. Several
    // rows test a limit from just outside: signals 0 and 65, a checksum of seven digits, versions
    // 0 and 3. Bytes that cannot be printed appear in the message as \x and two hex digits, so an
    // escape sequence in the file does not reach the terminal.
    const struct {
        std::string text;
        const char* error;  // the start of the message
    } cases[] = {
        {"", "empty"},
        {"# only a comment\n", "empty"},
        {"adapter vga\n" + tail, "line 1: not a recorded run"},
        {"zapnik-run\n", "line 1: not a recorded run"},
        {"zapnik-run 3\nadapter vga\n" + tail,
         "line 1: this is a recorded run of version 3; this zapnik reads versions 1 to 2"},
        {"zapnik-run 0\nadapter vga\n" + tail, "line 1: this is a recorded run of version 0"},
        {"zapnik-run 1\nadapter cga\n" + tail, "line 2: 'adapter cga': the adapter must be"},
        {head + "adapter ega\n" + tail, "line 3: a second 'adapter' line"},
        {head + "time 4294967296\n" + tail, "line 3: 'time 4294967296': the time must be"},
        {head + "time -1\n" + tail, "line 3: 'time -1'"},
        {head + "time 2\n" + tail, "line 4: a second 'time' line"},
        {head + "keys 0:32 5:256\n" + tail, "line 3: '5:256' needs 1 to 4 key codes"},
        {head + "keys 5\n" + tail, "line 3: '5' is not N:K"},
        {head + "argument a\\q\n" + tail, "line 3: 'argument a\\q': a backslash must begin"},
        {head + "argument \\x4\n" + tail, "line 3: 'argument \\x4': a backslash must begin"},
        {head + "argument a\\x00\n" + tail, "line 3: 'argument a\\x00': a backslash must begin"},
        {head + std::string("argument s\0b\n", 13) + tail, "line 3: 'argument s\\x00b': a backslash must begin"},
        {head + "end 5\n", "line 3: 'end 5' is not 'end N HOW'"},
        {head + "end 5 keys\n", "line 3: 'end 5 keys' is not"},
        {head + "end 5 signal 0\n", "line 3: 'end 5 signal 0' is not"},
        {head + "end 5 signal 65\n", "line 3: 'end 5 signal 65' is not"},
        {head + "end x key\n", "line 3: 'end x key' is not"},
        {head + tail + "end 6 key\n", "line 5: a second 'end' line"},
        {head + "Keys 0:32\n" + tail, "line 3: 'Keys 0:32': a line must begin with"},
        {head + "\x1b[2J\n" + tail, "line 3: '\\x1B[2J'"},
        {"zapnik-run 1\n" + tail, "no 'adapter' line"},
        {head, "no 'end' line"},
        // Without its time a replay would seed the bugs from the clock: another run each time.
        {head + "end 5 key\n", "no 'time' line"},
        {"zapnik-run 1\nadapter vga\nend 5 key\n", "no 'time' line"},
        // A key after the end is never typed: the file is not what a run wrote.
        {head + "keys 0:32 99999:32\nkeys 3:13\n" + tail,
         "line 3: a key at key poll 99999, after the end of play at key poll 5"},
        {head + "picture znk.001 1234567\n" + tail, "line 3: 'picture znk.001 1234567' is not 'picture NAME CRC'"},
        {head + "picture znk.001 1234567G\n" + tail, "line 3: 'picture znk.001 1234567G' is not"},
        {head + "picture 429D6C7F\n" + tail, "line 3: 'picture 429D6C7F' is not"},
        {head + "score a\\q\n" + tail, "line 3: 'score a\\q': a backslash must begin"},
        {head + "score a\nscore b\n" + tail, "line 4: a second 'score' line"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(pc::read_recorded_run(c.text, error)) << c.text;
        // Searching backwards from position 0 can only match at the start, so this asks whether
        // the message begins with the given text.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << "\ngave: " << error;
    }
}

}  // namespace
