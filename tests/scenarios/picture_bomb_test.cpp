// A tiny JPS whose frame header claims 65500 x 65500 pixels: decoding it
// would take many gigabytes. Under an address-space cap the viewer must
// refuse it at once as a picture it cannot load, and go on.
#include <string>

#include <gtest/gtest.h>

#include "support/image.h"
#include "support/paths.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

namespace {

using ovtest::Image;
using ovtest::RunResult;
using ovtest::Scenario;

const uint32_t kRed = 0xFF0000;
const std::string kCap = "--as=1073741824";  // 1 GiB

// A sound small JPEG with the size in its frame header raised to 65500 x 65500.
std::string PictureBomb() {
    std::string bytes = ovtest::WriteJpeg("", Image(16, 16, 0x808080));
    size_t frame = bytes.find("\xFF\xC0");
    EXPECT_NE(frame, std::string::npos);
    if (frame == std::string::npos) return bytes;
    // Marker, length, precision, then height and width, big-endian.
    for (size_t at : {frame + 5, frame + 7}) {
        bytes[at] = char(0xFF);
        bytes[at + 1] = char(0xDC);
    }
    return bytes;
}

RunResult RunCapped(Scenario& s, const std::vector<std::string>& args) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's shadow memory alone needs far more address space than
    // the cap; its allocator fails the run on any huge request instead.
    s.args(args);
#else
    std::vector<std::string> command{kCap, "--", s.viewer()};
    command.insert(command.end(), args.begin(), args.end());
    s.program("/usr/bin/prlimit").args(command);
#endif
    s.timeoutSeconds(60);
    return s.run();
}

TEST(PictureBomb, IsRefusedAndThePreviousPictureStays) {
    Scenario s;
    ovtest::WriteBmp24(s.path("a.bmp"), Image(64, 32, kRed));
    const std::string bomb = PictureBomb();
    ASSERT_LT(bomb.size(), 1024u);
    ovtest::WriteFile(s.path("b.jps"), bomb);
    s.script("key NEXT\neyes " + s.work("after.png") + "\nclose\n");
    RunResult r = RunCapped(s, {});
    EXPECT_EQ(r.exitStatus, 0) << r.describe();
    EXPECT_NE(r.debugOutput.find("Can't load bitmap\n"), std::string::npos) << r.describe();
    Image eyes;
    ASSERT_TRUE(ovtest::ReadPng(s.work("after.png"), &eyes)) << r.describe();
    EXPECT_EQ(eyes.at(320, 240), kRed);
}

TEST(PictureBomb, AsTheFirstPictureIsAFirstPictureThatFailed) {
    Scenario s;
    ovtest::WriteFile(s.path("b.jps"), PictureBomb());
    s.script("click 1\n");
    RunResult r = RunCapped(s, {"b.jps"});
    EXPECT_EQ(r.exitStatus, 0) << r.describe();
    const ovtest::TraceLine* box = r.first("message-box");
    ASSERT_NE(box, nullptr) << r.describe();
    EXPECT_EQ(box->str("text"), "DDLoadBitmap FAILED");
}

}  // namespace
