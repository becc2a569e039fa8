// Stereo photos from cameras: the real viewer, headless, over multi-picture
// (MPO) files in its own folder, next to JPS and BMP files.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scenarios/display_expectations.h"
#include "support/image.h"
#include "support/mpo_writer.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

namespace {

using namespace displaytest;
using ovtest::MpoEntry;
using ovtest::MpoImage;
using ovtest::MpoOptions;
using ovtest::RunResult;
using ovtest::Scenario;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Eye pictures that cannot be mistaken for each other or for a mirror image.
Image LeftView(int w, int h) { return ovtest::CoordinateImage(w, h); }
// Red falls from 255 as y grows, green rises with x, and blue stays at 0x80. Pixel (3, 2), for
// example, is 0xFD0380. Both ramps start again every 256 pixels because of the & 255 masks.
Image RightView(int w, int h) {
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.set(x, y, (255 - (y & 255)) << 16 | (x & 255) << 8 | 0x80);
    return image;
}

// The library's own decoding of one JPEG stream.
Image DecodeBytes(const std::string& jpeg) {
    // DecodeJpeg reads from a path, so the bytes go through a temporary file. The folder is a
    // local that outlives the decoding, and the picture is returned by value.
    ovtest::TempDir dir;
    ovtest::WriteFile(dir.file("image.jpg"), jpeg);
    return DecodeJpeg(dir.file("image.jpg"));
}

// The picture surface of a pair: the left eye's image first, as a BMP.
Image SideBySide(const Image& left, const Image& right) {
    // For two 640 x 480 images the surface is 1280 x 480, and the right image's pixel (0, 0) lands
    // at x = 640. The loops take their bounds from the left image alone, so the right one must be
    // at least as large.
    Image surface(2 * left.width, left.height);
    for (int y = 0; y < left.height; ++y)
        for (int x = 0; x < left.width; ++x) {
            surface.set(x, y, left.at(x, y));
            surface.set(left.width + x, y, right.at(x, y));
        }
    return surface;
}

// The ASSERT ends this helper, not the test that called it. It comes first so that the eyes are
// only cut out of a capture that is two eyes wide. An empty string from Differences means the
// pictures agree.
void ExpectEyes(const Image& capture, const Image& surface) {
    ASSERT_EQ(capture.width, 2 * kEyeWidth);
    EXPECT_EQ(Differences(EyeOf(capture, false), ExpectedLeftEye(surface)), "") << "left eye";
    EXPECT_EQ(Differences(EyeOf(capture, true), ExpectedRightEye(surface)), "") << "right eye";
}

TEST(MpoPicturesTest, EachEyeShowsItsOwnImageInEitherByteOrder) {
    struct Case {
        bool bigEndian;
        int width, height;
    };
    // 640 x 480 eyes are shown one to one; 800 x 600 ones are shrunk.
    for (const Case& c : {Case{false, 640, 480}, Case{true, 640, 480}, Case{true, 800, 600}}) {
        SCOPED_TRACE(std::string(c.bigEndian ? "big-endian " : "little-endian ") + std::to_string(c.width));
        Scenario s;
        // JPEG is lossy, so what the viewer shows cannot be compared with the drawn views. The
        // encoded bytes are kept: the same streams go into the MPO and, through DecodeBytes, into
        // the expected surface.
        std::string left = ovtest::WriteJpeg("", LeftView(c.width, c.height));
        std::string right = ovtest::WriteJpeg("", RightView(c.width, c.height));
        MpoOptions options;
        options.bigEndian = c.bigEndian;
        ovtest::WriteMpo(s.path("camera.mpo"), {{left}, {right}}, options);

        // The capture has to be taken before ESCAPE, which ends the viewer.
        s.script("eyes " + s.work("eyes.png") + "\nkey ESCAPE\n");
        RunResult result = s.run();
        ASSERT_EQ(result.exitStatus, 0) << result.describe();
        EXPECT_FALSE(Contains(result.debugOutput, "Not a stereo MPO")) << result.describe();
        ExpectEyes(ReadCapture(s.work("eyes.png")), SideBySide(DecodeBytes(left), DecodeBytes(right)));
    }
}

// The thumbnail sits between the two views, and differs from them in size (160 x 120 against 640 x
// 480) and in content (plain white). Pairing the first two entries blindly would therefore not
// produce the expected eyes.
TEST(MpoPicturesTest, ThumbnailsBeforeTheSecondViewAreSkipped) {
    Scenario s;
    std::string left = ovtest::WriteJpeg("", LeftView(640, 480));
    std::string thumbnail = ovtest::WriteJpeg("", Image(160, 120, 0xFFFFFF));
    std::string right = ovtest::WriteJpeg("", RightView(640, 480));
    ovtest::WriteMpo(s.path("camera.mpo"),
                     {{left, ovtest::kMpoPrimary}, {thumbnail, ovtest::kMpoThumbnail}, {right, ovtest::kMpoDisparity}});
    s.script("eyes " + s.work("eyes.png") + "\nkey ESCAPE\n");
    RunResult result = s.run();
    ASSERT_EQ(result.exitStatus, 0) << result.describe();
    ExpectEyes(ReadCapture(s.work("eyes.png")), SideBySide(DecodeBytes(left), DecodeBytes(right)));
}

TEST(MpoPicturesTest, TheListingMixesMpoJpsAndBmpInOneNameOrder) {
    Scenario s;
    // Flat colours, a different one for every half of every file.
    ovtest::WriteBmp24(s.path("A.bmp"), SideBySide(Image(640, 480, 0x2040C0), Image(640, 480, 0x20C040)));
    std::string bLeft = ovtest::WriteJpeg("", Image(640, 480, 0xC02040));
    std::string bRight = ovtest::WriteJpeg("", Image(640, 480, 0xC0C040));
    ovtest::WriteMpo(s.path("b.MPO"), {{bLeft}, {bRight}});
    // A JPS holds the right eye first.
    ovtest::WriteJpeg(s.path("c.jps"), SideBySide(Image(640, 480, 0x40A0A0), Image(640, 480, 0xA040A0)));
    std::string dLeft = ovtest::WriteJpeg("", Image(640, 480, 0x808020));
    std::string dRight = ovtest::WriteJpeg("", Image(640, 480, 0x208080));
    ovtest::WriteMpo(s.path("d.mpo"), {{dLeft}, {dRight}});
    // The name contains .mpo but does not end in it. If it were listed, the fourth NEXT below
    // would have a fifth entry to go to instead of the end of the list.
    ovtest::WriteFile(s.path("e.mpo.txt"), "not listed");

    std::string script;
    // Each round captures the current picture and then moves on, giving p0.png to p3.png. Three of
    // the NEXT keys reach another picture; the fourth is pressed on the last one and causes the
    // single beep expected below.
    for (int i = 0; i < 4; ++i) script += "eyes " + s.work("p" + std::to_string(i) + ".png") + "\nkey NEXT\n";
    s.script(script + "key ESCAPE\n");
    RunResult result = s.run();
    ASSERT_EQ(result.exitStatus, 0) << result.describe();
    EXPECT_EQ(result.all("beep").size(), 1u) << "four pictures, then the end of the list";

    Image c = DecodeJpeg(s.path("c.jps"));
    // One row per picture in listing order, left eye then right eye. The BMP's colours are known
    // exactly, while the JPEG-coded ones are read from a decoded copy, since encoding may shift
    // them. The halves are flat, so one pixel at the centre stands for each. For c.jps the left
    // eye's colour comes from x = 960, the right half of the file.
    const uint32_t expected[4][2] = {
        {Widen565(0x2040C0), Widen565(0x20C040)},
        {Widen565(DecodeBytes(bLeft).at(320, 240)), Widen565(DecodeBytes(bRight).at(320, 240))},
        {Widen565(c.at(960, 240)), Widen565(c.at(320, 240))},
        {Widen565(DecodeBytes(dLeft).at(320, 240)), Widen565(DecodeBytes(dRight).at(320, 240))},
    };
    for (int i = 0; i < 4; ++i) {
        Image capture = ReadCapture(s.work("p" + std::to_string(i) + ".png"));
        // Checked before the samples, as x = 960 exists only in a capture that holds both eyes.
        ASSERT_EQ(capture.width, 1280) << i;
        EXPECT_EQ(capture.at(320, 240), expected[i][0]) << "picture " << i << ", left eye";
        EXPECT_EQ(capture.at(960, 240), expected[i][1]) << "picture " << i << ", right eye";
    }
}

// The white a.bmp comes first in the folder's name order, so the expected eyes appear only if the
// argument is honoured. The name also carries a blank and an upper-case extension.
TEST(MpoPicturesTest, TheCommandLineNamesAnMpoFile) {
    Scenario s;
    ovtest::WriteBmp24(s.path("a.bmp"), Image(1280, 480, 0xFFFFFF));
    std::string left = ovtest::WriteJpeg("", LeftView(640, 480));
    std::string right = ovtest::WriteJpeg("", RightView(640, 480));
    ovtest::WriteMpo(s.path("Stereo Photo.MPO"), {{left}, {right}});
    s.args({"Stereo Photo.MPO"}).script("eyes " + s.work("eyes.png") + "\nkey ESCAPE\n");
    RunResult result = s.run();
    ASSERT_EQ(result.exitStatus, 0) << result.describe();
    ExpectEyes(ReadCapture(s.work("eyes.png")), SideBySide(DecodeBytes(left), DecodeBytes(right)));
}

// A JPEG stream whose frame header claims another size than its data has.
std::string ClaimSize(std::string jpeg, int width, int height) {
    // FF C0 marks a baseline frame header, which the stream must contain. After the marker (2
    // bytes), the length (2) and the precision (1), the height starts at offset 5 and the width at
    // offset 7, both big-endian. A size of 20000 is 0x4E20 and is stored as 4E 20. The compressed
    // data stays as it was.
    size_t sof = jpeg.find("\xFF\xC0");
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height & 0xFF);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width & 0xFF);
    return jpeg;
}

