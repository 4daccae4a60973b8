// The one rule of every file the program writes: a regular file (a link to one followed) or
// nothing yet is written, a stream's place is written into as it is, and anything else is
// left as it is, with the reason. No writer ever makes a regular file of what was none.
#include "util/output_rule.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/support/file_text.h"
#include "tests/support/test_folder.h"
#include "util/output_file.h"
#include "util/replaced_file.h"

namespace {

namespace fs = std::filesystem;

class OutputRule : public test_folder::Test {
protected:
    // What stands at name, for seeing that it was left as it was.
    struct stat what_is(const std::string& name) const
    {
        struct stat st {};
        EXPECT_EQ(lstat(path(name).c_str(), &st), 0) << name;
        return st;
    }

    // Every kind of file that is no regular one, each behind a link "to-KIND" too. The
    // devices are made here: a null device (1, 3), and a disk device of a number kept for
    // local use (60), which no driver answers.
    void make_kinds()
    {
        ASSERT_EQ(mkfifo(path("fifo").c_str(), 0644), 0);
        ASSERT_EQ(mknod(path("device").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
        ASSERT_EQ(mknod(path("disk").c_str(), S_IFBLK | 0600, makedev(60, 0)), 0) << std::strerror(errno);
        fs::create_directories(dir / "folder");
        socket_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path("socket").c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path("socket");
        for (const char* kind : {"fifo", "device", "disk", "folder", "socket"})
            fs::create_symlink(kind, dir / (std::string("to-") + kind));
        fs::create_symlink("loop-b", dir / "loop-a");
        fs::create_symlink("loop-a", dir / "loop-b");
    }
    void TearDown() override
    {
        if (socket_fd >= 0) ::close(socket_fd);
        test_folder::Test::TearDown();
    }

    int socket_fd = -1;
};

TEST_F(OutputRule, WhatEachKindOfFileIsWrittenAs)
{
    make_kinds();
    std::ofstream(path("file")) << "old";
    fs::create_symlink("file", dir / "to-file");
    fs::create_symlink("missing/file", dir / "to-nothing");
    const struct {
        const char* name;
        pc::OutputWay stream, kept;  // an output that may be a stream; a file the program keeps
        const char* said;            // the end of the refusal
    } cases[] = {
        {"file", pc::OutputWay::file, pc::OutputWay::file, ""},
        {"to-file", pc::OutputWay::file, pc::OutputWay::file, ""},
        {"to-nothing", pc::OutputWay::file, pc::OutputWay::file, ""},
        {"none", pc::OutputWay::file, pc::OutputWay::file, ""},
        {"to-fifo", pc::OutputWay::in_place, pc::OutputWay::refused, "/fifo is a FIFO, not a regular file"},
        {"to-device", pc::OutputWay::in_place, pc::OutputWay::refused, "/device is a device, not a regular file"},
        {"to-disk", pc::OutputWay::refused, pc::OutputWay::refused, "/disk is a disk device, not a file"},
        {"to-folder", pc::OutputWay::refused, pc::OutputWay::refused, "/folder is a folder, not a file"},
        {"to-socket", pc::OutputWay::refused, pc::OutputWay::refused, "/socket is a socket, not a file"},
        {"loop-a", pc::OutputWay::refused, pc::OutputWay::refused, "/loop-a is a link that loops, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const pc::OutputPlace stream = pc::output_place(path(c.name), true);
        const pc::OutputPlace kept = pc::output_place(path(c.name), false);
        EXPECT_EQ(stream.way, c.stream);
        EXPECT_EQ(kept.way, c.kept);
        const std::string said = c.said;
        EXPECT_TRUE(kept.refusal.size() >= said.size() &&
                    kept.refusal.compare(kept.refusal.size() - said.size(), said.size(), said) == 0)
            << kept.refusal;
    }
    EXPECT_EQ(pc::output_place("/dev/stdout", true).way, pc::OutputWay::in_place);
    EXPECT_EQ(pc::output_place("/dev/stdout", false).refusal,
              "/dev/stdout is a process's open file, not a file of its own");
}

// A file replaced whole never takes the place of what is not a regular file: whatever a
// link leads to, it stays what it was, and nothing is left beside it.
TEST_F(OutputRule, NoReplacedFileTakesThePlaceOfWhatIsNoRegularFile)
{
    make_kinds();
    for (const char* name :
         {"fifo", "to-fifo", "device", "to-device", "disk", "to-disk", "folder", "to-folder", "to-socket", "loop-a"}) {
        SCOPED_TRACE(name);
        const std::string target = pc::link_target(path(name));
        struct stat before {};
        const bool exists = stat(target.c_str(), &before) == 0;
        pc::ReplacedFile file;
        std::string error;
        const bool opened = file.open(path(name), error) && file.write("text", error) && file.commit(error);
        EXPECT_FALSE(opened);
        EXPECT_NE(error.find(" not a"), std::string::npos) << error;
        EXPECT_EQ(error.find(path("")), 0u) << "the reason names the file: " << error;
        // And the whole-file writer, for files kept and outputs alike, leaves it too.
        for (const bool streams : {false, true}) {
            int calls = 0;
            const auto write_to = [&](const std::string&, std::string&) { return ++calls, true; };
            const bool written = pc::write_whole_file(path(name), streams, write_to, error);
            const bool stream_place = streams && (target == path("fifo") || target == path("device"));
            EXPECT_EQ(written, stream_place) << error;
            EXPECT_EQ(calls, stream_place ? 1 : 0) << "written into what is left as it is";
        }
        if (exists) {
            struct stat after {};
            ASSERT_EQ(stat(target.c_str(), &after), 0);
            EXPECT_EQ(after.st_mode, before.st_mode) << "changed into another kind of file";
            EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
        }
    }
    std::size_t left = 0;
    for (const auto& entry : fs::directory_iterator(dir)) left += entry.path().filename().string().front() == '.';
    EXPECT_EQ(left, 0u) << "a new file is left beside one";
}

// A stream is opened where it is written into as it is, and refused at what the rule leaves.
TEST_F(OutputRule, StreamsAreWrittenIntoTheirPlacesAndNothingElse)
{
    make_kinds();
    fs::create_symlink("real.txt", dir / "to-real");
    const struct {
        const char* name;
        bool opens;
    } cases[] = {{"to-real", true},    {"to-device", true},  {"to-disk", false},
                 {"to-folder", false}, {"to-socket", false}, {"loop-a", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const int fd = pc::open_output_file(path(c.name), error);
        EXPECT_EQ(fd >= 0, c.opens) << error;
        if (fd >= 0) {
            EXPECT_TRUE(pc::write_all(fd, "text"));
            ::close(fd);
        } else {
            EXPECT_NE(error.find(" not a file"), std::string::npos) << error;
        }
    }
    EXPECT_EQ(file_text::slurp(dir / "real.txt"), "text");
    EXPECT_TRUE(S_ISCHR(what_is("device").st_mode));
    EXPECT_TRUE(S_ISBLK(what_is("disk").st_mode));
}

}  // namespace
