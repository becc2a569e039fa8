// Message boxes: their keys, buttons and close box, their own loop that keeps
// the program's timers running, and how they give way when their owner goes.
#include "platform/gdi/display_mode.h"
#include "platform/device/input.h"
#include "platform/user/window_list.h"
#include "recording_window.h"
#include "support/scenario.h"

namespace usertest {
namespace {

using ov::user::ControlKind;
using ov::user::ControlView;
using ov::user::WindowView;

// One box: its type, the steps to queue before it opens, and the id that MessageBoxA must return.
struct BoxCase {
    const char* name;
    UINT type;
    std::vector<std::function<void()>> input;
    int expected;
};

// Lets GoogleTest name the case in a failure instead of dumping its bytes.
void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.name; }

class MessageBoxKeysTest : public UserTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxKeysTest, AnswersAsWindowsDoes) {
    const BoxCase& c = GetParam();
    // Queued beforehand because MessageBoxA does not return until the box is answered.
    for (const auto& action : c.input) device.then(action);
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.type), c.expected);
    EXPECT_FALSE(device.starved) << "the box waited for more input";
}

// Escape and the close box give Cancel where there is one and OK where OK stands alone. A letter
// presses the button that starts with it, and is ignored if the box has no such button. In the
// cases meant to ignore input, a last key that does work ends the box and shows that it was still
// open.
INSTANTIATE_TEST_SUITE_P(
    Keys, MessageBoxKeysTest,
    ::testing::Values(BoxCase{"OkEnter", MB_OK, {Key(VK_RETURN)}, IDOK},
                      BoxCase{"OkEscape", MB_OK, {Key(VK_ESCAPE)}, IDOK}, BoxCase{"OkCloseBox", MB_OK, {Close()}, IDOK},
                      BoxCase{"OkOnlyHasOk", MB_OK, {Click(IDCANCEL, false), Click(IDYES, false), Click(IDOK)}, IDOK},
                      BoxCase{"OkCancelEnter", MB_OKCANCEL, {Key(VK_RETURN)}, IDOK},
                      BoxCase{"OkCancelEscape", MB_OKCANCEL, {Key(VK_ESCAPE)}, IDCANCEL},
                      BoxCase{"OkCancelCloseBox", MB_OKCANCEL, {Close()}, IDCANCEL},
                      BoxCase{"OkCancelIgnoresYesAndNo", MB_OKCANCEL, {Key('N'), Key('Y'), Key(VK_RETURN)}, IDOK},
                      BoxCase{"YesNoEnterIsYes", MB_YESNO | MB_ICONQUESTION, {Key(VK_RETURN)}, IDYES},
                      BoxCase{"YesNoY", MB_YESNO, {Key('Y')}, IDYES}, BoxCase{"YesNoN", MB_YESNO, {Key('N')}, IDNO},
                      // Without a Cancel button there is nothing for Escape or the close box to do.
                      BoxCase{"YesNoEscapeAndCloseDoNothing", MB_YESNO, {Key(VK_ESCAPE), Close(), Key('N')}, IDNO},
                      BoxCase{"YesNoTabMovesTheDefault", MB_YESNO, {Key(VK_TAB), Key(VK_RETURN)}, IDNO},
                      BoxCase{"YesNoClickNo", MB_YESNO, {Click(IDNO)}, IDNO},
                      BoxCase{"YesNoCancelEscape", MB_YESNOCANCEL, {Key(VK_ESCAPE)}, IDCANCEL},
                      BoxCase{"YesNoCancelN", MB_YESNOCANCEL, {Key('N')}, IDNO},
                      BoxCase{"RetryCancelR", MB_RETRYCANCEL, {Key('R')}, IDRETRY},
                      BoxCase{"AbortRetryIgnoreI", MB_ABORTRETRYIGNORE, {Key(VK_ESCAPE), Key('I')}, IDIGNORE}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

using MessageBoxTest = UserTest;

// The text holds quotes and a backslash to show that they survive being written to the trace and
// parsed back.
TEST_F(MessageBoxTest, IsTracedWithItsCaptionTextButtonsAndResult) {
    device.then(Key('N'));
    EXPECT_EQ(MessageBoxA(nullptr, "a \"quoted\"\\name.jps", "Delete File?", MB_YESNO), IDNO);
    std::vector<std::string> lines = TraceLines();
    ASSERT_EQ(lines.size(), 2u);
    ovtest::TraceLine box, ended;
    ASSERT_TRUE(ovtest::ParseTraceLine(lines[0], &box));
    ASSERT_TRUE(ovtest::ParseTraceLine(lines[1], &ended));
    EXPECT_EQ(box.event, "message-box");
    EXPECT_EQ(box.str("caption"), "Delete File?");
    EXPECT_EQ(box.str("text"), "a \"quoted\"\\name.jps");
    EXPECT_EQ(box.str("buttons"), "YESNO");
    EXPECT_EQ(ended.event, "message-box-ended");
    EXPECT_EQ(ended.num("result"), IDNO);
}

TEST_F(MessageBoxTest, KeepsDispatchingTheOwnersTimers) {
    HWND owner = CreateRecorderWindow();
    UpdateWindow(owner);
    // The owner has to hold the focus before the box opens, or its return at the end would show
    // nothing.
    SetFocus(owner);
    SetTimer(owner, 1, 100, nullptr);
    // Simulated time: within 350 ms a 100 ms timer fires at 100, 200 and 300, and Return ends the
    // box before the tick at 400.
    device.wait(350);
    device.then(Key(VK_RETURN));
    // Drops what creating and showing the window logged, so that only messages from the time of
    // the box are examined.
    TheRecorder().clear();
    EXPECT_EQ(MessageBoxA(owner, "text", "caption", MB_OKCANCEL), IDOK);
    std::vector<uint64_t> ticks;
    for (const Seen& s : TheRecorder().seen)
        if (s.message == WM_TIMER) ticks.push_back(s.time);
    EXPECT_EQ(ticks, (std::vector<uint64_t>{100, 200, 300}));
    // The owner's keys went to the box, not to the owner.
    EXPECT_EQ(TheRecorder().names(owner).find("KEYDOWN"), std::string::npos);
    EXPECT_EQ(GetFocus(), owner) << "the focus returns to the owner";
}

// A box type and the answer it must give when its owner is destroyed under it.
struct OwnerGoneCase {
    UINT type;
    int expected;
};

void PrintTo(const OwnerGoneCase& c, std::ostream* out) { *out << "type " << c.type; }

// Every type runs through the same course of events; only the expected answer differs.
class MessageBoxOwnerGoneTest : public UserTest, public ::testing::WithParamInterface<OwnerGoneCase> {};

TEST_P(MessageBoxOwnerGoneTest, EndsWithTheHarmlessAnswer) {
    HWND owner = CreateRecorderWindow();
    UpdateWindow(owner);
    SetTimer(owner, 2, 1000, nullptr);
    // The timer posts a close, the close destroys the owner, and its destruction posts the quit,
    // all while the box runs its own loop. Nothing is captured, so the hook does not depend on
    // this test's locals.
    TheRecorder().hook = [](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message == WM_TIMER) PostMessageA(hwnd, WM_CLOSE, 0, 0);
        if (message == WM_DESTROY) PostQuitMessage(0);
        return false;
    };
    // No input is queued, so the owner's end is what closes the box. The answer is Cancel where
    // the box has it, otherwise No for a Yes/No box and OK for a lone OK.
    EXPECT_EQ(MessageBoxA(owner, "a.jps", "Delete File?", GetParam().type), GetParam().expected);
    EXPECT_FALSE(IsWindow(owner));
    EXPECT_FALSE(device.starved);
    // Neither the destroyed owner nor the finished box may stay behind as the active window.
    EXPECT_EQ(ov::input::ActiveWindow(), nullptr);
    // The quit is left for the program's own loop.
    MSG msg;
    // GetMessage returns zero only for WM_QUIT, so this shows that the box's loop did not swallow
    // the quit.
    EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
    // The order counts: the owner is destroyed while the box is still open, and the box ends after
    // it.
    EXPECT_EQ(TraceEvents(), "window-created message-box window-destroyed message-box-ended");
}

INSTANTIATE_TEST_SUITE_P(Types, MessageBoxOwnerGoneTest,
                         ::testing::Values(OwnerGoneCase{MB_YESNO, IDNO}, OwnerGoneCase{MB_OKCANCEL, IDCANCEL},
                                           OwnerGoneCase{MB_YESNOCANCEL, IDCANCEL}, OwnerGoneCase{MB_OK, IDOK}));

// Windows are listed from bottom to top, so the last one is on top. The pointer leads into the
// vector passed in, which must outlive it.
const WindowView* TopWindow(const std::vector<WindowView>& views) { return views.empty() ? nullptr : &views.back(); }

// Moves a control's rectangle from client to desktop coordinates, which mouse input uses: with the
// client origin at (500, 300), a control at (10, 20) lies at (510, 320).
RECT OnDesktop(const WindowView& view, const ControlView& control) {
    RECT rect = control.rect;
    rect.left += view.clientOrigin.x;
    rect.right += view.clientOrigin.x;
    rect.top += view.clientOrigin.y;
    rect.bottom += view.clientOrigin.y;
    return rect;
}

TEST_F(MessageBoxTest, IsLaidOutCentredAboveItsOwnerWithItsButtons) {
    // The comma expression registers the class before the call uses its name. The owner is topmost
    // and covers the whole screen, so the box can be seen only if it is placed above a topmost
    // window.
    HWND owner = CreateWindowExA(WS_EX_TOPMOST, (RegisterRecorderClass(), "Recorder"), "owner", WS_POPUP | WS_VISIBLE,
                                 0, 0, 1280, 720, nullptr, nullptr, nullptr, nullptr);
    std::vector<WindowView> seen;
    device.then([&] { seen = ov::user::VisibleWindows(); });
    device.then(Key(VK_RETURN));
    MessageBoxA(owner, "Do you want to delete it?\nThere is no way back.", "Delete File?", MB_YESNO);

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].hwnd, owner);
    const WindowView& box = *TopWindow(seen);
    EXPECT_TRUE(box.layerDrawn);
    EXPECT_TRUE(box.active);
    EXPECT_FALSE(seen[0].active);
    EXPECT_EQ(box.caption, "Delete File?");
    EXPECT_TRUE(box.font);
    int centreX = (box.rect.left + box.rect.right) / 2;
    int centreY = (box.rect.top + box.rect.bottom) / 2;
    EXPECT_NEAR(centreX, 640, 1);
    EXPECT_NEAR(centreY, 360, 1);
    // The client area starts inside the frame and, vertically, below the caption as well.
    EXPECT_EQ(box.clientOrigin.x, box.rect.left + ov::user::kFrameWidth);
    EXPECT_EQ(box.clientOrigin.y, box.rect.top + ov::user::kFrameWidth + ov::user::kCaptionHeight);

    const ControlView* text = nullptr;
    std::vector<const ControlView*> buttons;
    // Whatever is not text counts as a button here, which holds because MB_YESNO asks for no icon.
    for (const ControlView& control : box.controls) {
        if (control.kind == ControlKind::Text)
            text = &control;
        else
            buttons.push_back(&control);
    }
    ASSERT_TRUE(text);
    EXPECT_EQ(text->lines, (std::vector<std::string>{"Do you want to delete it?", "There is no way back."}));
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->text, "Yes");
    EXPECT_EQ(buttons[0]->id, IDYES);
    EXPECT_EQ(buttons[0]->kind, ControlKind::DefPushButton);
    EXPECT_TRUE(buttons[0]->focused);
    EXPECT_EQ(buttons[1]->text, "No");
    EXPECT_FALSE(buttons[1]->focused);
    // Yes stands left of No on the same row, without overlap, and the row starts below the text.
    EXPECT_LE(buttons[0]->rect.right, buttons[1]->rect.left);
    EXPECT_EQ(buttons[0]->rect.top, buttons[1]->rect.top);
    EXPECT_GE(buttons[0]->rect.top, text->rect.bottom);
    // The controls must stay inside the frame, so the box has to be sized from its contents.
    for (const ControlView* control : {text, buttons[0], buttons[1]}) {
        RECT rect = OnDesktop(box, *control);
        EXPECT_GE(rect.left, box.clientOrigin.x);
        EXPECT_LE(rect.right, box.rect.right - ov::user::kFrameWidth);
        EXPECT_LE(rect.bottom, box.rect.bottom - ov::user::kFrameWidth);
    }
    // Without a Cancel button the caption has no working close box.
    EXPECT_EQ(box.closeBox.right - box.closeBox.left, 0);
}

