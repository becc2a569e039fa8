// Another program changes the picture folder while the Delete box waits for
// the user, on a real X screen where the box waits as long as the user
// takes: Yes deletes the file on show as it was shown, or nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "scenarios/sdl_xvfb.h"
#include "support/image.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

namespace {

using namespace ovtest;
using namespace ovtest::xvfb;

const uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

using Action = std::function<void(const Scenario&)>;

struct Meanwhile {
    const char* name;
    Action whileTheBoxIsUp;
    // A pause point of the deletion, and what happens while it holds.
    const char* pause;
    Action whilePaused;
    bool deleted;     // the shown a.bmp went, and only it
    std::string why;  // in the debug line of a refusal
    std::vector<std::pair<std::string, uint32_t>> kept;  // files and their colour after it all
    Action afterwards;  // once the viewer has ended, before the files are looked at
};

void Move(const Scenario& s, const char* from, const char* to) {
    ASSERT_EQ(std::rename(s.path(from).c_str(), s.path(to).c_str()), 0) << from;
}

// The folder's own name with its letters in upper case.
std::string CaseVariant(const std::string& folder) {
    std::string variant = folder;
    for (size_t i = folder.rfind('/') + 1; i < variant.size(); ++i) variant[i] = char(std::toupper((unsigned char)variant[i]));
    return variant;
}

void FolderMove(const std::string& from, const std::string& to) {
    ASSERT_NE(from, to);
    ASSERT_EQ(std::rename(from.c_str(), to.c_str()), 0) << from << " -> " << to;
}

void PutBlue(const Scenario& s, const char* name) { WriteBmp24(s.path(name), Image(64, 32, kBlue)); }

const Meanwhile kCases[] = {
    {"Unchanged", [](const Scenario&) {}, nullptr, nullptr, true, "", {{"b.bmp", kGreen}}, nullptr},
    {"ReplacedByRename",
     [](const Scenario& s) {
         Move(s, "a.bmp", "shown.bmp");
         PutBlue(s, "a.bmp");
     },
     nullptr, nullptr, false, "is not the file read under that name", {{"a.bmp", kBlue}, {"shown.bmp", kRed}}, nullptr},
    {"CaseVariantTakesTheName",
     [](const Scenario& s) {
         Move(s, "a.bmp", "shown.bmp");
         PutBlue(s, "A.bmp");
     },
     nullptr, nullptr, false, "now finds", {{"A.bmp", kBlue}, {"shown.bmp", kRed}}, nullptr},
    // The program folder itself, renamed to a case variant of its name.
    {"FolderRenamedToACaseVariant", [](const Scenario& s) { FolderMove(s.folder(), CaseVariant(s.folder())); },
     nullptr, nullptr, false, "now finds", {{"a.bmp", kRed}},
     [](const Scenario& s) { FolderMove(CaseVariant(s.folder()), s.folder()); }},
    {"RewrittenInPlace", [](const Scenario& s) { PutBlue(s, "a.bmp"); }, nullptr, nullptr, false,
     "has changed since it was read", {{"a.bmp", kBlue}}, nullptr},
    {"RemovedAndMadeAnew",
     [](const Scenario& s) {
         ASSERT_EQ(unlink(s.path("a.bmp").c_str()), 0);
         PutBlue(s, "a.bmp");
     },
     nullptr, nullptr, false, "; not deleted", {{"a.bmp", kBlue}}, nullptr},
    // The window between the last check and the removal, held open: the
    // shown name is already free, and what is put under it stays.
    {"MadeUnderTheNameWhileTheShownOneIsRemoved", [](const Scenario&) {}, "DeleteFileA.pause-before-remove",
     [](const Scenario& s) {
         EXPECT_FALSE(FileExists(s.path("a.bmp"))) << "the shown file was not moved off its name";
         PutBlue(s, "a.bmp");
     },
     true, "", {{"a.bmp", kBlue}, {"b.bmp", kGreen}}, nullptr},
};

std::string BmpBytes(const Scenario& s, uint32_t colour) {
    WriteBmp24(s.work("expected.bmp"), Image(64, 32, colour));
    return ReadFile(s.work("expected.bmp"));
}

void PrintTo(const Meanwhile& c, std::ostream* out) { *out << c.name; }

class SdlDelete : public ::testing::TestWithParam<Meanwhile> {};

TEST_P(SdlDelete, YesDeletesTheShownFileAsItWasShownOrNothing) {
    const Meanwhile& c = GetParam();
    if (FindProgram("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(FindProgram("xdotool").empty()) << "xdotool is needed with Xvfb";
    Server server(1280, 720);
    ASSERT_TRUE(server.ok()) << server.error();
    Scenario s;
    WriteBmp24(s.path("a.bmp"), Image(64, 32, kRed));
    WriteBmp24(s.path("b.bmp"), Image(64, 32, kGreen));
    const std::string debug = s.work("debug.txt");
    std::map<std::string, std::string> env = {{"OCULVIEW_DEBUG_OUTPUT", debug}};
    if (c.pause) env["OCULVIEW_FAULTS"] = c.pause;
    Viewer viewer(server, s, {}, env);
    ASSERT_TRUE(viewer.waitFor("present")) << viewer.describe();
    ASSERT_TRUE(server.xdotool({"key", "Delete"}));
    ASSERT_TRUE(viewer.waitFor("message-box")) << viewer.describe();

    c.whileTheBoxIsUp(s);

    const int shown = viewer.count("present");
    ASSERT_TRUE(server.xdotool({"key", "y"}));
    if (c.pause) {
        ASSERT_TRUE(viewer.waitStopped()) << viewer.describe();
        c.whilePaused(s);
        viewer.resume();
    }
    // The entry goes all the same, and the next picture comes up.
    ASSERT_TRUE(viewer.waitFor("present", shown + 1)) << viewer.describe();
    // A key pressed while the window is still taking the focus back from
    // the box can go astray; the viewer ends at the first Escape it sees.
    int status = -1;
    for (int tries = 0; tries < 5 && status < 0; ++tries) {
        ASSERT_TRUE(server.xdotool({"key", "Escape"}));
        status = viewer.waitExit(4000);
    }
    EXPECT_EQ(status, 0) << viewer.describe();
    if (c.afterwards) c.afterwards(s);
    std::vector<TraceLine> deleted;
    for (const TraceLine& line : viewer.trace())
        if (line.event == "file-deleted") deleted.push_back(line);
    if (c.deleted) {
        ASSERT_EQ(deleted.size(), 1u) << viewer.describe();
        EXPECT_EQ(deleted[0].str("path"), s.path("a.bmp"));
        EXPECT_EQ(ReadFile(debug).find("DeleteFileA: "), std::string::npos) << ReadFile(debug);
    } else {
        EXPECT_TRUE(deleted.empty()) << viewer.describe();
        EXPECT_NE(ReadFile(debug).find("DeleteFileA: "), std::string::npos) << ReadFile(debug);
        EXPECT_NE(ReadFile(debug).find(c.why), std::string::npos) << ReadFile(debug);
    }
    for (const auto& [name, colour] : c.kept) EXPECT_EQ(ReadFile(s.path(name)), BmpBytes(s, colour)) << name;
    bool keptA = false;
    for (const auto& kept : c.kept) keptA = keptA || kept.first == "a.bmp";
    if (c.deleted && !keptA) {
        EXPECT_FALSE(FileExists(s.path("a.bmp")));
    }
}

INSTANTIATE_TEST_SUITE_P(Meanwhile, SdlDelete, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Meanwhile>& info) { return info.param.name; });

}  // namespace