// One kind of file the viewer must refuse. The reason has to match the viewer's debug text
// exactly, because the tests search for it together with the line break that follows.
struct Refusal {
    const char* name;
    const char* reason;  // the debug line's reason
    std::function<void(const std::string& path)> write;
};

// The writers run after this function has returned, so they capture jpeg, edited and cmyk by
// value; references to these locals would dangle.
std::vector<Refusal> Refusals() {
    auto jpeg = [](int w, int h, uint32_t colour) { return ovtest::WriteJpeg("", Image(w, h, colour)); };
    // Wraps a change to the index entries in MpoOptions, so a case can make the index disagree
    // with the images that are really in the file.
    auto edited = [](std::function<void(std::vector<MpoEntry>&)> edit) {
        MpoOptions options;
        options.edit = edit;
        return options;
    };
    ovtest::JpegOptions cmyk;
    cmyk.cmyk = true;
    // The order matters: ARefusedLaterPictureLeavesThePreviousOneOnShow picks entries 0, 5 and 7
    // by position, so a new case belongs at the end unless those indices are changed too.
    return {
        {"a plain JPEG", "no readable MP index",
         [=](const std::string& p) { ovtest::WriteJpeg(p, Image(640, 480, 0x808080)); }},
        {"one image", "fewer than two images",
         [=](const std::string& p) { ovtest::WriteMpo(p, {{jpeg(64, 48, 0x808080)}}); }},
        {"right image past the end", "an image outside the file",
         [=](const std::string& p) {
             // The right image is the last in the file. Moving its start by 16 bytes while its
             // size stays the same puts its end 16 bytes past the end of the file.
             ovtest::WriteMpo(p, {{jpeg(64, 48, 0x808080)}, {jpeg(64, 48, 0x404040)}},
                              edited([](std::vector<MpoEntry>& e) { e[1].offset += 16; }));
         }},
        {"right size past the end", "an image outside the file",
         [=](const std::string& p) {
             // The smallest possible overrun: a single byte, which catches a bounds check that is
             // off by one.
             ovtest::WriteMpo(p, {{jpeg(64, 48, 0x808080)}, {jpeg(64, 48, 0x404040)}},
                              edited([](std::vector<MpoEntry>& e) { e[1].size += 1; }));
         }},
        {"images of different sizes", "images of different sizes",
         [=](const std::string& p) {
             // Only the heights differ, 48 against 40, so comparing widths alone would not be
             // enough.
             ovtest::WriteMpo(p, {{jpeg(64, 48, 0x808080)}, {jpeg(64, 40, 0x404040)}});
         }},
        // 2 x 20000 x 20000 pixels of 24 bits: 2.4 GB.
        {"a pair past the picture limit", "a picture too large",
         [=](const std::string& p) {
             // Both images claim the same size, so the refusal cannot come from the check for
             // different sizes.
             ovtest::WriteMpo(p, {{ClaimSize(jpeg(16, 16, 0x808080), 20000, 20000)},
                                  {ClaimSize(jpeg(16, 16, 0x404040), 20000, 20000)}});
         }},
        {"a CMYK image", "an image neither grey nor colour",
         [=](const std::string& p) {
             ovtest::WriteMpo(p, {{jpeg(64, 48, 0x808080)}, {ovtest::WriteJpeg("", Image(64, 48, 0x404040), cmyk)}});
         }},
        {"no JPEG where the right image is", "an image that cannot be decoded",
         [=](const std::string& p) {
             // The index entry is in order here, with a range inside the file; only the bytes it
             // points to are no JPEG.
             ovtest::WriteMpo(p, {{jpeg(64, 48, 0x808080)}, {std::string(600, 'x')}});
         }},
    };
}