TEST_F(MessageBoxTest, ALongNameWrapsInsideTheScreenOfTheDisplayMode) {
    // The mode replaces the 1280 by 720 screen that the other tests are laid out on.
    ov::SetDisplayModeState(640, 480, 16);
    // 3 + 400 + 4 = 407 characters without a space, so the line can be broken only in the middle
    // of the word.
    std::string name = "C:\\" + std::string(400, 'x') + ".jps";
    std::vector<WindowView> seen;
    device.then([&] { seen = ov::user::VisibleWindows(); });
    device.then(Key(VK_ESCAPE));
    EXPECT_EQ(MessageBoxA(nullptr, name.c_str(), "Delete File?", MB_OKCANCEL), IDCANCEL);
    // The mode is global state. It is cleared before the first ASSERT, which would leave the test
    // early and let the mode reach later tests.
    ov::ClearDisplayModeState();

    ASSERT_EQ(seen.size(), 1u);
    const WindowView& box = seen[0];
    EXPECT_GE(box.rect.left, 0);
    EXPECT_LE(box.rect.right, 640);
    EXPECT_NEAR((box.rect.top + box.rect.bottom) / 2, 240, 1);
    const ControlView& text = box.controls.at(0);
    ASSERT_EQ(text.kind, ControlKind::Text);
    EXPECT_GT(text.lines.size(), 1u);
    // With no spaces at the breaks there is nothing to drop, so the joined lines must equal the
    // name exactly.
    std::string joined;
    for (const std::string& line : text.lines) joined += line;
    EXPECT_EQ(joined, name) << "wrapping loses nothing";
    EXPECT_GT(box.closeBox.right, box.closeBox.left);
}

