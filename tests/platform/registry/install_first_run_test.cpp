/*
 * Runs the tools/install-first-run script as a child process and checks its exit status, its
 * output and the autostart entry it writes or removes. The fixture points the XDG variables at a
 * temporary folder, which the child inherits, and puts stub viewers and cards there for the script
 * to register. Across the cases status 0 means done, 1 a refused viewer, card or number, and 2
 * wrong usage. One test then deletes the written entry through the registry functions, which ties
 * the script's file name and folder to the Run value.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/kernel/scoped_env.h"
#include "platform/win32.h"
#include "support/paths.h"
#include "support/temp_dir.h"

namespace {

// A status of -1 means that the child did not exit by itself, for instance because a signal ended
// it.
struct Installed {
    int status = -1;
    std::string output;  // standard output, then standard error
};

// The installer run with `arguments` from folder `cwd`.
Installed Install(const std::vector<std::string>& arguments, const std::string& cwd) {
    std::string script = ovtest::SourceDir() + "/tools/install-first-run";
    // The pointers lead into `script` and `arguments`, which both outlive the execv call; the
    // casts are there because execv takes non-const pointers, though it does not change the text.
    std::vector<char*> argv{const_cast<char*>(script.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ovtest::TempDir capture;
    std::string out = capture.file("out"), err = capture.file("err");
    pid_t child = fork();
    if (child == 0) {
        // Both files are opened before the chdir, so the folder under test has no say in where the
        // output goes.
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // 126 for a failed set-up and 127 for a failed exec stay apart from the 0, 1 and 2 that
        // the tests expect. _exit leaves the buffers and exit handlers copied from the test
        // process alone.
        if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 || chdir(cwd.c_str()) != 0) _exit(126);
        execv(script.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    // The output files are complete only once the child has ended, so the wait comes before the
    // reads.
    waitpid(child, &status, 0);
    Installed result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.output = ovtest::ReadFile(out) + ovtest::ReadFile(err);
    return result;
}

// Exit status of the installer run with `arguments` from folder `cwd`.
int RunInstaller(const std::vector<std::string>& arguments, const std::string& cwd) {
    return Install(arguments, cwd).status;
}

class InstallFirstRun : public ::testing::Test {
protected:
    void SetUp() override {
        // Entries belong in the first folder of the list; the system and user folders are not made
        // here, so a successful run has to create them.
        env.set("XDG_CONFIG_DIRS", root.file("system") + ":" + root.file("second"));
        env.set("XDG_CONFIG_HOME", root.file("user"));
        mkdir(root.file("bin").c_str(), 0755);
    }
    // A viewer with the test card beside it, as the build leaves them.
    std::string viewer(const std::string& name, const std::string& folder = "bin") {
        // The folder may exist already, as "bin" does after SetUp; mkdir then fails and changes
        // nothing.
        mkdir(root.file(folder).c_str(), 0755);
        std::string path = root.file(folder + "/" + name);
        ovtest::WriteFile(path, "#!/bin/sh\n");
        chmod(path.c_str(), 0755);
        ovtest::WriteFile(root.file(folder + "/testcard.jps"), "card");
        return path;
    }
    // `exec` must come already quoted and escaped, since it is put in as it stands and compared
    // byte for byte.
    static std::string entryFor(const std::string& exec) {
        return "[Desktop Entry]\nType=Application\nName=OculView\nExec=" + exec + "\n";
    }
    std::string systemEntry() const { return root.file("system/autostart/OculView.desktop"); }
    std::string userEntry() const { return root.file("user/autostart/OculView.desktop"); }

    // Declared before `env`, so the folder is destroyed after it.
    ovtest::TempDir root;
    ovtest::ScopedEnv env;
};

TEST_F(InstallFirstRun, WritesTheSystemEntryThatTheViewerRemoves) {
    std::string path = viewer("oculview");
    Installed run = Install({path}, root.path());
    ASSERT_EQ(run.status, 0) << run.output;
    // Without options the entry gets the card testcard.jps and 30 seconds. The card is given by
    // name alone, while the viewer has its full path.
    const std::string exec = "\"" + path + "\" -R \"testcard.jps\" 30";
    EXPECT_EQ(ovtest::ReadFile(systemEntry()), entryFor(exec));
    // It says what it registered.
    EXPECT_EQ(run.output, "install-first-run: wrote " + systemEntry() + "\nExec=" + exec + "\n");
    EXPECT_FALSE(ovtest::FileExists(userEntry()));

    // The entry is the Run value that the first run deletes.
    HKEY key = nullptr;
    // The lookup runs in this process under the same XDG variables, so it reaches the folder the
    // script has just written to.
    ASSERT_EQ(
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_ALL_ACCESS, &key),
        ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, "OculView"), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_FALSE(ovtest::FileExists(systemEntry()));
}

TEST_F(InstallFirstRun, QuotesEveryReservedCharacterOfThePath) {
    // The expected text below contains the root path unescaped, which holds only if nothing in it
    // needs escaping.
    for (char c : root.path()) {
        if (!(isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '-' || c == '_' || c == '.')) {
            GTEST_SKIP() << "the temporary folder's own name needs quoting: " << root.path();
        }
    }
    // In the file's name and in its folder's.
    std::string path = viewer("my \"view$er`\" 100%x", "bin 9% off");
    ovtest::WriteFile(root.file("bin 9% off/my card $5 `x` 9%.jps"), "card");
    ASSERT_EQ(RunInstaller({"--card", "my card $5 `x` 9%.jps", path}, root.path()), 0);
    // Exec level: \" \$ \` inside the quotes; string level: every \ doubled;
    // and % written %%.
    std::string name = "bin 9%% off/my \\\\\"view\\\\$er\\\\`\\\\\" 100%%x";
    std::string card = "my card \\\\$5 \\\\`x\\\\` 9%%.jps";
    EXPECT_EQ(ovtest::ReadFile(systemEntry()), entryFor("\"" + root.path() + "/" + name + "\" -R \"" + card + "\" 30"));
}

// Entries that could not work are refused with a message, and nothing is
// written: bytes a desktop entry (UTF-8 text) cannot hold, a backslash the
// viewer would read as a folder separator, a card that is not a file beside
// the viewer, and a relative viewer in a folder whose name ends in a line
// break, beside a folder without it that holds another program.
TEST_F(InstallFirstRun, RefusesEntriesThatCannotWork) {
    std::string plain = viewer("oculview");
    // These cards do exist, so a refusal comes from the name and not from a missing file. The byte
    // 0xFF never occurs in UTF-8.
    ovtest::WriteFile(root.file("bin/\xff.jps"), "card");
    ovtest::WriteFile(root.file("bin/a\\b.jps"), "card");
    mkdir(root.file("bin/sub").c_str(), 0755);
    ovtest::WriteFile(root.file("bin/sub/c.jps"), "card");
    // Shell command substitution drops trailing line breaks, so a path built that way from
    // "line\n" would lead to the viewer in "line".
    viewer("oculview", "line\n");
    viewer("oculview", "line");
    const struct {
        std::vector<std::string> arguments;
        const char* cwd;
        const char* message;
    } cases[] = {
        {{viewer("oculview", "caf\xe9")}, "", "not UTF-8"},
        {{viewer("view\\er")}, "", "backslash"},
        {{"--card", "\xff.jps", plain}, "", "not UTF-8"},
        {{"--card", "a\\b.jps", plain}, "", "beside the viewer"},
        {{"--card", "sub/c.jps", plain}, "", "beside the viewer"},
        {{"oculview"}, "line\n", "line break"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back() + " from " + c.cwd);
        Installed run = Install(c.arguments, root.file(c.cwd));
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_FALSE(ovtest::FileExists(systemEntry()));
        // Removes what a failed case may have left, so that the next case starts without an entry.
        unlink(systemEntry().c_str());
    }
}

TEST_F(InstallFirstRun, UserEntryAndRemoval) {
    std::string path = viewer("oculview");
    ASSERT_EQ(RunInstaller({"--user", "bin/oculview"}, root.path()), 0);  // made absolute, not resolved
    EXPECT_EQ(ovtest::ReadFile(userEntry()), entryFor("\"" + path + "\" -R \"testcard.jps\" 30"));
    EXPECT_FALSE(ovtest::FileExists(systemEntry()));
    // The leading "./" leaves no mark: the entry has the same path as the one made from
    // "bin/oculview".
    ASSERT_EQ(RunInstaller({"./bin/oculview"}, root.path()), 0);
    EXPECT_EQ(ovtest::ReadFile(systemEntry()), entryFor("\"" + path + "\" -R \"testcard.jps\" 30"));

    // Each removal takes one entry and leaves the other, so the two are checked after each step.
    EXPECT_EQ(RunInstaller({"--user", "--remove"}, root.path()), 0);
    EXPECT_FALSE(ovtest::FileExists(userEntry()));
    EXPECT_TRUE(ovtest::FileExists(systemEntry()));
    EXPECT_EQ(RunInstaller({"--remove"}, root.path()), 0);
    EXPECT_FALSE(ovtest::FileExists(systemEntry()));
    EXPECT_EQ(RunInstaller({"--remove"}, root.path()), 0);  // nothing left: still fine
}

// `exec` starts with a space because it is joined directly to the closing quote of the viewer's
// path.
struct CardCase {
    std::vector<std::string> options;
    const char* card;  // a file put beside the viewer
    const char* exec;  // what follows the viewer's path
};

TEST_F(InstallFirstRun, TheCardAndTheSecondsAreOptions) {
    // 0 seconds leaves the number out altogether, 007 is kept as typed, and "-R" after --card is
    // taken as a file name and not as an option.
    const CardCase cases[] = {
        {{}, "testcard.jps", " -R \"testcard.jps\" 30"},
        {{"--card", "Glasses check.jps", "--seconds", "5"}, "Glasses check.jps", " -R \"Glasses check.jps\" 5"},
        {{"--seconds", "0"}, "testcard.jps", " -R \"testcard.jps\""},
        {{"--seconds", "007"}, "testcard.jps", " -R \"testcard.jps\" 007"},
        {{"--card", "-R"}, "-R", " -R \"-R\" 30"},
    };
    for (const CardCase& c : cases) {
        std::string path = viewer("oculview");
        ovtest::WriteFile(root.file(std::string("bin/") + c.card), "card");
        std::vector<std::string> arguments = c.options;
        arguments.push_back(path);
        ASSERT_EQ(RunInstaller(arguments, root.path()), 0) << c.exec;
        // The entry of the previous case is still there, so this also shows that a new run
        // replaces it whole.
        EXPECT_EQ(ovtest::ReadFile(systemEntry()), entryFor("\"" + path + "\"" + c.exec));
    }
}

TEST_F(InstallFirstRun, RefusesBadCardsAndSeconds) {
    std::string path = viewer("oculview");
    ovtest::WriteFile(root.file("bin/line\nbreak.jps"), "card");
    ovtest::WriteFile(root.file("bin/say \"cheese\".jps"), "card");
    // Each row is an option and its value, and the failure message relies on there being two.
    // Apart from missing.jps and the empty name, the cards exist, so their names are what is
    // refused.
    const std::vector<std::string> refused[] = {
        {"--card", "missing.jps"},
        {"--card", ""},
        {"--card", "line\nbreak.jps"},
        {"--card", "say \"cheese\".jps"},
        {"--seconds", "abc"},
        {"--seconds", "-5"},
        {"--seconds", ""},
        {"--seconds", "1234567"},
        {"--seconds", "3 0"},
    };
    for (const std::vector<std::string>& options : refused) {
        std::vector<std::string> arguments = options;
        arguments.push_back(path);
        EXPECT_EQ(RunInstaller(arguments, root.path()), 1) << options[0] << " " << options[1];
    }
    // An option without its value is wrong usage, status 2, whereas an unacceptable value gives 1.
    EXPECT_EQ(RunInstaller({"--user", "--card"}, root.path()), 2);
    EXPECT_EQ(RunInstaller({"--seconds"}, root.path()), 2);
    EXPECT_FALSE(ovtest::FileExists(systemEntry()));
}

TEST_F(InstallFirstRun, RefusesBadViewersAndUsage) {
    ovtest::WriteFile(root.file("bin/plain"), "not executable");
    std::string newline = viewer("line\nbreak");
    EXPECT_EQ(RunInstaller({root.file("bin/plain")}, root.path()), 1);
    EXPECT_EQ(RunInstaller({root.file("bin/missing")}, root.path()), 1);
    EXPECT_EQ(RunInstaller({newline}, root.path()), 1);
    // An empty viewer is a refused value, but no viewer at all, as in the next line, is wrong
    // usage.
    EXPECT_EQ(RunInstaller({""}, root.path()), 1);
    EXPECT_EQ(RunInstaller({}, root.path()), 2);
    EXPECT_EQ(RunInstaller({"--bogus", viewer("oculview")}, root.path()), 2);
    EXPECT_EQ(RunInstaller({"--remove", "extra"}, root.path()), 2);
    EXPECT_FALSE(ovtest::FileExists(systemEntry()));
}

}  // namespace