// Refused as the first picture: the fatal box, then a clean end (not the
// JPEG library's exit with status 1).
TEST(MpoPicturesTest, AFileThatHoldsNoStereoPairIsRefusedAsTheFirstPicture) {
    for (const Refusal& r : Refusals()) {
        SCOPED_TRACE(r.name);
        Scenario s;
        r.write(s.path("x.mpo"));
        // RETURN answers the fatal box. No key to quit follows, because the viewer has to end by
        // itself after it.
        s.script("key RETURN\n");
        RunResult result = s.run();
        EXPECT_EQ(result.exitStatus, 0) << result.describe();
        EXPECT_TRUE(Contains(result.debugOutput, std::string("Not a stereo MPO: ") + r.reason + "\n"))
            << result.describe();
        EXPECT_TRUE(Contains(result.debugOutput, "Can't find bitmap or wrong format\n")) << result.describe();
        const ovtest::TraceLine* box = result.first("message-box");
        ASSERT_NE(box, nullptr) << result.describe();
        EXPECT_EQ(box->str("text"), "DDLoadBitmap FAILED");
        // No frame may have been presented before the refusal.
        EXPECT_EQ(result.first("present"), nullptr) << result.describe();
    }
}

TEST(MpoPicturesTest, ARefusedLaterPictureLeavesThePreviousOneOnShow) {
    std::vector<Refusal> all = Refusals();
    // Three different refusals: no index at all, a pair that is too large, and image data that
    // fails to decode.
    for (const Refusal& r : {all[0], all[5], all[7]}) {
        SCOPED_TRACE(r.name);
        Scenario s;
        ovtest::WriteBmp24(s.path("a.bmp"), SideBySide(LeftView(640, 480), RightView(640, 480)));
        r.write(s.path("b.mpo"));
        s.script("eyes " + s.work("before.png") + "\nkey NEXT\neyes " + s.work("after.png") + "\nkey ESCAPE\n");
        RunResult result = s.run();
        ASSERT_EQ(result.exitStatus, 0) << result.describe();
        EXPECT_TRUE(Contains(result.debugOutput, std::string("Not a stereo MPO: ") + r.reason + "\n"))
            << result.describe();
        EXPECT_EQ(result.first("message-box"), nullptr) << result.describe();
        Image before = ReadCapture(s.work("before.png"));
        // Makes sure the reference really is a two-eye capture; the comparison after it only shows
        // that both captures are alike.
        ASSERT_EQ(before.width, 1280);
        EXPECT_EQ(Differences(ReadCapture(s.work("after.png")), before), "");
    }
}