TEST_F(MessageBoxTest, AHugeTextIsCutToTheScreen) {
    // 200,000 characters: the first half can break at spaces, the second is one unbroken run, so
    // both ways of wrapping meet a great length.
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "word ";
    text += std::string(100000, 'x');
    std::vector<WindowView> seen;
    device.then([&] { seen = ov::user::VisibleWindows(); });
    device.then(Key(VK_RETURN));
    EXPECT_EQ(MessageBoxA(nullptr, text.c_str(), "caption", MB_OK), IDOK);
    ASSERT_EQ(seen.size(), 1u);
    // The box stays within the 720 rows of the screen. Its text is shown from the beginning, so
    // what is cut is the end, and Return still finds the OK button.
    EXPECT_GE(seen[0].rect.top, 0);
    EXPECT_LE(seen[0].rect.bottom, 720);
    EXPECT_EQ(seen[0].controls.at(0).lines.at(0).substr(0, 10), "word word ");
}

TEST_F(MessageBoxTest, TheMousePressesAButtonWhenReleasedOnIt) {
    std::vector<WindowView> seen;
    // Filled in by the first step and read by the later ones. The steps run inside MessageBoxA,
    // while these locals are alive.
    POINT yes{}, no{};
    device.then([&] {
        seen = ov::user::VisibleWindows();
        const WindowView& box = seen.back();
        for (const ControlView& control : box.controls) {
            RECT rect = OnDesktop(box, control);
            POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
            if (control.id == IDYES) yes = centre;
            if (control.id == IDNO) no = centre;
        }
        // Only the press: the release waits for the next step, so that the box can be seen with
        // the button held down.
        ov::input::MouseButton(yes.x, yes.y, true);
    });
    bool pressedShown = false;
    device.then([&] {
        std::vector<WindowView> views = ov::user::VisibleWindows();
        for (const ControlView& control : views.back().controls)
            if (control.id == IDYES) pressedShown = control.pressed;
        ov::input::MouseButton(no.x, no.y, false);  // released elsewhere: nothing
    });
    // Press and release on the same button, which does answer. The result IDNO thus also shows
    // that the broken-off press on Yes did not end the box.
    device.then([&] {
        ov::input::MouseButton(no.x, no.y, true);
        ov::input::MouseButton(no.x, no.y, false);
    });
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_YESNO), IDNO);
    EXPECT_TRUE(pressedShown);
    EXPECT_FALSE(device.starved);
}

