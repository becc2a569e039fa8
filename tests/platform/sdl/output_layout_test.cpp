#include "platform/device/sdl/output_layout.h"

#include <gtest/gtest.h>

namespace {

using ov::sdl::FitFrame;
using ov::sdl::FrameToScreen;
using ov::sdl::OutputLayout;
using ov::sdl::ScreenToFrame;

struct FitCase {
    int frameW, frameH, screenW, screenH;
    RECT placed;
};

TEST(OutputLayout, FitsWithAspectKeptBetweenBlackBars) {
    const FitCase cases[] = {
        {640, 480, 1920, 1080, {240, 0, 1680, 1080}},  // bars left and right
        {640, 480, 1280, 720, {160, 0, 1120, 720}},
        {1280, 480, 1920, 1080, {0, 180, 1920, 900}},  // full side-by-side: bars above and below
        {640, 480, 640, 480, {0, 0, 640, 480}},        // one to one
        {640, 480, 1280, 960, {0, 0, 1280, 960}},      // exact double
        {1920, 1080, 1920, 1080, {0, 0, 1920, 1080}},  // the desktop itself
        {640, 480, 1025, 768, {0, 0, 1024, 768}},      // an odd pixel left over goes to the right bar
    };
    for (const FitCase& c : cases) {
        OutputLayout layout = FitFrame(c.frameW, c.frameH, c.screenW, c.screenH);
        SCOPED_TRACE(testing::Message() << c.frameW << "x" << c.frameH << " on " << c.screenW << "x" << c.screenH);
        EXPECT_EQ(layout.placed.left, c.placed.left);
        EXPECT_EQ(layout.placed.top, c.placed.top);
        EXPECT_EQ(layout.placed.right, c.placed.right);
        EXPECT_EQ(layout.placed.bottom, c.placed.bottom);
    }
}

TEST(OutputLayout, DegenerateSizesStillGiveAPlacement) {
    OutputLayout layout = FitFrame(0, 0, 0, 0);
    EXPECT_GE(layout.placedWidth(), 1);
    EXPECT_GE(layout.placedHeight(), 1);
    POINT p = ScreenToFrame(layout, 100, -100);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
}

TEST(OutputLayout, BoxesScaleWithTheFrameAndPointsMapBackIntoThem) {
    OutputLayout layout = FitFrame(640, 480, 1280, 720);  // 1.5 times, 160 px bars
    RECT box = FrameToScreen(layout, RECT{200, 180, 440, 300});
    EXPECT_EQ(box.left, 160 + 300);
    EXPECT_EQ(box.top, 270);
    EXPECT_EQ(box.right, 160 + 660);
    EXPECT_EQ(box.bottom, 450);
    // Every screen pixel of the box maps back into the box.
    for (int x = box.left; x < box.right; x += 7) {
        for (int y = box.top; y < box.bottom; y += 5) {
            POINT p = ScreenToFrame(layout, x, y);
            ASSERT_GE(p.x, 200);
            ASSERT_LT(p.x, 440);
            ASSERT_GE(p.y, 180);
            ASSERT_LT(p.y, 300);
        }
    }
    // The bars belong to the nearest edge of the frame.
    POINT left = ScreenToFrame(layout, 10, 719);
    EXPECT_EQ(left.x, 0);
    EXPECT_EQ(left.y, 479);
    POINT right = ScreenToFrame(layout, 1279, 0);
    EXPECT_EQ(right.x, 639);
}

}  // namespace