TEST(MpoPicturesTest, ATruncatedImageShowsWhatTheLibraryDecodesWithItsWarning) {
    Scenario s;
    std::string left = ovtest::WriteJpeg("", LeftView(640, 480));
    std::string right = ovtest::WriteJpeg("", RightView(640, 480));
    // The camera's index gives the cut image's true length.
    right.resize(right.size() / 2);
    // The stream is cut before the file is written, so its index entry still lies inside the file
    // and the image reaches the decoder. The expected right eye is decoded from the same cut
    // bytes, so it includes whatever the library fills in for the lost part.
    ovtest::WriteMpo(s.path("cut.mpo"), {{left}, {right}});
    s.script("eyes " + s.work("eyes.png") + "\nkey ESCAPE\n");
    RunResult result = s.run();
    ASSERT_EQ(result.exitStatus, 0) << result.describe();
    EXPECT_TRUE(Contains(result.stdErr, "Premature end of JPEG file")) << result.describe();
    EXPECT_EQ(result.first("message-box"), nullptr) << result.describe();
    ExpectEyes(ReadCapture(s.work("eyes.png")), SideBySide(DecodeBytes(left), DecodeBytes(right)));
}

// The file is closed once its pair is loaded, so the picture on show can
// be deleted; and a FIFO under an MPO name is never waited on.
TEST(MpoPicturesTest, AnMpoOnShowCanBeDeletedAndAFifoOfThatNameIsRefusedAtOnce) {
    Scenario s;
    ovtest::WriteBmp24(s.path("a.bmp"), SideBySide(LeftView(640, 480), RightView(640, 480)));
    ovtest::WriteMpo(s.path("b.mpo"),
                     {{ovtest::WriteJpeg("", LeftView(64, 48))}, {ovtest::WriteJpeg("", RightView(64, 48))}});
    ASSERT_EQ(mkfifo(s.path("c.mpo").c_str(), 0600), 0);
    // NEXT moves from a.bmp to b.mpo, and click 6 answers the box that DELETE raises. Opening a
    // FIFO for reading normally blocks until a writer appears, so the time limit turns a wait on
    // c.mpo into a failed test.
    s.timeoutSeconds(30).script("key NEXT\neyes " + s.work("before.png") + "\nkey DELETE\nclick 6\neyes " +
                                s.work("after.png") + "\nkey ESCAPE\n");
    RunResult result = s.run();
    ASSERT_FALSE(result.timedOut) << result.describe();
    ASSERT_EQ(result.exitStatus, 0) << result.describe();
    const ovtest::TraceLine* deleted = result.first("file-deleted");
    ASSERT_NE(deleted, nullptr) << result.describe();
    EXPECT_EQ(deleted->str("path"), s.path("b.mpo"));
    EXPECT_FALSE(ovtest::FileExists(s.path("b.mpo")));
    // After the deletion c.mpo is the current entry: it is refused, and the
    // deleted picture stays on show, as after any failed load.
    EXPECT_TRUE(Contains(result.debugOutput, "Can't find bitmap or wrong format\n")) << result.describe();
    Image before = ReadCapture(s.work("before.png"));
    ASSERT_EQ(before.width, 1280);
    // The comparison below would also hold if a.bmp had been on show all along, so the centre
    // pixel must first differ from that picture's.
    EXPECT_NE(before.at(320, 240), Widen565(LeftView(640, 480).at(320, 240))) << "b.mpo, not a.bmp, was on show";
    EXPECT_EQ(Differences(ReadCapture(s.work("after.png")), before), "");
}

}  // namespace
