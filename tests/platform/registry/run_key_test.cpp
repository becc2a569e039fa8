/*
 * Checks the registry functions on the Run key, whose values are .desktop files: the machine's in
 * the autostart folder of the first XDG config dir, the user's in that of XDG_CONFIG_HOME. The
 * RunKey fixture moves both into a temporary folder; the tests then open the key, set or delete
 * values, and compare status codes, file contents and trace lines. Folder permissions are tested
 * in a child process that reports the failed step by its exit status. The DesktopEntry tests at
 * the end check the text functions directly, without folders.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/kernel/scoped_env.h"
#include "platform/kernel/trace_file.h"
#include "platform/kernel/unprivileged.h"
#include "platform/registry/desktop_entry.h"
#include "platform/win32.h"
#include "support/temp_dir.h"

namespace {

const char kRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Temporary XDG folders: the system one is the first of two config dirs.
class RunKey : public ::testing::Test {
protected:
    void SetUp() override {
        env.set("XDG_CONFIG_DIRS", root.file("system") + ":" + root.file("other"));
        env.set("XDG_CONFIG_HOME", root.file("user"));
        // mkdir makes one level at a time, so each parent comes first. The user's folder is left
        // out on purpose of these steps: a write has to create it.
        mkdir(root.file("system").c_str(), 0755);
        mkdir(system().c_str(), 0755);
        mkdir(root.file("other").c_str(), 0755);
        mkdir(root.file("other/autostart").c_str(), 0755);
    }
    std::string system() const { return root.file("system/autostart"); }
    std::string user() const { return root.file("user/autostart"); }

    ovtest::TempDir root;
    ovtest::ScopedEnv env;
};

// The size counts the terminating null, as is usual for REG_SZ data.
LSTATUS SetString(HKEY key, const char* name, const std::string& text) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD(text.size() + 1));
}

TEST_F(RunKey, DeletingTheMachineValueRemovesItsDesktopFileAndTracesIt) {
    ovtest::WriteFile(system() + "/OculView.desktop", "[Desktop Entry]\n");
    ovtest::WriteFile(system() + "/Other.desktop", "[Desktop Entry]\n");
    ovtest::WriteFile(root.file("other/autostart/OculView.desktop"), "");  // not the first config dir
    ovtest::TraceFile trace;

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRun, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(RegDeleteValueA(key, "OculView"), ERROR_SUCCESS);
    // The second config dir still holds an OculView.desktop, so this result shows that later dirs
    // are not searched.
    EXPECT_EQ(RegDeleteValueA(key, "OculView"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    EXPECT_FALSE(ovtest::FileExists(system() + "/OculView.desktop"));
    EXPECT_TRUE(ovtest::FileExists(system() + "/Other.desktop"));
    auto lines = trace.lines();
    // Two deletions were tried but one line is expected: a deletion that finds nothing is not
    // traced.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].event, "registry-value-deleted");
    EXPECT_EQ(lines[0].str("key"), "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    EXPECT_EQ(lines[0].str("value"), "OculView");
}

// A session starts the user's entry of a name before the system's: the
// machine value is gone for this user only when both are.
TEST_F(RunKey, DeletingTheMachineValueRemovesTheUsersEntryOfThatNameToo) {
    // The spaces around the equals sign are deliberate: an entry written like this must still
    // count as hidden.
    const std::string hidden = "[Desktop Entry]\nType=Application\nName=OculView\nHidden = true\n";
    const struct {
        const char* what;
        bool system;
        const char* user;  // the user's entry, null for none
        LSTATUS status;
        const char* traced;   // the keys of the registry-value-deleted lines
        bool userEntryStays;  // a Hidden entry of the user's is theirs
    } cases[] = {
        {"the user's entry alone", false, "[Desktop Entry]\nExec=oculview -R\n", ERROR_SUCCESS, "HKEY_CURRENT_USER ",
         false},
        {"both", true, "[Desktop Entry]\nExec=oculview -R\n", ERROR_SUCCESS,
         "HKEY_LOCAL_MACHINE HKEY_CURRENT_USER ", false},
        {"neither", false, nullptr, ERROR_FILE_NOT_FOUND, "", false},
        {"a Hidden user entry alone", false, hidden.c_str(), ERROR_FILE_NOT_FOUND, "", true},
        {"the system's and a Hidden user entry", true, hidden.c_str(), ERROR_SUCCESS, "HKEY_LOCAL_MACHINE ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // From the second case on these folders exist and the calls fail without effect.
        mkdir(root.file("user").c_str(), 0755);
        mkdir(user().c_str(), 0755);
        if (c.system) ovtest::WriteFile(system() + "/OculView.desktop", "[Desktop Entry]\nExec=oculview -R\n");
        if (c.user) ovtest::WriteFile(user() + "/OculView.desktop", c.user);
        // A new trace for each case keeps the lines of earlier cases out of the comparison.
        ovtest::TraceFile trace;
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRun, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        // A Hidden entry starts nothing, so alone it counts as no value at all and the deletion
        // finds nothing.
        EXPECT_EQ(RegDeleteValueA(key, "OculView"), c.status);
        RegCloseKey(key);
        EXPECT_FALSE(ovtest::FileExists(system() + "/OculView.desktop"));
        EXPECT_EQ(ovtest::FileExists(user() + "/OculView.desktop"), c.userEntryStays);
        std::string keys;
        for (const auto& line : trace.lines()) {
            EXPECT_EQ(line.event, "registry-value-deleted");
            EXPECT_EQ(line.str("value"), "OculView");
            // Keeps the part before the first backslash and adds a space. "both" therefore gives
            // "HKEY_LOCAL_MACHINE HKEY_CURRENT_USER ", which checks the order of the lines as well
            // as their number.
            keys += line.str("key").substr(0, line.str("key").find('\\')) + " ";
        }
        EXPECT_EQ(keys, c.traced);
        // The system's file is gone by now in every passing case, but a Hidden user entry stays
        // and would change the next one.
        unlink((user() + "/OculView.desktop").c_str());
    }
}

// Where the system's entry cannot be removed, the user's folder gets a
// Hidden entry of its file name, which is how a user turns one off.
TEST_F(RunKey, AMachineValueThisUserCannotRemoveIsTurnedOffInTheirFolder) {
    // Reaching a file needs search permission on each folder above it, so the unprivileged user is
    // let through these two.
    chmod(root.path().c_str(), 0755);
    chmod(root.file("system").c_str(), 0755);
    ovtest::WriteFile(system() + "/OculView.desktop", "[Desktop Entry]\nExec=oculview -R\n");
    // Removing a file takes write permission on its folder, not on the file, so the folder is what
    // has to be read-only.
    chmod(system().c_str(), 0555);
    mkdir(root.file("user").c_str(), 0777);
    // The umask may cut the mode given to mkdir; chmod sets it in full, so the other user can
    // create the autostart folder inside.
    chmod(root.file("user").c_str(), 0777);
    const std::string entry = user() + "/OculView.desktop";
    const std::string top = root.path();
    // The check runs in a forked child, where a failed expectation would be lost to this process,
    // so each step returns a number of its own. The files it writes are real and can be examined
    // afterwards.
    int status = ovtest::RunUnprivileged([&] {
        // 102 is distinct from the 100 and 101 that RunUnprivileged itself returns. It covers
        // folders above the temporary one, whose modes the test leaves alone.
        if (access(top.c_str(), X_OK) != 0) return 102;
        // No entry of the user's yet, then the user's own one replaced.
        for (const char* before : {"", "[Desktop Entry]\nExec=oculview -R\n"}) {
            // The first round writes nothing, so even the user's autostart folder is missing. The
            // second overwrites the Hidden entry of the first with a working one, which the
            // deletion must turn off again.
            if (*before) ovtest::WriteFile(entry, before);
            HKEY key = nullptr;
            if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRun, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return 1;
            if (RegDeleteValueA(key, "OculView") != ERROR_SUCCESS) return 2;
            // The whole text is compared, so no Exec line of the user's earlier entry may survive.
            if (ovtest::ReadFile(entry) != "[Desktop Entry]\nType=Application\nName=OculView\nHidden=true\n") return 3;
            // Once turned off, there is nothing left to delete.
            if (RegDeleteValueA(key, "OculView") != ERROR_FILE_NOT_FOUND) return 4;
            RegCloseKey(key);
        }
        return 0;
    });
    if (status == ovtest::kCannotDropPrivileges)
        GTEST_SKIP() << "cannot switch to an unprivileged user to check folder permissions";
    if (status == 102) GTEST_SKIP() << "the temporary folder is out of an unprivileged user's reach";
    EXPECT_EQ(status, 0) << "1: full access refused, 2: deletion failed, 3: no Hidden entry, 4: deleted twice";
    // The deletion reported success although the system's file is still there: the value is off
    // for this user alone.
    EXPECT_TRUE(ovtest::FileExists(system() + "/OculView.desktop"));
    chmod(system().c_str(), 0755);
}

TEST_F(RunKey, KeyAndValueNamesIgnoreCase) {
    // The file is in lower case and the value is asked for as "OculView", so the lookup has to
    // compare names and cannot simply build a path on a case-sensitive file system.
    ovtest::WriteFile(system() + "/oculview.desktop", "");
    HKEY key = nullptr;
    ASSERT_EQ(
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\microsoft\\Windows\\currentversion\\RUN", 0, KEY_ALL_ACCESS, &key),
        ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, "OculView"), ERROR_SUCCESS);
    EXPECT_FALSE(ovtest::FileExists(system() + "/oculview.desktop"));
    RegCloseKey(key);
}

TEST_F(RunKey, UserKeyIsTheUserAutostartFolderAndIsCreatedOnWrite) {
    HKEY key = nullptr;
    // The user's autostart folder does not exist yet, and opening the key succeeds all the same.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kRun, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, "OculView", "/opt/view/oculview -R"), ERROR_SUCCESS);
    EXPECT_EQ(ovtest::ReadFile(user() + "/OculView.desktop"),
              "[Desktop Entry]\nType=Application\nName=OculView\nExec=/opt/view/oculview -R\n");
    EXPECT_FALSE(ovtest::FileExists(system() + "/OculView.desktop"));
    EXPECT_EQ(RegDeleteValueA(key, "OculView"), ERROR_SUCCESS);
    EXPECT_FALSE(ovtest::FileExists(user() + "/OculView.desktop"));
    RegCloseKey(key);
}

TEST_F(RunKey, DefaultFoldersWithoutXdgVariables) {
    env.unset("XDG_CONFIG_DIRS").unset("XDG_CONFIG_HOME").set("HOME", root.file("home"));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kRun, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // The home folder is made only after the key was opened, so opening cannot depend on it; the
    // write then adds .config and autostart below it.
    mkdir(root.file("home").c_str(), 0755);
    ASSERT_EQ(SetString(key, "OculView", "x"), ERROR_SUCCESS);
    EXPECT_TRUE(ovtest::FileExists(root.file("home/.config/autostart/OculView.desktop")));
    RegCloseKey(key);
    // Relative entries are not config dirs; the first absolute one is.
    env.set("XDG_CONFIG_DIRS", std::string("relative:") + root.file("system"));
    // The variable was changed after the earlier open, so this open has to read it afresh.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRun, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, "Probe", "x"), ERROR_SUCCESS);
    EXPECT_TRUE(ovtest::FileExists(system() + "/Probe.desktop"));
    RegCloseKey(key);
}

TEST_F(RunKey, EveryOtherKeyDoesNotExist) {
    struct Case {
        HKEY root;
        const char* subKey;
    };
    const Case cases[] = {
        {HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce"},
        {HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion"},
        {HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Sub"},
        {HKEY_LOCAL_MACHINE, ""},
        {HKEY_LOCAL_MACHINE, nullptr},
        {HKEY_CLASSES_ROOT, kRun},
        {HKEY_USERS, kRun},
    };
    for (const Case& c : cases) {
        // A handle that is not null shows that a failed open clears it and does not merely leave
        // it alone.
        HKEY key = reinterpret_cast<HKEY>(1);
        EXPECT_EQ(RegOpenKeyExA(c.root, c.subKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND)
            << (c.subKey ? c.subKey : "(null)");
        EXPECT_EQ(key, nullptr);
    }
    HKEY run = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRun, 0, KEY_READ, &run), ERROR_SUCCESS);
    HKEY sub = nullptr;
    // An open Run key is accepted as the parent of a lookup, but it has no keys below it.
    EXPECT_EQ(RegOpenKeyExA(run, "Sub", 0, KEY_READ, &sub), ERROR_FILE_NOT_FOUND);
    RegCloseKey(run);
    // A predefined root counts as a valid handle without values, so the answer is "not found" and
    // not "invalid handle".
    EXPECT_EQ(RegDeleteValueA(HKEY_LOCAL_MACHINE, "OculView"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RunKey, ReadOnlyOpenCannotDeleteOrSet) {
    ovtest::WriteFile(system() + "/OculView.desktop", "");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRun, 0, KEY_READ, &key), ERROR_SUCCESS);
    // The folder is writable here, so the refusal comes from the access asked for when the key was
    // opened.
    EXPECT_EQ(RegDeleteValueA(key, "OculView"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetString(key, "OculView", "x"), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(ovtest::FileExists(system() + "/OculView.desktop"));
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // A closed handle must still be recognised as closed: closing or using it again gives an error
    // code.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegDeleteValueA(key, "OculView"), ERROR_INVALID_HANDLE);
}

TEST_F(RunKey, ValueNamesNeverReachOutsideTheFolder) {
    // This is the file that "../Escape" would name if the value name were joined to the autostart
    // folder unchecked.
    ovtest::WriteFile(root.file("system/Escape.desktop"), "");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRun, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, "../Escape"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueA(key, ""), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueA(key, nullptr), ERROR_FILE_NOT_FOUND);
    // Deleting under such a name finds nothing, but writing under it is an invalid parameter.
    EXPECT_EQ(SetString(key, "../Escape", "x"), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(ovtest::ReadFile(root.file("system/Escape.desktop")), "");
    RegCloseKey(key);
}

TEST_F(RunKey, SetValueWritesAWellFormedEntryWhateverTheCommand) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRun, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // A line break in the data must not start a key of its own.
    ASSERT_EQ(SetString(key, "OculView", "\"/a b/v\" -R\nTerminal=true\\"), ERROR_SUCCESS);
    EXPECT_EQ(ovtest::ReadFile(system() + "/OculView.desktop"),
              "[Desktop Entry]\nType=Application\nName=OculView\nExec=\"/a b/v\" -R\\nTerminal=true\\\\\n");
    // Replacing keeps one file; data without a terminator is taken by its size.
    const char data[] = {'n', 'e', 'w'};
    // "oculview" matches the existing OculView.desktop without regard to case: the file keeps its
    // name, while the Name line takes the new spelling.
    ASSERT_EQ(RegSetValueExA(key, "oculview", 0, REG_SZ, reinterpret_cast<const BYTE*>(data), 3), ERROR_SUCCESS);
    EXPECT_EQ(ovtest::ReadFile(system() + "/OculView.desktop"),
              "[Desktop Entry]\nType=Application\nName=oculview\nExec=new\n");
    EXPECT_FALSE(ovtest::FileExists(system() + "/oculview.desktop"));
    // Only the type differs from the accepted call above, so the type is what gets this refused.
    EXPECT_EQ(RegSetValueExA(key, "OculView", 0, 4 /* REG_DWORD */, reinterpret_cast<const BYTE*>(data), 3),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

