// Things in the program folder that carry a picture's or a language module's
// name but are no files: FIFOs and folders. Opening one must neither wait
// for ever nor end the viewer; each is a file that cannot be opened.
#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "support/image.h"
#include "support/scenario.h"

namespace {

using ovtest::Image;
using ovtest::RunResult;
using ovtest::Scenario;

const uint32_t kRed = 0xFF0000;
// A run that waits on a FIFO never ends by itself.
constexpr int kTimeoutSeconds = 20;

enum class Kind { Fifo, Folder };

void Place(const Scenario& s, const std::string& name, Kind kind) {
    std::string path = s.path(name);
    int made = kind == Kind::Fifo ? mkfifo(path.c_str(), 0644) : mkdir(path.c_str(), 0755);
    ASSERT_EQ(made, 0) << path;
}

uint32_t Shown(const Scenario& s, const std::string& name) { return s.eyeCentre(name); }

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Browsing onto FIFOs named as pictures: each fails to load like a broken
// picture, and the one before stays on show.
TEST(NotFiles, FifosInTheListFailToLoadAndThePreviousPictureStays) {
    Scenario s;
    ovtest::WriteBmp24(s.path("a.bmp"), Image(64, 32, kRed));
    Place(s, "p.jps", Kind::Fifo);
    Place(s, "q.bmp", Kind::Fifo);
    s.timeoutSeconds(kTimeoutSeconds);
    s.script("key NEXT\neyes " + s.work("jps.png") + "\nkey NEXT\neyes " + s.work("bmp.png") + "\nclose\n");
    RunResult r = s.run();
    ASSERT_FALSE(r.timedOut) << r.describe();
    EXPECT_EQ(r.exitStatus, 0) << r.describe();
    EXPECT_EQ(Count(r.debugOutput, "Can't load bitmap\n"), 2) << r.describe();
    EXPECT_EQ(Shown(s, "jps"), kRed);
    EXPECT_EQ(Shown(s, "bmp"), kRed);
}

// The command line's file as a FIFO or a folder: the first picture cannot
// be loaded, which the viewer reports in its box and ends normally.
TEST(NotFiles, ACommandLinePictureThatIsNoFileIsAFirstPictureThatFailed) {
    const struct {
        const char* name;
        Kind kind;
    } cases[] = {{"p.jps", Kind::Fifo}, {"p.bmp", Kind::Fifo}, {"x.jps", Kind::Folder}, {"x.bmp", Kind::Folder}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        Place(s, c.name, c.kind);
        s.args({c.name}).timeoutSeconds(kTimeoutSeconds).script("click 1\n");
        RunResult r = s.run();
        ASSERT_FALSE(r.timedOut) << r.describe();
        EXPECT_EQ(r.exitStatus, 0) << r.describe();
        const ovtest::TraceLine* box = r.first("message-box");
        ASSERT_NE(box, nullptr) << r.describe();
        EXPECT_EQ(box->str("text"), "DDLoadBitmap FAILED");
    }
}

// A language module that is a FIFO or a folder is a module that is not
// there: the built-in dialogs appear.
TEST(NotFiles, ALanguageModuleThatIsNoFileLeavesTheBuiltInDialogs) {
    for (Kind kind : {Kind::Fifo, Kind::Folder}) {
        SCOPED_TRACE(kind == Kind::Fifo ? "FIFO" : "folder");
        Scenario s;
        Place(s, "OCULV_de.dll", kind);
        s.env("OCULVIEW_LANGID", "0x0407").args({"-R"}).timeoutSeconds(kTimeoutSeconds);
        s.script("click 1\nclose\nclick 1\n");
        RunResult r = s.run();
        ASSERT_FALSE(r.timedOut) << r.describe();
        EXPECT_EQ(r.exitStatus, 0) << r.describe();
        std::vector<const ovtest::TraceLine*> dialogs = r.all("dialog");
        ASSERT_EQ(dialogs.size(), 2u) << r.describe();
        for (const ovtest::TraceLine* d : dialogs) EXPECT_EQ(d->str("module"), "oculview");
    }
}

}  // namespace
