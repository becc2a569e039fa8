// The first-run prompt is a real window of its own under X, answered by
// keyboard and by mouse; the hint after the main window has gone as well.
#include <gtest/gtest.h>

#include <algorithm>

#include "scenarios/sdl_xvfb.h"
#include "support/paths.h"
#include "support/scenario.h"

namespace {

using namespace ovtest;
using namespace ovtest::xvfb;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// The bounding box of what is not desktop in a headless capture, and the
// same part of the X screen, compared.
Difference DialogMatches(const Server& server, const Image& desktop, const std::string& path) {
    constexpr uint32_t kDesktop = 0x3A6EA5;
    int left = desktop.width, top = desktop.height, right = 0, bottom = 0;
    for (int y = 0; y < desktop.height; ++y)
        for (int x = 0; x < desktop.width; ++x)
            if (desktop.at(x, y) != kDesktop) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
    Difference last;
    if (right <= left) return last;
    Image want(right - left, bottom - top);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) want.set(x - left, y - top, desktop.at(x, y));
    for (int attempt = 0; attempt < 40; ++attempt) {
        Image shot;
        if (server.screenshot(path, &shot)) {
            Image part(right - left, bottom - top);
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x) part.set(x - left, y - top, shot.at(x, y));
            last = Compare(part, want);
            if (Close(last)) return last;
        }
    }
    return last;
}

struct Answer {
    const char* name;
    bool byMouse;
    bool accept;
};

// Presses OK (the left button) or Cancel (the right one) of the dialog on
// screen, by key or by a click on it.
void AnswerDialog(const Server& server, const Scenario& scenario, const Answer& answer) {
    std::vector<std::pair<int, int>> buttons = WaitForButtons(server, scenario.work("dialog.png"), 2);
    ASSERT_EQ(buttons.size(), 2u) << "OK and Cancel on screen";
    if (!answer.byMouse) {
        ASSERT_TRUE(server.xdotool({"key", answer.accept ? "Return" : "Escape"}));
        return;
    }
    const std::pair<int, int> at = answer.accept ? buttons[0] : buttons[1];
    ASSERT_TRUE(server.xdotool({"mousemove", std::to_string(at.first), std::to_string(at.second), "click", "1"}));
}

TEST(SdlFirstRun, ThePromptIsAWindowOfItsOwnThatOkAndCancelAnswer) {
    if (FindProgram("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
    Server server(kWidth, kHeight);
    ASSERT_TRUE(server.ok()) << server.error();

    // How the prompt looks: the headless desktop of the same size.
    Scenario headless;
    RunResult expected = headless.script("screen " + headless.work("prompt.png") + "\nclick 2\n")
                             .env("OCULVIEW_SCREEN", std::to_string(kWidth) + "x" + std::to_string(kHeight))
                             .args({"-R"})
                             .run();
    ASSERT_EQ(expected.exitStatus, 0) << expected.describe();
    Image prompt;
    ASSERT_TRUE(ReadPng(headless.work("prompt.png"), &prompt));

    const Answer answers[] = {
        {"Enter", false, true},
        {"Escape", false, false},
        {"click on OK", true, true},
        {"click on Cancel", true, false},
    };
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.name);
        Scenario real;
        Viewer viewer(server, real, {"-R"});
        ASSERT_TRUE(viewer.waitFor("dialog")) << viewer.describe();
        // Before the main window exists the dialog stands alone: it looks as
        // on the headless desktop, the desktop around it aside.
        Difference d = DialogMatches(server, prompt, real.work("prompt.png"));
        EXPECT_TRUE(Close(d)) << d.describe();
        AnswerDialog(server, real, answer);
        if (!answer.accept) {
            ASSERT_EQ(viewer.waitExit(), 0) << viewer.describe();
            EXPECT_EQ(viewer.count("window-created"), 0) << viewer.describe();
            const std::vector<TraceLine> trace = viewer.trace();
            ASSERT_GE(trace.size(), 2u);
            EXPECT_EQ(trace[1].event, "dialog-ended");
            EXPECT_EQ(trace[1].num("result"), 2);
            continue;
        }
        // Accepted: the viewer goes full screen; Escape closes it, and the
        // hint comes up once the main window is gone and takes Enter.
        ASSERT_TRUE(viewer.waitFor("window-created")) << viewer.describe();
        ASSERT_TRUE(viewer.waitFor("display-mode")) << viewer.describe();
        EXPECT_EQ(viewer.trace()[1].num("result"), 1);
        ASSERT_TRUE(viewer.waitFor("present")) << viewer.describe();
        ASSERT_TRUE(server.xdotool({"key", "Escape"}));
        ASSERT_TRUE(viewer.waitFor("dialog", 2)) << viewer.describe();
        ASSERT_EQ(WaitForButtons(server, real.work("hint.png"), 1).size(), 1u) << "the hint's OK";
        ASSERT_TRUE(server.xdotool({"key", "Return"}));
        ASSERT_EQ(viewer.waitExit(), 0) << viewer.describe();
        EXPECT_EQ(viewer.count("dialog-ended"), 2) << viewer.describe();
    }
}

}  // namespace