// Full access to the machine's key needs its folder, or the user's in which
// a machine value can be turned off, to be writable; here neither is.
TEST_F(RunKey, FullAccessNeedsWriteAccessToTheFolder) {
    // The unprivileged user must be able to reach the folders.
    chmod(root.path().c_str(), 0755);
    chmod(root.file("system").c_str(), 0755);
    ovtest::WriteFile(system() + "/OculView.desktop", "");
    chmod(system().c_str(), 0555);
    mkdir(root.file("open").c_str(), 0755);
    mkdir(root.file("open/autostart").c_str(), 0755);
    // A second config dir whose autostart folder anyone may write to, for the last step of the
    // check.
    chmod(root.file("open/autostart").c_str(), 0777);
    std::string writable = root.file("open");

    std::string top = root.path();
    int status = ovtest::RunUnprivileged([&] {
        if (access(top.c_str(), X_OK) != 0) return 102;
        HKEY key = reinterpret_cast<HKEY>(1);
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRun, 0, KEY_ALL_ACCESS, &key) != ERROR_ACCESS_DENIED) return 1;
        if (key != nullptr) return 2;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRun, 0, KEY_READ, &key) != ERROR_SUCCESS) return 3;
        RegCloseKey(key);
        // This changes the environment of the forked child alone; the test process keeps its own.
        // The next open must succeed because only the folder has changed.
        setenv("XDG_CONFIG_DIRS", writable.c_str(), 1);
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRun, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return 4;
        RegCloseKey(key);
        return 0;
    });
    // The two skips come before the expectation, since these statuses say that the check could not
    // be made, not that it failed.
    if (status == ovtest::kCannotDropPrivileges)
        GTEST_SKIP() << "cannot switch to an unprivileged user to check folder permissions";
    if (status == 102) GTEST_SKIP() << "the temporary folder is out of an unprivileged user's reach";
    EXPECT_EQ(status, 0) << "1: opened for full access, 2: handle not cleared, 3: read access refused, "
                            "4: writable folder refused";
    EXPECT_TRUE(ovtest::FileExists(system() + "/OculView.desktop"));
}

