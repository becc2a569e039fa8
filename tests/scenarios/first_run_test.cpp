// First-run mode: the prompt before anything is shown, the hint after the
// viewer has closed, the Run entry removed, and the language module both
// dialogs come from.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/image.h"
#include "support/paths.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

namespace {

using ovtest::RunResult;
using ovtest::Scenario;

// A language module as a translator would build it: both dialogs, the logo
// and a version block, each part optional for the cases that lack it.
struct LanguageModule {
    // Goes into the captions and texts of both dialogs, giving for example "Deutsch 101", so that
    // a module's dialogs can be told from the built-in ones.
    std::string tag = "Deutsch";
    const char* version = "1,0,0,0";  // null: no version resource
    bool templates = true;
};

// Puts the resource script together piece by piece. The logo is written in every case, so a module
// without templates or version is still one that rescomp can build, and it lacks just the part
// under test.
std::string ModuleScript(const LanguageModule& m, const std::string& logoPath) {
    std::string rc;
    rc += "IDB_OCULLOGO BITMAP \"" + logoPath + "\"\n";
    if (m.templates) {
        // Button 1 accepts and button 2 declines; the "click 1" and "click 2" of the scripts refer
        // to these numbers. The prompt, 101, has both, while the hint, 103, can only be
        // acknowledged.
        rc +=
            "101 DIALOG 0, 0, 271, 98\n"
            "STYLE 0x80C80080\n"
            "CAPTION \"" +
            m.tag +
            " 101\"\n"
            "FONT 8, \"MS Sans Serif\"\n"
            "BEGIN\n"
            "    DEFPUSHBUTTON \"Ja\", 1, 64, 79, 50, 14\n"
            "    PUSHBUTTON \"Abbrechen\", 2, 157, 79, 50, 14\n"
            "    CONTROL \"IDB_OCULLOGO\", -1, \"Static\", 0x5080180E, 14, 7, 243, 36\n"
            "    LTEXT \"" +
            m.tag +
            " Frage\", -1, 14, 53, 243, 8\n"
            "END\n"
            "103 DIALOG 0, 0, 271, 111\n"
            "STYLE 0x80C80080\n"
            "CAPTION \"" +
            m.tag +
            " 103\"\n"
            "FONT 8, \"MS Sans Serif\"\n"
            "BEGIN\n"
            "    DEFPUSHBUTTON \"OK\", 1, 111, 90, 50, 14\n"
            "    CONTROL \"IDB_OCULLOGO\", -1, \"Static\", 0x5080180E, 14, 7, 243, 36\n"
            "    CTEXT \"" +
            m.tag +
            " Hinweis\", -1, 7, 49, 257, 29\n"
            "END\n";
    }
    // A null version leaves the whole block out, which is a different case from a block whose
    // numbers don't match.
    if (m.version) {
        // Both fields get the same number, so the tests don't depend on which of the two is read.
        std::string v = m.version;
        rc +=
            "1 VERSIONINFO\n"
            "FILEVERSION " +
            v +
            "\n"
            "PRODUCTVERSION " +
            v +
            "\n"
            "BEGIN\n"
            "END\n";
    }
    return rc;
}

// Builds `name` in the scenario's program folder (or `folder`) with rescomp.
void BuildModule(Scenario& s, const std::string& folder, const std::string& name, const LanguageModule& m) {
    std::string logo = s.work("logo.bmp");
    ovtest::WriteBmp24(logo, ovtest::Image(360, 54, 0x336699));
    std::string script = s.work(name + ".rc");
    ovtest::WriteFile(script, ModuleScript(m, logo));
    // The quotes keep paths that contain spaces in one piece for the shell, and 2>&1 puts
    // rescomp's error messages in with its ordinary output.
    std::string command = ovtest::RescompBinary() + " --dll '" + script + "' -o '" + folder + "/" + name + "' 2>&1";
    int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code, so it has to be taken apart with the
    // two macros. ASSERT returns from this helper only; the test that called it continues.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    ASSERT_TRUE(ovtest::FileExists(folder + "/" + name)) << command;
}

// The usual place, beside the program. The longer form is for a test that needs the module
// somewhere else.
void BuildModule(Scenario& s, const std::string& name, const LanguageModule& m) { BuildModule(s, s.folder(), name, m); }

// The autostart entry an installer leaves behind.
std::string PlaceRunEntry(Scenario& s) {
    // mkdir makes one level at a time, so "xdg" has to be created before "autostart". The path of
    // the entry is returned so that the caller can check whether the file is still there after the
    // run.
    std::string folder = s.work("xdg") + "/autostart";
    mkdir(s.work("xdg").c_str(), 0755);
    mkdir(folder.c_str(), 0755);
    // The file name without its ending is the value name that the "registry-value-deleted" event
    // reports when the entry is removed.
    std::string entry = folder + "/OculView.desktop";
    ovtest::WriteFile(entry, "[Desktop Entry]\nExec=oculview -R\n");
    return entry;
}

std::vector<const ovtest::TraceLine*> Dialogs(const RunResult& r) { return r.all("dialog"); }

// Start with -R, accept, close the viewer, acknowledge the hint.
RunResult RunFirstRun(Scenario& s, unsigned language) {
    char id[16];
    // Gives four hexadecimal digits with leading zeros, so 0x0407 becomes "0x0407". The buffer
    // would hold even the ten characters of a full 32-bit value.
    snprintf(id, sizeof id, "0x%04X", language);
    // The first click accepts the prompt, close ends the viewer, and the second click answers the
    // hint. A run that goes to plan therefore has exactly two dialogs in its trace.
    s.env("OCULVIEW_LANGID", id).args({"-R"}).script("click 1\nclose\nclick 1\n");
    return s.run();
}

struct VersionCase {
    const char* version;
    // True when both dialogs must come from the module, false when the viewer must fall back on
    // its own.
    bool fromModule;
};

TEST(FirstRunLanguage, AModuleIsUsedOnlyWhenItsMajorAndMinorVersionMatch) {
    // "1,0,12,7" differs from "1,0,0,0" in the last two parts only and is accepted. "1,1,0,0"
    // fails on the minor number, "2,0,9,0" on the major one, and null stands for a module without
    // a version block.
    const VersionCase cases[] = {
        {"1,0,0,0", true}, {"1,0,12,7", true}, {"1,1,0,0", false}, {"2,0,9,0", false}, {nullptr, false},
    };
    for (const VersionCase& c : cases) {
        // A new scenario for each case keeps the module built for the one before out of the
        // program folder.
        Scenario s;
        LanguageModule m;
        m.version = c.version;
        BuildModule(s, "OCULV_de.dll", m);
        RunResult r = RunFirstRun(s, 0x0407);
        std::string what = c.version ? c.version : "no version";
        ASSERT_EQ(r.exitStatus, 0) << what << r.describe();
        std::vector<const ovtest::TraceLine*> dialogs = Dialogs(r);
        ASSERT_EQ(dialogs.size(), 2u) << what << r.describe();
        EXPECT_EQ(dialogs[0]->num("id"), 101) << what;
        EXPECT_EQ(dialogs[1]->num("id"), 103) << what;
        for (const ovtest::TraceLine* d : dialogs) {
            EXPECT_EQ(d->str("module"), c.fromModule ? "OCULV_de.dll" : "oculview") << what << r.describe();
            // rfind with position 0 tests whether the caption starts with the tag. This checks the
            // dialog's contents as well as the module name in the trace: "Deutsch 101" passes, the
            // built-in caption doesn't.
            EXPECT_EQ(d->str("caption").rfind("Deutsch", 0) == 0, c.fromModule) << what << d->raw;
        }
    }
}

struct LanguageCase {
    unsigned language;
    // Names separated by single spaces; the loop in the test splits them and builds one module for
    // each.
    const char* present;   // modules in the program folder
    const char* expected;  // the module the dialogs come from
};

TEST(FirstRunLanguage, TheUserLanguageNamesTheModule) {
    // The low 10 bits of an identifier are the language and the bits above them the regional
    // variant. 0x0407 and 0x0807 are both language 7 and share one module. Language 4 is divided
    // by variant: 1 (0x0404) takes zt, while 2, 3 and 4 take zh. Language 9 uses the built-in
    // dialogs even with an en module present, yet 0x0000 does take that module. 0x0C1A, language
    // 0x1A with variant 3, takes hr although sr is there too.
    const LanguageCase cases[] = {
        {0x0407, "OCULV_de.dll", "OCULV_de.dll"},
        {0x0807, "OCULV_de.dll", "OCULV_de.dll"},
        {0x0404, "OCULV_zt.dll OCULV_zh.dll", "OCULV_zt.dll"},
        {0x0804, "OCULV_zt.dll OCULV_zh.dll", "OCULV_zh.dll"},
        {0x0C04, "OCULV_zt.dll OCULV_zh.dll", "OCULV_zh.dll"},
        {0x1004, "OCULV_zt.dll OCULV_zh.dll", "OCULV_zh.dll"},
        {0x0409, "OCULV_en.dll", "oculview"},
        {0x0809, "OCULV_en.dll", "oculview"},
        {0x0000, "OCULV_en.dll", "OCULV_en.dll"},
        {0x0C1A, "OCULV_hr.dll OCULV_sr.dll", "OCULV_hr.dll"},
        {0x0419, "OCULV_de.dll", "oculview"},  // no Russian module: built in
    };
    for (const LanguageCase& c : cases) {
        Scenario s;
        std::string present = c.present;
        size_t start = 0;
        // For "OCULV_zt.dll OCULV_zh.dll" the first space is at 12, so the first name is
        // characters 0 to 11 and start moves to 13. The second search finds no space, end becomes
        // the length, 25, and start = 26 ends the loop.
        while (start < present.size()) {
            size_t end = present.find(' ', start);
            if (end == std::string::npos) end = present.size();
            std::string name = present.substr(start, end - start);
            LanguageModule m;
            m.tag = name;
            BuildModule(s, name, m);
            start = end + 1;
        }
        RunResult r = RunFirstRun(s, c.language);
        ASSERT_EQ(r.exitStatus, 0) << std::hex << c.language << r.describe();
        std::vector<const ovtest::TraceLine*> dialogs = Dialogs(r);
        ASSERT_EQ(dialogs.size(), 2u) << std::hex << c.language << r.describe();
        // The prompt and the hint are both checked, because a module has to serve the two of them.
        for (const ovtest::TraceLine* d : dialogs) EXPECT_EQ(d->str("module"), c.expected) << std::hex << c.language;
    }
}

// The module is looked for beside the program only, never in the current
// directory.
TEST(FirstRunLanguage, TheModuleIsFoundInTheProgramFolderWhateverTheCurrentDirectory) {
    {
        Scenario s;
        BuildModule(s, "OCULV_de.dll", LanguageModule());
        ovtest::TempDir elsewhere;
        // The folder has to exist for as long as the viewer runs in it, so elsewhere is declared
        // in the same block as the run.
        s.cwd(elsewhere.path());
        RunResult r = RunFirstRun(s, 0x0407);
        ASSERT_EQ(Dialogs(r).size(), 2u) << r.describe();
        EXPECT_EQ(Dialogs(r)[0]->str("module"), "OCULV_de.dll");
    }
    {
        Scenario s;
        ovtest::TempDir elsewhere;
        // The reverse case: the module is in the current directory alone, and the built-in dialogs
        // must appear although the language matches.
        BuildModule(s, elsewhere.path(), "OCULV_de.dll", LanguageModule());
        s.cwd(elsewhere.path());
        RunResult r = RunFirstRun(s, 0x0407);
        ASSERT_EQ(Dialogs(r).size(), 2u) << r.describe();
        EXPECT_EQ(Dialogs(r)[0]->str("module"), "oculview");
    }
}

// An accepted module without templates: neither dialog can appear, the
// prompt counts as accepted and the Run entry still goes.
TEST(FirstRunLanguage, AModuleWithoutTemplatesStillRunsTheViewer) {
    Scenario s;
    LanguageModule m;
    m.templates = false;
    BuildModule(s, "OCULV_de.dll", m);
    std::string entry = PlaceRunEntry(s);
    // No dialog comes up, so there is nothing to click, and the only input is the close meant for
    // the viewer's window.
    s.env("OCULVIEW_LANGID", "0x0407").args({"-R"}).script("close\n");
    RunResult r = s.run();
    ASSERT_EQ(r.exitStatus, 0) << r.describe();
    EXPECT_TRUE(Dialogs(r).empty()) << r.describe();
    EXPECT_NE(r.first("window-created"), nullptr) << r.describe();
    EXPECT_FALSE(ovtest::FileExists(entry));
}

TEST(FirstRunPrompt, DecliningEndsTheProgramBeforeAnythingIsShown) {
    // The Cancel button, the Escape key and closing the dialog must all count as a refusal.
    for (const char* decline : {"click 2\n", "key ESCAPE\n", "close\n"}) {
        Scenario s;
        std::string entry = PlaceRunEntry(s);
        s.args({"-R"}).script(decline);
        RunResult r = s.run();
        EXPECT_EQ(r.exitStatus, 0) << decline << r.describe();
        // One dialog means the prompt alone: after a refusal there is no hint.
        ASSERT_EQ(Dialogs(r).size(), 1u) << decline << r.describe();
        EXPECT_EQ(Dialogs(r)[0]->num("id"), 101);
        EXPECT_EQ(Dialogs(r)[0]->str("module"), "oculview");
        EXPECT_EQ(r.first("window-created"), nullptr) << decline << r.describe();
        EXPECT_EQ(r.first("registry-value-deleted"), nullptr) << decline << r.describe();
        // The entry has to outlive a refusal, so that the question can be asked again at the next
        // log-on.
        EXPECT_TRUE(ovtest::FileExists(entry)) << decline;
    }
}

TEST(FirstRunPrompt, TheBuiltInDialogsAskAndHint) {
    Scenario s;
    std::string entry = PlaceRunEntry(s);
    // A red picture that must not be shown. If the viewer browsed the folder, the black expected
    // at (10, 10) further down would not be there.
    ovtest::WriteBmp24(s.path("folder.bmp"), ovtest::Image(64, 32, 0xFF0000));
    std::string eyes = s.work("eyes.png");
    s.args({"-R"}).script("click 1\neyes " + eyes + "\nclose\nclick 1\n");
    RunResult r = s.run();
    ASSERT_EQ(r.exitStatus, 0) << r.describe();
    // -R alone names no file, not the folder: the no-picture screen.
    ovtest::Image shown;
    ASSERT_TRUE(ovtest::ReadPng(eyes, &shown)) << r.describe();
    int white = 0;
    // The rectangle covers the start of the no-picture text in the left eye, with some room around
    // it.
    for (int y = 220; y < 260; y++)
        for (int x = 290; x < 480; x++) white += shown.at(x, y) == 0xFFFFFF;
    EXPECT_GT(white, 20);
    EXPECT_EQ(shown.at(10, 10), 0x000000u);
    std::vector<const ovtest::TraceLine*> dialogs = Dialogs(r);
    ASSERT_EQ(dialogs.size(), 2u) << r.describe();
    EXPECT_EQ(dialogs[0]->str("caption"), "Binovue Viewer");
    EXPECT_EQ(dialogs[1]->str("caption"), "Binovue Viewer");
    // Prompt, viewer, hint after the display is restored, then the entry goes.
    int prompt = r.indexOf("dialog");
    int created = r.indexOf("window-created");
    int restored = r.indexOf("display-restored");
    // The prompt and the hint are both "dialog" events, so the search for the hint starts just
    // after the prompt.
    int hint = r.indexOf("dialog", prompt + 1);
    int removed = r.indexOf("registry-value-deleted");
    EXPECT_LT(prompt, created);
    EXPECT_LT(created, restored);
    EXPECT_LT(restored, hint);
    EXPECT_LT(hint, removed);
    // Two dialogs were asserted, so prompt is at least 0, and the rising chain above then shows
    // that each event was found. EXPECT doesn't stop the test, though, so the index is checked
    // once more before it is used.
    ASSERT_GE(removed, 0) << r.describe();
    EXPECT_EQ(r.trace[size_t(removed)].str("value"), "OculView");
    EXPECT_FALSE(ovtest::FileExists(entry));
}

TEST(FirstRunPrompt, AcceptedItShowsTheNamedFileAndClosesAfterTheSeconds) {
    Scenario s;
    // The space in the name shows that the file name arrives as one argument.
    ovtest::WriteBmp24(s.path("my pic.bmp"), ovtest::Image(64, 32, 0x00FF00));
    std::string eyes = s.work("eyes.png");
    // There is no close in this script: the wait lasts the 30 seconds given as the last argument,
    // the viewer is expected to end by itself, and the last click answers the hint.
    s.args({"-R", "my pic.bmp", "30"}).script("click 1\neyes " + eyes + "\nwait 30000\nclick 1\n");
    RunResult r = s.run();
    ASSERT_EQ(r.exitStatus, 0) << r.describe();
    ovtest::Image shown;
    ASSERT_TRUE(ovtest::ReadPng(eyes, &shown)) << r.describe();
    EXPECT_EQ(shown.at(320, 240), 0x00FF00u);
    ASSERT_NE(r.first("window-destroyed"), nullptr) << r.describe();
    // The comparison is exact: 30 seconds on the command line are 30000 in the trace's time, the
    // unit that wait uses.
    EXPECT_EQ(r.first("window-destroyed")->t, 30000);
    EXPECT_EQ(Dialogs(r).size(), 2u) << r.describe();
}

// A missing or unwritable autostart folder is no error: the program ends
// normally.
TEST(FirstRunEnding, AnAutostartFolderThatCannotBeChangedIsNoError) {
    {
        Scenario s;
        // PlaceRunEntry isn't called, so this scenario has no autostart folder prepared.
        s.args({"-R"}).script("click 1\nclose\nclick 1\n");
        RunResult r = s.run();
        EXPECT_EQ(r.exitStatus, 0) << r.describe();
        EXPECT_EQ(Dialogs(r).size(), 2u) << r.describe();
        EXPECT_EQ(r.first("registry-value-deleted"), nullptr) << r.describe();
    }
    {
        // A file where the folder should be cannot be opened for writing,
        // even by the superuser.
        Scenario s;
        mkdir(s.work("xdg").c_str(), 0755);
        ovtest::WriteFile(s.work("xdg") + "/autostart", "not a folder");
        s.args({"-R"}).script("click 1\nclose\nclick 1\n");
        RunResult r = s.run();
        EXPECT_EQ(r.exitStatus, 0) << r.describe();
        EXPECT_EQ(r.first("registry-value-deleted"), nullptr) << r.describe();
        // The file in the folder's place must be left as it was.
        EXPECT_EQ(ovtest::ReadFile(s.work("xdg") + "/autostart"), "not a folder");
    }
    // The superuser isn't held back by permission bits, so for root the folder would still be
    // writable and the case would prove nothing.
    if (geteuid() != 0) {
        Scenario s;
        std::string entry = PlaceRunEntry(s);
        // Removing a file needs write permission on its folder and not on the file, so taking it
        // from the folder is enough to protect the entry.
        chmod((s.work("xdg") + "/autostart").c_str(), 0555);
        s.args({"-R"}).script("click 1\nclose\nclick 1\n");
        RunResult r = s.run();
        // The permission is given back straight after the run, before the checks, so that the
        // entry can be deleted when the scenario's files are cleared away.
        chmod((s.work("xdg") + "/autostart").c_str(), 0755);
        EXPECT_EQ(r.exitStatus, 0) << r.describe();
        EXPECT_TRUE(ovtest::FileExists(entry));
    }
}

}  // namespace

