// Files replaced only whole: the new file beside the target, under a name of its own, and
// the target untouched until it is complete.
#include "util/replaced_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "tests/support/file_text.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using pc::ReplacedFile;

// Lists the test folder by name, so that a test can compare the whole listing and catch a new file
// left under whatever name it was given.
class ReplacedFileTest : public test_folder::Test {
protected:
    std::set<std::string> names() const
    {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir)) found.insert(entry.path().filename());
        return found;
    }
};

TEST_F(ReplacedFileTest, TheTargetChangesOnlyWhenTheNewFileIsCommittedWhole)
{
    const std::string target = path("out.txt");
    std::ofstream(target) << "old";
    // With the usual umask of 022 a new file would get 0644 or 0600, so 0640 after the commit
    // shows that the mode was carried over.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);

    // Two writers at once each have a file of their own.
    ReplacedFile first, second;
    std::string error;
    ASSERT_TRUE(first.open(target, error)) << error;
    ASSERT_TRUE(second.open(target, error)) << error;
    EXPECT_NE(first.fresh_path(), second.fresh_path());
    ASSERT_TRUE(first.write("first", error)) << error;
    ASSERT_TRUE(second.write("second", error)) << error;
    EXPECT_EQ(file_text::slurp(target), "old") << "nothing shows before the commit";

    // The second writer gives up while the first is still open, so this must touch neither the
    // target nor the first one's file, which the commit below needs.
    second.abandon();
    EXPECT_EQ(file_text::slurp(target), "old");
    ASSERT_TRUE(first.commit(error)) << error;
    EXPECT_EQ(file_text::slurp(target), "first");
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the old file's mode stays";
    EXPECT_EQ(names(), std::set<std::string>{"out.txt"}) << "no new file is left beside it";

    // One that is dropped unfinished (its writer ends) leaves the target as it was.
    {
        // Neither commit nor abandon is called, so the end of this scope alone has to remove the
        // new file.
        ReplacedFile dropped;
        ASSERT_TRUE(dropped.open(target, error)) << error;
        ASSERT_TRUE(dropped.write("half", error)) << error;
    }
    EXPECT_EQ(file_text::slurp(target), "first");
    EXPECT_EQ(names(), std::set<std::string>{"out.txt"});
}

TEST_F(ReplacedFileTest, ALinkStaysAndItsTargetIsReplacedOrMade)
{
    fs::create_directories(dir / "real");
    // The relative target counts from the link's own folder, giving dir/real/out.txt, which does
    // not exist yet: hence Kind::missing below.
    fs::create_symlink("real/out.txt", dir / "link");
    EXPECT_EQ(pc::link_target(path("link")), (dir / "real/out.txt").string());
    EXPECT_EQ(ReplacedFile::kind_of(path("link")), ReplacedFile::Kind::missing);
    ReplacedFile file;
    std::string error;
    ASSERT_TRUE(file.open(path("link"), error)) << error;
    ASSERT_TRUE(file.write("made", error) && file.commit(error)) << error;
    // is_symlink looks at the link itself, so this fails if the new file was renamed over the
    // link.
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(file_text::slurp(dir / "real/out.txt"), "made");
    EXPECT_EQ(ReplacedFile::kind_of(path("link")), ReplacedFile::Kind::regular);
}

TEST_F(ReplacedFileTest, OnlyFilesAndNothingYetCanBeReplaced)
{
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0644), 0);
    fs::create_directories(dir / "folder");
    std::ofstream(path("file")) << "x";
    // This leads to the test's own standard output, and false is expected even when that is
    // redirected to a regular file.
    fs::create_symlink("/proc/self/fd/1", dir / "to-stdout");
    const struct {
        std::string path;
        bool replaceable;
    } cases[] = {
        {path("file"), true},    {path("none"), true},       {path("fifo"), false},
        {path("folder"), false}, {"/dev/null", false},       {"/dev/stdout", false},
        {"/dev/fd/1", false},    {path("to-stdout"), false}, {path("no-folder/x"), true},
    };
    // Nothing is opened for writing here: no-folder/x counts as replaceable although its folder is
    // missing.
    for (const auto& c : cases) EXPECT_EQ(ReplacedFile::replaceable(c.path), c.replaceable) << c.path;
}

}  // namespace
