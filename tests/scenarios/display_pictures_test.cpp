// Pictures on the two eyes: the real viewer, headless, over real picture
// files in its own folder.
#include <algorithm>

#include <gtest/gtest.h>

#include "scenarios/display_expectations.h"
#include "support/image.h"
#include "support/scenario.h"

namespace {

using namespace displaytest;
using ovtest::RunResult;
using ovtest::Scenario;

// Shows the folder's first picture and captures both eyes.
Image ShowFirstPicture(Scenario& s, RunResult* result) {
    std::string capture = s.work("eyes.png");
    // The capture holds both eyes side by side in one image, and ESCAPE then ends the viewer so
    // that the run can return.
    s.script("eyes " + capture + "\nkey ESCAPE\n");
    *result = s.run();
    // The capture is read whatever the outcome of the run, so callers check the exit status in
    // result before they judge the pixels.
    return ReadCapture(capture);
}

// Cuts the capture at its middle and compares each half with the view computed from surface, the
// picture after any exchange of halves. A failed ASSERT leaves this helper only; the calling test
// goes on.
void ExpectEyes(const Image& capture, const Image& surface) {
    ASSERT_EQ(capture.width, 2 * kEyeWidth);
    ASSERT_EQ(capture.height, kEyeHeight);
    EXPECT_EQ(Differences(EyeOf(capture, false), ExpectedLeftEye(surface)), "") << "left eye";
    EXPECT_EQ(Differences(EyeOf(capture, true), ExpectedRightEye(surface)), "") << "right eye";
}

TEST(DisplayPicturesTest, JpsHalvesAreExchangedOneToOne) {
    Scenario s;
    ovtest::WriteJpeg(s.path("pair.jps"), ovtest::CoordinateImage(1280, 480));
    // JPEG is lossy, so the expectation is built from the written file decoded again and not from
    // the image that went into it.
    Image decoded = DecodeJpeg(s.path("pair.jps"));

    RunResult result;
    Image capture = ShowFirstPicture(s, &result);
    ASSERT_EQ(result.exitStatus, 0) << result.describe();
    ExpectEyes(capture, JpsSurface(decoded));
    // One to one: the left eye's column 0 is the file's column 640.
    EXPECT_EQ(capture.at(0, 0), Widen565(decoded.at(640, 0)));
    // Capture column 640 is the right eye's column 0 and shows the file's column 0. Together with
    // the check before it, this proves the exchange without relying on JpsSurface.
    EXPECT_EQ(capture.at(640, 0), Widen565(decoded.at(0, 0)));
}

TEST(DisplayPicturesTest, GrayscaleJpsShowsItsGreyLevels) {
    Scenario s;
    ovtest::JpegOptions options;
    options.grayscale = true;
    ovtest::WriteJpeg(s.path("grey.jps"), ovtest::CoordinateImage(1280, 480), options);
    Image decoded = DecodeJpeg(s.path("grey.jps"));

    RunResult result;
    Image capture = ShowFirstPicture(s, &result);
    ASSERT_EQ(result.exitStatus, 0) << result.describe();
    ExpectEyes(capture, JpsSurface(decoded));
}

TEST(DisplayPicturesTest, BmpIsShownUnchanged) {
    Scenario s;
    Image picture = ovtest::CoordinateImage(1280, 480);
    ovtest::WriteBmp24(s.path("pair.bmp"), picture);

    RunResult result;
    Image capture = ShowFirstPicture(s, &result);
    ASSERT_EQ(result.exitStatus, 0) << result.describe();
    // The picture itself serves as the surface: a BMP's halves are not exchanged as those of a JPS
    // are, and its 24-bit pixels need no decoding to be known.
    ExpectEyes(capture, picture);
}

TEST(DisplayPicturesTest, LargerPictureIsShrunkByNearestCentre) {
    Scenario s;
    // Each eye's half is 800 x 600 and has to fit 640 x 480, a step of 1.25 source pixels in both
    // directions.
    Image picture = ovtest::CoordinateImage(1600, 600);
    ovtest::WriteBmp24(s.path("big.bmp"), picture);

    RunResult result;
    Image capture = ShowFirstPicture(s, &result);
    ASSERT_EQ(result.exitStatus, 0) << result.describe();
    // Eye column x takes source column floor((2x + 1) * 800 / 1280). For x = 2 that is 5 * 800 /
    // 1280 = 3.125, so column 3, where sampling at the pixel's edge would give 2 * 800 / 1280 =
    // 2.5 and so column 2. The single pixel checked next tells the two rules apart.
    ExpectEyes(capture, picture);
    // Eye column 1 comes from column floor(3 * 800 / 1280) = 1, eye column 2 from 3.
    EXPECT_EQ(capture.at(2, 0), Widen565(picture.at(3, 0)));
}

TEST(DisplayPicturesTest, OddWidthShowsItsLastColumnToNeitherEye) {
    Scenario s;
    // Half of 641 rounds down to 320: the left eye takes columns 0 to 319, the right eye 320 to
    // 639, and column 640 is left over. Each half is then widened to 640.
    Image picture = ovtest::CoordinateImage(641, 480);
    // A column that must not appear anywhere.
    for (int y = 0; y < 480; ++y) picture.set(640, y, 0xFFFFFF);
    ovtest::WriteBmp24(s.path("odd.bmp"), picture);

    RunResult result;
    Image capture = ShowFirstPicture(s, &result);
    ASSERT_EQ(result.exitStatus, 0) << result.describe();
    ExpectEyes(capture, picture);
    // Column 1279 is the right eye's last one, where column 640 would turn up if the half were
    // rounded up to 321. ASSERT stops at the first bad row instead of reporting up to 480 of them.
    for (int y = 0; y < 480; ++y) ASSERT_NE(capture.at(1279, y), 0xFFFFFFu) << y;
}

TEST(DisplayPicturesTest, JpsOneColumnWiderDropsItsLastColumn) {
    Scenario s;
    ovtest::WriteJpeg(s.path("wide.jps"), ovtest::CoordinateImage(1281, 480));
    Image decoded = DecodeJpeg(s.path("wide.jps"));

    RunResult result;
    Image capture = ShowFirstPicture(s, &result);
    ASSERT_EQ(result.exitStatus, 0) << result.describe();
    // half 640: the left eye gets columns 640 to 1279; column 1280 is not copied.
    Image surface = JpsSurface(decoded);
    // The split is given in numbers so that the rounding of 1281 / 2 is itself under test. Surface
    // columns 0 to 639 hold the file's columns 640 to 1279, and surface columns 640 to 1279 hold
    // the file's 0 to 639.
    EXPECT_EQ(Differences(EyeOf(capture, false), ExpectedEye(surface, 0, 640)), "");
    EXPECT_EQ(Differences(EyeOf(capture, true), ExpectedEye(surface, 640, 640)), "");
}

TEST(DisplayPicturesTest, BareNamesAreOpenedInTheProgramFolderWhateverTheCurrentFolder) {
    Scenario s;
    // Each file has one plain colour, so a single pixel is enough to tell which file was opened;
    // the decoys are white.
    ovtest::WriteBmp24(s.path("a.bmp"), Image(1280, 480, 0x2040C0));
    ovtest::WriteJpeg(s.path("b.jps"), Image(1280, 480, 0x40C020));
    // Decoys of the same names where the viewer is started from.
    ovtest::WriteBmp24(s.work("a.bmp"), Image(1280, 480, 0xFFFFFF));
    ovtest::WriteJpeg(s.work("b.jps"), Image(1280, 480, 0xFFFFFF));
    s.cwd(s.work("")).script("eyes " + s.work("a.png") + "\nkey NEXT\neyes " + s.work("b.png") + "\nkey ESCAPE\n");
    RunResult result = s.run();
    ASSERT_EQ(result.exitStatus, 0) << result.describe();
    Image a = ReadCapture(s.work("a.png")), b = ReadCapture(s.work("b.png"));
    ASSERT_EQ(a.width, 1280);
    ASSERT_EQ(b.width, 1280);
    EXPECT_EQ(a.at(100, 100), Widen565(0x2040C0));
    // Column 1000 lies in the right eye, at its column 360.
    EXPECT_EQ(a.at(1000, 100), Widen565(0x2040C0));
    uint32_t green = b.at(100, 100);
    // JPEG gives back 0x40C020 only roughly, hence bounds instead of an exact colour. The limit on
    // red is what excludes the white decoy, whose green would pass the next check.
    EXPECT_LT(green >> 16, 0x60u) << std::hex << green;
    EXPECT_GT((green >> 8) & 0xFF, 0xA0u) << std::hex << green;
}

TEST(DisplayPicturesTest, EmptyFolderShowsTheNoPictureTextInBothEyes) {
    Scenario s;
    RunResult result;
    Image capture = ShowFirstPicture(s, &result);
    ASSERT_EQ(result.exitStatus, 0) << result.describe();
    ASSERT_EQ(capture.width, 1280);

    Image left = EyeOf(capture, false), right = EyeOf(capture, true);
    // Once both eyes are known to be equal, the pixel checks below need to look at the left one
    // only.
    EXPECT_EQ(Differences(left, right), "") << "the text stands at the same place in both eyes";
    // minX and minY start one past the eye's edge. If no text is drawn they stay at 640 and 480
    // and fail the upper limits at the end.
    int white = 0, minX = 640, minY = 480;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            uint32_t c = left.at(x, y);
            if (c == 0) continue;
            // Transparent text: only white glyph pixels (and their smoothed
            // edges, grey) stand on the black.
            uint32_t r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
            // The 16-bit display keeps 5 bits of red but 6 of green, so a grey edge can come back
            // with the two slightly apart; a difference below 16 still counts as grey.
            ASSERT_TRUE(r == g || (r > g ? r - g : g - r) < 16) << std::hex << c;
            (void)b;
            if (c == 0xFFFFFF) ++white;
            minX = std::min(minX, x);
            minY = std::min(minY, y);
        }
    }
    EXPECT_GT(white, 50) << "the text is white";
    // These are the first columns and rows with ink, which depend on the glyph shapes as well as
    // on where the text is placed, so a small range is accepted.
    EXPECT_GE(minX, 300);
    EXPECT_LE(minX, 304);
    EXPECT_GE(minY, 230);
    EXPECT_LE(minY, 240);
}

