// Where the data files are found: the current folder, ZAPNIK_DATA, the installed folder;
// names without regard to case; all files from the folder that has the first one.
#include "pc/machine/host_files.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Gives each test two empty folders, here and there, under a fresh root, with here as the
// process's current folder.
class DataFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = test_folder::fresh("data");
        fs::create_directories(root / "here");
        fs::create_directories(root / "there");
        // The current folder belongs to the whole process, so the old one is kept for TearDown()
        // to put back.
        old_cwd = fs::current_path();
        fs::current_path(root / "here");
    }
    void TearDown() override
    {
        // Leaving comes before removing: otherwise the process would stand in a deleted folder,
        // where relative paths no longer resolve.
        fs::current_path(old_cwd);
        fs::remove_all(root);
    }
    // The temporary stream closes at the end of the statement, so the text is in the file before a
    // test opens it.
    void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
    // What a bare name opens to, as the runtime opens it.
    std::string opened(const char* name)
    {
        const int fd = pc::open_existing_file(name, pc::FileAccess::read_write);
        if (fd < 0) return "(none)";
        char buffer[64] = {};
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        ::close(fd);
        // A failed read returns -1, which as an unsigned length would be huge; max makes it 0 and
        // the result an empty string.
        return std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    }

    fs::path root, old_cwd;
};

TEST_F(DataFolder, NamesAreFoundWhateverTheirCaseTheExactOneFirst)
{
    write(root / "there" / "ZNK.001", "upper");
    EXPECT_EQ(pc::find_ignoring_case((root / "there").string(), "znk.001"), "ZNK.001");
    EXPECT_EQ(pc::find_ignoring_case((root / "there").string(), "znk.002"), "");
    // On a file system that tells case apart this is a second file beside ZNK.001, and the exact
    // spelling now wins.
    write(root / "there" / "znk.001", "lower");
    EXPECT_EQ(pc::find_ignoring_case((root / "there").string(), "znk.001"), "znk.001");
    EXPECT_EQ(pc::find_ignoring_case((root / "missing").string(), "znk.001"), "");
}

TEST_F(DataFolder, TheCurrentFolderComesFirst)
{
    write(root / "here" / "Znk.001", "here 1");
    write(root / "there" / "znk.001", "there 1");
    write(root / "there" / "znk.002", "there 2");
    // The choice outlives the call: opened() passes a bare name only, so a test chooses first and
    // opens afterwards.
    pc::choose_data_folder("znk.001", (root / "there").string());
    EXPECT_EQ(opened("znk.001"), "here 1");
    EXPECT_EQ(opened("znk.002"), "(none)") << "every data file comes from the folder of the first";
}

TEST_F(DataFolder, TheSettingsFolderServesWhenTheCurrentOneHasNoFirstFile)
{
    write(root / "here" / "znk.002", "here 2");
    write(root / "there" / "ZNK.001", "there 1");
    write(root / "there" / "ZNK.002", "there 2");
    // Only znk.001 decides. The current folder has znk.002 but not the first file, so its copy is
    // passed over.
    pc::choose_data_folder("znk.001", (root / "there").string());
    EXPECT_EQ(opened("znk.001"), "there 1");
    EXPECT_EQ(opened("znk.002"), "there 2");
    EXPECT_EQ(opened("znk.003"), "(none)");
    // A name with a folder is the host's path, untouched.
    write(root / "here" / "notes", "notes");
    // The chosen folder is there, which has no such file; the text can only come from the current
    // folder.
    EXPECT_EQ(opened("./notes"), "notes");
}

TEST_F(DataFolder, CandidatesAreInTheirOrderAndTheInstalledOneIsBesideTheProgram)
{
    const auto folders = pc::data_folder_candidates("/srv/data");
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders[0].path, ".");
    EXPECT_EQ(folders[1].path, "/srv/data");
    const fs::path program = fs::read_symlink("/proc/self/exe");
    // A relative path that begins with ".." leaves the program's own folder, so the installed
    // folder is reached through its parent.
    EXPECT_EQ(fs::path(folders[2].path).lexically_relative(program.parent_path()).begin()->string(), "..");
    EXPECT_EQ(pc::data_folder_candidates("").size(), 2u) << "no ZAPNIK_DATA, no folder for it";
}

}  // namespace