// The button drawn with the default's thick border, as the box shows now.
int BorderedButton() {
    const std::vector<WindowView> views = ov::user::VisibleWindows();
    int id = 0, count = 0;
    for (const ControlView& control : views.back().controls)
        if (control.kind == ControlKind::DefPushButton) {
            id = control.id;
            ++count;
        }
    // Anything but exactly one bordered button gives zero or a negative number, for example -2 for
    // two, which can never equal a button's id.
    return count == 1 ? id : -count;
}

TEST_F(MessageBoxTest, TheDefaultBorderFollowsTheFocusAndEnterPressesIt) {
    struct Step {
        const char* name;
        std::function<void()> move;
        int bordered;
    };
    POINT yes{}, no{};
    // Each step starts from the state the one before left, so the order is part of the test. A
    // press on Yes moves the focus there even though the release 100 pixels higher presses
    // nothing. The lambda holds the points by reference, because they are still empty when this
    // list is built.
    const std::vector<Step> steps = {
        {"start", [] {}, IDYES},
        {"tab", [] { ov::input::PressKey(VK_TAB); }, IDNO},
        {"left", [] { ov::input::PressKey(VK_LEFT); }, IDYES},
        {"down", [] { ov::input::PressKey(VK_DOWN); }, IDNO},
        {"press on Yes, released elsewhere",
         [&] {
             ov::input::MouseButton(yes.x, yes.y, true);
             ov::input::MouseButton(yes.x, yes.y - 100, false);
         },
         IDYES},
        {"tab", [] { ov::input::PressKey(VK_TAB); }, IDNO},
    };
    std::vector<int> seen;
    // Has to run before the steps that use the mouse, since the buttons' places are known only
    // once the box is open.
    device.then([&] {
        const std::vector<WindowView> views = ov::user::VisibleWindows();
        for (const ControlView& control : views.back().controls) {
            RECT rect = OnDesktop(views.back(), control);
            POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
            if (control.id == IDYES) yes = centre;
            if (control.id == IDNO) no = centre;
        }
    });
    for (const Step& step : steps) {
        device.then(step.move);
        // The look is a step of its own, so the box has handled the move before its border is
        // read.
        device.then([&] { seen.push_back(BorderedButton()); });
    }
    // The last Tab left the border on No, so Enter must give IDNO and not the Yes that the box
    // started with.
    device.then([] { ov::input::PressKey(VK_RETURN); });
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_YESNO), IDNO) << "Enter presses the bordered button";
    // Must hold before the loop below, which indexes both lists together.
    ASSERT_EQ(seen.size(), steps.size());
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(seen[i], steps[i].bordered) << i << " " << steps[i].name;
    EXPECT_FALSE(device.starved);
}