namespace {

// A first picture that cannot be loaded still ends through the message loop,
// so the hint is shown and the entry removed; a display that cannot be set
// up ends the program before that, and the entry stays for the next log-on.
TEST(FirstRunEnding, FollowsAFailedFirstPictureButNotAFailedDisplay) {
    {
        Scenario s;
        std::string entry = PlaceRunEntry(s);
        ovtest::WriteFile(s.path("bad.bmp"), "BM not a bitmap");
        // The three clicks answer the prompt, the failure box and the hint, in that order.
        s.args({"-R", "bad.bmp"}).script("click 1\nclick 1\nclick 1\n");
        RunResult r = s.run();
        ASSERT_EQ(r.exitStatus, 0) << r.describe();
        const ovtest::TraceLine* box = r.first("message-box");
        ASSERT_NE(box, nullptr) << r.describe();
        EXPECT_EQ(box->str("text"), "DDLoadBitmap FAILED");
        EXPECT_EQ(Dialogs(r).size(), 2u) << r.describe();
        EXPECT_FALSE(ovtest::FileExists(entry));
    }
    {
        Scenario s;
        std::string entry = PlaceRunEntry(s);
        // Two clicks are enough here, for the prompt and the failure box, because no hint follows.
        s.env("OCULVIEW_FAULTS", "SetDisplayMode").args({"-R"}).script("click 1\nclick 1\n");
        RunResult r = s.run();
        ASSERT_EQ(r.exitStatus, 0) << r.describe();
        const ovtest::TraceLine* box = r.first("message-box");
        ASSERT_NE(box, nullptr) << r.describe();
        EXPECT_EQ(box->str("text"), "SetDisplayMode FAILED");
        // The prompt comes before the display is set up, so it still appears; the hint, 103, must
        // not.
        ASSERT_EQ(Dialogs(r).size(), 1u) << r.describe();
        EXPECT_EQ(Dialogs(r)[0]->num("id"), 101);
        EXPECT_TRUE(ovtest::FileExists(entry));
        EXPECT_EQ(r.first("registry-value-deleted"), nullptr) << r.describe();
    }
}

}  // namespace
