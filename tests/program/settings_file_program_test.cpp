// The settings file seen from the built program: a bad one stops it before anything starts,
// and what --save-config keeps is what the next run uses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>

#include "tests/support/program_run.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using program_run::run;

// Each test gets a folder of its own and hands it to the program as HOME, so the user's real
// settings are neither read nor changed, and nothing one test saves reaches the next.
class ProgramSettingsFile : public ::testing::Test {
protected:
    void SetUp() override { home = test_folder::fresh("conf"); }
    void TearDown() override { fs::remove_all(home); }

    // Where the program looks for and saves its settings when HOME is the test's folder. Neither
    // this file nor its folders exist until a test or the program makes them.
    fs::path usual_file() const { return home / ".config" / "zapnik" / "zapnik.conf"; }

    fs::path home;
};

TEST_F(ProgramSettingsFile, ABadLineStopsTheProgramBeforeAnythingStarts)
{
    fs::create_directories(usual_file().parent_path());
    // The bad value stands on the third line, after a comment and a good setting, so the ":3:"
    // expected below also shows that comment lines are counted.
    std::ofstream(usual_file()) << "# mine\nfps = 30\nscale = big\n";
    const auto r = run(home, {}, {{"HOME", home.string()}});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "") << "the title was printed";
    // rfind from position 0 can match only at the very start, so this is a prefix test: the
    // wording after the setting's name is left open.
    EXPECT_EQ(r.err.rfind("zapnik: " + usual_file().string() + ":3: scale", 0), 0u) << r.err;
}

// A setting of a newer version (or a typo) is said in one line, and the program goes on.
TEST_F(ProgramSettingsFile, AnUnknownNameIsSaidAndLeftOut)
{
    fs::create_directories(usual_file().parent_path());
    std::ofstream(usual_file()) << "# mine\nfps = 30\nzoom = 2\n";
    const auto r = run(home, {}, {{"HOME", home.string()}, {"ZAPNIK_KEYS", "0:32 5:113"}, {"ZAPNIK_CLOCK", "virtual"}});
    // Status 1 tells this apart from a refused settings file, which ends with 2: the program got
    // past its settings and failed only later, at its data files.
    EXPECT_EQ(r.status, 1) << "the test folder has no data files: " << r.err;
    EXPECT_EQ(r.err.rfind("zapnik: " + usual_file().string() +
                              ":3: unknown setting 'zoom', left out (zapnik --help lists the settings)\n",
                          0),
              0u)
        << r.err;
    EXPECT_NE(r.out.find("Cannot open ZNK.001"), std::string::npos) << "the game did not start: " << r.out;
}

TEST_F(ProgramSettingsFile, SavedPreferencesAreTheNextRunsAndSayWhere)
{
    const auto saved =
        run(home, {"--look=crt", "--scale=2", "--adapter=ega", "--save-config"}, {{"HOME", home.string()}});
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(saved.out, "Saved the settings in " + usual_file().string() + "\n");
    ASSERT_TRUE(fs::is_regular_file(usual_file()));

    // This run is given no options, so the look and the scale can come only from the file just
    // saved. ZAPNIK_FPS is set to show that a value from the environment is named as such.
    const auto printed = run(home, {"--print-config"}, {{"HOME", home.string()}, {"ZAPNIK_FPS", "30"}});
    ASSERT_EQ(printed.status, 0) << printed.err;
    // The line breaks on both sides make the whole line match: "scale = 20" would not pass for
    // "scale = 2".
    EXPECT_NE(printed.out.find("\nscale = 2\n"), std::string::npos) << printed.out;
    EXPECT_NE(printed.out.find("\nlook = crt\n"), std::string::npos) << printed.out;
    EXPECT_NE(printed.out.find("# from ZAPNIK_FPS\nfps = 30\n"), std::string::npos) << printed.out;
    EXPECT_NE(printed.out.find("# from " + usual_file().string() + ", line"), std::string::npos) << printed.out;
    EXPECT_NE(printed.out.find("\n# default\nfullscreen = off\n"), std::string::npos) << printed.out;
}