// Blanks around the key and its value and CRLF line ends are accepted, but the value must be
// exactly "true". The key does not count in another group or before the first group header.
TEST(DesktopEntry, HiddenOnlyByItsOwnKeyInTheEntryGroup) {
    const struct {
        const char* text;
        bool hidden;
    } cases[] = {
        {"[Desktop Entry]\nHidden=true\n", true},
        {"[Desktop Entry]\r\nName=x\r\n  Hidden =\ttrue\r\n", true},
        {"[Desktop Entry]\nHidden=false\n", false},
        {"[Desktop Entry]\nHidden=trueish\nXHidden=true\n", false},
        {"[Desktop Entry]\nName=x\n[Desktop Action a]\nHidden=true\n", false},
        {"Hidden=true\n", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ov::DesktopEntryIsHidden(c.text), c.hidden) << c.text;
    // The text written to turn an entry off must be read back as hidden, or a second deletion
    // would find the value again.
    EXPECT_TRUE(ov::DesktopEntryIsHidden(ov::HiddenDesktopEntryText("OculView")));
}

TEST(DesktopEntry, EscapesEveryCharacterThatCouldEndTheLine) {
    EXPECT_EQ(ov::EscapeDesktopString("plain text"), "plain text");
    // The backslash in the input is doubled, but those added for \n, \r and \t are not, so
    // escaping backslashes after the other characters would give a wrong result.
    EXPECT_EQ(ov::EscapeDesktopString("a\\b\nc\rd\te"), "a\\\\b\\nc\\rd\\te");
}

}  // namespace