TEST(DisplayPicturesTest, NameOverlayStaysOnTheLeftEyeUntilTheNextPicture) {
    Scenario s;
    // On a black first picture whatever is not black belongs to the overlay, and the right eye can
    // be compared with plain black.
    Image black(1280, 480, 0x000000), grey(1280, 480, 0x808080);
    ovtest::WriteBmp24(s.path("a.bmp"), black);
    ovtest::WriteBmp24(s.path("b.bmp"), grey);
    s.script(
        "key F1\n"
        "eyes " +
        s.work("overlay.png") +
        "\n"
        "wait 5000\n"
        "eyes " +
        s.work("later.png") +
        "\n"
        "key NEXT\n"
        "eyes " +
        s.work("next.png") +
        "\n"
        "key ESCAPE\n");
    RunResult result = s.run();
    ASSERT_EQ(result.exitStatus, 0) << result.describe();

    Image overlay = ReadCapture(s.work("overlay.png"));
    ASSERT_EQ(overlay.width, 1280);
    // Opaque blue band from (0, 0) with yellow glyphs on it, left eye only.
    EXPECT_EQ(overlay.at(0, 0), 0x0000FFu);
    // Pure yellow and pure blue have each channel at zero or full, which 16-bit colour keeps
    // exactly, so they are compared without Widen565. The band under the glyphs has to supply far
    // more pixels than the glyphs do.
    int yellow = 0, blue = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 200; ++x) {
            uint32_t c = overlay.at(x, y);
            yellow += c == 0xFFFF00;
            blue += c == 0x0000FF;
        }
    }
    EXPECT_GT(yellow, 20);
    EXPECT_GT(blue, 200);
    EXPECT_EQ(Differences(EyeOf(overlay, true), Image(640, 480, 0)), "") << "right eye untouched";

    Image later = ReadCapture(s.work("later.png"));
    EXPECT_EQ(Differences(later, overlay), "") << "the overlay stays";

    Image next = ReadCapture(s.work("next.png"));
    // The whole capture is compared, so a remnant of the band anywhere would fail. The grey is
    // widened because 0x80 doesn't pass through 16-bit colour unchanged.
    EXPECT_EQ(Differences(next, Image(1280, 480, Widen565(0x808080))), "") << "the next picture replaces it";
}

}  // namespace