TEST_F(ProgramSettingsFile, SavingFollowsALinkToARegularFileOnly)
{
    // The usual file is a link: to a regular file (kept private), to nowhere (its target is
    // made), or to what is no regular file, which is refused and left as it was.
    const struct {
        const char* what;
        int status;
        const char* said;
    } cases[] = {
        {"regular", 0, "Saved the settings in "}, {"dangling", 0, "Saved the settings in "},
        {"fifo", 2, " is not a regular file"},    {"device", 2, " is not a regular file"},
        {"folder", 2, " is not a regular file"},
    };
    // Each row has a home of its own, so what one leaves behind cannot affect another.
    for (const auto& c : cases) {
        const fs::path user = home / c.what, target = user / "elsewhere" / "target";
        fs::create_directories(user / ".config" / "zapnik");
        fs::create_directories(target.parent_path());
        const std::string kind = c.what;
        // "dangling" matches no branch, so its target stays missing. For "device", mknod runs
        // inside the condition: when it succeeds the branch is skipped and the row goes on to the
        // checks below.
        if (kind == "regular") {
            std::ofstream(target) << "fps = 1\n";
            ASSERT_EQ(chmod(target.c_str(), 0600), 0);
        } else if (kind == "fifo") {
            ASSERT_EQ(mkfifo(target.c_str(), 0644), 0);
        } else if (kind == "device" && mknod(target.c_str(), S_IFCHR | 0644, makedev(1, 5)) != 0) {
            std::cout << "no device: mknod needs privileges (" << std::strerror(errno) << "); that row is left out\n";
            continue;
        } else if (kind == "folder") {
            fs::create_directories(target);
        }
        // lstat looks at the target itself, so a link put in its place would show up too. Only the
        // dangling row has nothing here, and it never reads these zeroed fields.
        struct stat before {};
        const bool existed = lstat(target.c_str(), &before) == 0;
        const fs::path link = user / ".config" / "zapnik" / "zapnik.conf";
        // A relative link is resolved from the folder it lies in: two steps up from .config/zapnik
        // is the row's home, then elsewhere/target. It can be made before its target exists.
        fs::create_symlink("../../elsewhere/target", link);

        const auto r = run(user, {"--no-config", "--fps=7", "--save-config"}, {{"HOME", user.string()}});
        EXPECT_EQ(r.status, c.status) << kind << ": " << r.err;
        EXPECT_NE((r.out + r.err).find(c.said), std::string::npos) << kind << ": " << r.out << r.err;
        // A save that renamed its new file over the link would leave a regular file here and the
        // old target untouched.
        EXPECT_TRUE(fs::is_symlink(link)) << kind << ": the link stays";
        struct stat after {};
        ASSERT_EQ(lstat(target.c_str(), &after), 0) << kind;
        if (c.status == 0) {
            EXPECT_TRUE(S_ISREG(after.st_mode)) << kind;
            // The regular target began with fps = 1, so finding 7 shows that the save reached it
            // through the link.
            EXPECT_NE(program_run::slurp(target).find("\nfps = 7\n"), std::string::npos) << kind;
            if (existed) {
                EXPECT_EQ(after.st_mode & 0777, 0600u) << kind << ": a private file stays private";
            }
        } else {
            EXPECT_EQ(after.st_mode, before.st_mode) << kind << ": changed into another kind of file";
            EXPECT_EQ(after.st_ino, before.st_ino) << kind << ": replaced";
        }
        // A temporary file left over from a save, finished or refused, would appear as a second
        // name.
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(target.parent_path())) names.insert(entry.path().filename());
        EXPECT_EQ(names, std::set<std::string>{"target"}) << kind << ": nothing else is left beside it";
    }
}

// Saved into /dev/stdout, which leads to the file the output goes to: that file is the
// output's, and is neither replaced nor written over.
TEST_F(ProgramSettingsFile, SavingIntoTheProgramsOwnOutputIsRefused)
{
    const auto r = run(home, {"--config=/dev/stdout", "--save-config"}, {{"HOME", home.string()}});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.err,
              "zapnik: cannot save the settings in /dev/stdout: /dev/stdout is a process's open file, not a file "
              "of its own\n");
    // Settings written through /dev/stdout would turn up in this captured output.
    EXPECT_EQ(r.out, "");
}

TEST_F(ProgramSettingsFile, SavesAtTheSameTimeEachPutAWholeFileInPlace)
{
    // Twenty savers at once, each with its own scale: every one succeeds, and the file is
    // the whole text of one of them.
    constexpr int kSavers = 20;
    std::vector<pid_t> savers;
    for (int i = 0; i < kSavers; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            // The child leaves by _exit, so it runs none of the test process's exit handlers and
            // does not flush its copied buffers. It must never get past exec_program, or it would
            // go on forking savers of its own.
            if (chdir(home.c_str()) != 0) _exit(120);
            const int null = ::open("/dev/null", O_RDWR);
            dup2(null, 1);
            dup2(null, 2);
            // Scales repeat after 17 savers but volumes do not, so each pair is unique: savers 1
            // and 18 both write scale 1, with volumes 1 and 18.
            program_run::exec_program({"--scale=" + std::to_string(i % 17), "--volume=" + std::to_string(i),
                                       "--save-config"},
                                      program_run::environment({{"HOME", home.string()}}));
        }
        savers.push_back(pid);
    }
    int failed = 0;
    // Every saver is waited for, even after one fails, so the file is read only when the saving is
    // over.
    for (const pid_t pid : savers) failed += program_run::wait_for(pid, 30000) != 0;
    EXPECT_EQ(failed, 0) << "of " << kSavers << " savers";

    const std::string text = program_run::slurp(usual_file());
    int whole = 0;
    for (int i = 0; i < kSavers; ++i) {
        const std::string scale = "\nscale = " + std::to_string(i % 17) + "\n",
                          volume = "\nvolume = " + std::to_string(i) + "\n";
        // Both lines must come from the same saver. A file mixed from two, say scale 3 with volume
        // 18, matches none and leaves the count at 0.
        whole += text.find(scale) != std::string::npos && text.find(volume) != std::string::npos;
    }
    EXPECT_EQ(whole, 1) << text;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(usual_file().parent_path()))
        names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"zapnik.conf"}) << "no saver's file is left";
}

}  // namespace