TEST_F(MessageBoxTest, TheCloseBoxAnswersForALoneOk) {
    device.then([&] {
        std::vector<WindowView> views = ov::user::VisibleWindows();
        const WindowView& box = views.back();
        // The close box is already in desktop coordinates, unlike the controls, so its middle goes
        // to the mouse without a shift.
        int x = (box.closeBox.left + box.closeBox.right) / 2;
        int y = (box.closeBox.top + box.closeBox.bottom) / 2;
        ov::input::MouseButton(x, y, true);
        ov::input::MouseButton(x, y, false);
    });
    EXPECT_EQ(MessageBoxA(nullptr, "SetDisplayMode FAILED", "Viewer", MB_OK), IDOK);
    EXPECT_FALSE(device.starved);
}

}  // namespace
}  // namespace usertest

namespace usertest {
namespace {

// Keys typed ahead of a box: each goes to the window that takes keys when
// it leaves the queue, so a key after the one that opens the box answers it.
TEST_F(MessageBoxTest, AKeyTypedAheadOfTheBoxGoesToTheBox) {
    RegisterRecorderClass();
    HWND main = CreateRecorderWindow();
    int answer = 0;
    // Returning true means the message is dealt with and *result is its answer; returning false
    // leaves it to the window's usual handling.
    TheRecorder().hook = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
        if (hwnd != main || message != WM_KEYDOWN) return false;
        // Opens the box from inside the handling of the first key. The box's own loop then takes
        // the waiting N from the queue, before this call returns.
        if (wParam == VK_DELETE) answer = MessageBoxA(hwnd, "picture.jps", "Delete File?", MB_YESNO);
        if (wParam == VK_ESCAPE) PostQuitMessage(0);
        *result = 0;
        return true;
    };
    // Both keys are in the queue before the first is handled.
    device.then([] {
        ov::input::PressKey(VK_DELETE);
        ov::input::PressKey('N');
    });
    // Comes after the box has been answered, so it reaches the main window, whose hook posts the
    // quit that ends RunLoop.
    device.then(Key(VK_ESCAPE));
    EXPECT_EQ(RunLoop(), 0);
    TheRecorder().hook = nullptr;  // its captures end with this test
    EXPECT_EQ(answer, IDNO);
    // The answer alone does not show where the key went, so the main window's log is searched for
    // it too.
    for (const Seen& seen : TheRecorder().seen)
        EXPECT_FALSE(seen.message == WM_KEYDOWN && seen.wParam == 'N') << "N went to the main window";
}

}  // namespace
}  // namespace usertest
