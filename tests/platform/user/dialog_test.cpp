// The dialog manager, fed with decoded templates built here.
#include "platform/gdi/text.h"
#include "platform/user/dialog_manager.h"
#include "platform/device/input.h"
#include "platform/user/window_list.h"
#include "recording_window.h"
#include "support/scenario.h"

namespace usertest {
namespace {

using ov::resources::DialogItem;
using ov::resources::DialogTemplate;
using ov::user::ControlKind;
using ov::user::ControlView;
using ov::user::WindowView;

// DS_SETFONT goes with the hasFont, pointSize and fontFace fields that PromptTemplate fills in;
// WS_SYSMENU goes with the close box that the layout test looks for.
constexpr DWORD kStyle = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// Positions and sizes are in dialog units, not pixels. The atoms are the predefined Windows
// classes: 0x80 is a button, 0x82 a static. Child and visible are added here, so callers pass just
// what differs between controls.
DialogItem Item(int atom, DWORD style, int x, int y, int cx, int cy, int id, const char* text) {
    DialogItem item;
    item.classAtom = atom;
    item.style = style | WS_CHILD | WS_VISIBLE;
    item.x = x, item.y = y, item.cx = cx, item.cy = cy;
    item.id = id;
    item.text = text;
    return item;
}

// The shape of the first-run prompt.
DialogTemplate PromptTemplate() {
    DialogTemplate dialog;
    dialog.style = kStyle;
    dialog.cx = 271;
    dialog.cy = 98;
    dialog.caption = "Binovue Viewer";
    dialog.hasFont = true;
    dialog.pointSize = 8;
    dialog.fontFace = "MS Sans Serif";
    // The order matters: tests read the controls by index, the trace lists the texts in this
    // order, and OK comes first so that it is the first tab stop.
    dialog.items = {
        Item(0x80, BS_DEFPUSHBUTTON | WS_TABSTOP, 64, 79, 50, 14, IDOK, "OK"),
        Item(0x80, BS_PUSHBUTTON | WS_TABSTOP, 157, 79, 50, 14, IDCANCEL, "Cancel"),
        Item(0x82, SS_BITMAP | SS_SUNKEN | SS_REALSIZEIMAGE | WS_BORDER, 14, 7, 243, 36, -1, "IDB_NOSUCHLOGO"),
        Item(0x82, SS_LEFT, 14, 53, 243, 8, -1, "Do you want to test it right away? (Recommended)"),
    };
    return dialog;
}

// What PromptProc records, together with the switches that a test sets before Run to change what
// the procedure does.
struct DialogLog {
    std::vector<Seen> seen;
    HWND okButton = nullptr;
    LPARAM initParam = 0;
    bool centre = true;
    bool endInInit = false;
};
// PromptProc is a plain callback and finds its log here. It does not check for null, so it may run
// only between SetUp and TearDown.
DialogLog* g_log = nullptr;

// What the viewer's dialog procedure does: centre, then end with the button.
INT_PTR CALLBACK PromptProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    g_log->seen.push_back(Seen{dialog, message, wParam, lParam, ov::Now()});
    switch (message) {
    case WM_INITDIALOG: {
        g_log->okButton = GetDlgItem(dialog, IDOK);
        g_log->initParam = lParam;
        // There is no return here: the centring below still runs on a dialog that has already been
        // ended.
        if (g_log->endInInit) EndDialog(dialog, 77);
        if (g_log->centre) {
            RECT rect;
            GetWindowRect(dialog, &rect);
            // Adding left and subtracting right takes away the width: on a 1280 wide screen a
            // dialog from 100 to 500 gets (1280 + 100 - 500) / 2 = 440, which leaves 440 on both
            // sides.
            int left = (GetSystemMetrics(SM_CXSCREEN) + rect.left - rect.right) / 2;
            int top = (GetSystemMetrics(SM_CYSCREEN) + rect.top - rect.bottom) / 2;
            SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        // TRUE leaves the focus to the dialog manager, which gives it to the control named in
        // wParam.
        return TRUE;
    }
    case WM_COMMAND:
        // The low word is the control's id. IDCANCEL also arrives for Escape and the close box, so
        // this one branch ends the dialog for all of them.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// The log is a member, so each test starts with a fresh one; the global pointer is set after the
// base is up and cleared before the base goes down.
class DialogTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        g_log = &log;
    }
    void TearDown() override {
        g_log = nullptr;
        UserTest::TearDown();
    }
    // Hands the template straight to the dialog manager, with no resource lookup. The number 101
    // comes back as the id in the trace, and 1234 as the lParam of WM_INITDIALOG. The call blocks
    // until the dialog ends, so input has to be queued first.
    INT_PTR Run(const DialogTemplate& dialog, HWND owner = nullptr) {
        ov::user::DialogName name;
        name.number = 101;
        return ov::user::RunDialog(nullptr, dialog, name, owner, PromptProc, 1234);
    }
    // The pointers lead into log.seen and hold only until another message is logged, so call this
    // after Run has returned.
    std::vector<const Seen*> Commands() const {
        std::vector<const Seen*> commands;
        for (const Seen& s : log.seen)
            if (s.message == WM_COMMAND) commands.push_back(&s);
        return commands;
    }
    DialogLog log;
};

TEST_F(DialogTest, IsSizedInDialogUnitsOfItsFontAndCentredByItsProcedure) {
    const ov::text::Font* font = ov::text::FindFont("MS Sans Serif", 8);
    ASSERT_TRUE(font);
    // The horizontal base unit is the average width of the 52 letters, rounded to the nearest
    // pixel by adding half of 52: a total of 340 gives 366 / 52 = 7, a total of 320 gives 346 / 52
    // = 6.
    int baseX = (ov::text::TextWidth(font, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") + 26) / 52;
    int baseY = ov::text::LineHeight(font);
    std::vector<WindowView> seen;
    // The look has to be queued before Return, because the key ends the dialog and its window is
    // gone afterwards.
    device.then([&] { seen = ov::user::VisibleWindows(); });
    device.then(Key(VK_RETURN));
    EXPECT_EQ(Run(PromptTemplate()), IDOK);

    ASSERT_EQ(seen.size(), 1u);
    const WindowView& view = seen[0];
    EXPECT_TRUE(view.layerDrawn);
    EXPECT_EQ(view.caption, "Binovue Viewer");
    int frame = ov::user::kFrameWidth;
    // A horizontal unit is a quarter of baseX, a vertical one an eighth of baseY, and the division
    // truncates: with a baseX of 6, 271 units are 1626 / 4 = 406 pixels. The template gives the
    // client area, so frame and caption come on top.
    EXPECT_EQ(view.rect.right - view.rect.left, 271 * baseX / 4 + 2 * frame);
    EXPECT_EQ(view.rect.bottom - view.rect.top, 98 * baseY / 8 + 2 * frame + ov::user::kCaptionHeight);
    // The middle of a 1280 by 720 screen; one pixel of slack covers the halves lost to integer
    // division.
    EXPECT_NEAR((view.rect.left + view.rect.right) / 2, 640, 1);
    EXPECT_NEAR((view.rect.top + view.rect.bottom) / 2, 360, 1);
    EXPECT_GT(view.closeBox.right, view.closeBox.left);

    ASSERT_EQ(view.controls.size(), 4u);
    const ControlView& ok = view.controls[0];
    EXPECT_EQ(ok.kind, ControlKind::DefPushButton);
    EXPECT_EQ(ok.text, "OK");
    EXPECT_TRUE(ok.focused) << "the first tab stop has the focus";
    // Control rectangles are relative to the client area, so neither frame nor caption enters
    // here.
    EXPECT_EQ(ok.rect.left, 64 * baseX / 4);
    EXPECT_EQ(ok.rect.top, 79 * baseY / 8);
    EXPECT_EQ(ok.rect.right, (64 + 50) * baseX / 4);
    EXPECT_EQ(view.controls[1].kind, ControlKind::PushButton);
    EXPECT_FALSE(view.controls[1].focused);
    EXPECT_EQ(view.controls[2].kind, ControlKind::Bitmap);
    EXPECT_EQ(view.controls[2].bitmap, nullptr) << "a missing bitmap leaves the control empty";
    EXPECT_EQ(view.controls[3].kind, ControlKind::Text);
    EXPECT_FALSE(view.controls[3].lines.empty());
}

TEST_F(DialogTest, TellsItsProcedureOfInitAndOfTheButtonPressed) {
    device.then(Key(VK_RETURN));
    EXPECT_EQ(Run(PromptTemplate()), IDOK);
    ASSERT_FALSE(log.seen.empty());
    EXPECT_EQ(log.seen[0].message, UINT(WM_INITDIALOG));
    EXPECT_EQ(log.seen[0].wParam, reinterpret_cast<WPARAM>(log.okButton)) << "the control to get the focus";
    EXPECT_EQ(log.initParam, 1234);
    std::vector<const Seen*> commands = Commands();
    ASSERT_EQ(commands.size(), 1u);
    // The id is in the low word and the notification code in the high word; the button's own
    // handle comes in lParam.
    EXPECT_EQ(commands[0]->wParam, MAKEWPARAM(IDOK, BN_CLICKED));
    EXPECT_EQ(commands[0]->lParam, reinterpret_cast<LPARAM>(log.okButton));
    EXPECT_FALSE(IsWindow(log.seen[0].hwnd)) << "the dialog is gone when DialogBox returns";

    // One line is written when the dialog opens and one when it ends. The bitmap control is listed
    // by the name of its resource, even though that resource does not exist.
    std::vector<std::string> lines = TraceLines();
    ASSERT_EQ(lines.size(), 2u);
    ovtest::TraceLine dialog, ended;
    ASSERT_TRUE(ovtest::ParseTraceLine(lines[0], &dialog));
    ASSERT_TRUE(ovtest::ParseTraceLine(lines[1], &ended));
    EXPECT_EQ(dialog.event, "dialog");
    EXPECT_EQ(dialog.str("module"), "test_platform_user");
    EXPECT_EQ(dialog.num("id"), 101);
    EXPECT_EQ(dialog.str("caption"), "Binovue Viewer");
    EXPECT_EQ(dialog.arrays["texts"], (std::vector<std::string>{"OK", "Cancel", "IDB_NOSUCHLOGO",
                                                                "Do you want to test it right away? (Recommended)"}));
    EXPECT_EQ(ended.event, "dialog-ended");
    EXPECT_EQ(ended.num("id"), 101);
    EXPECT_EQ(ended.num("result"), IDOK);
}

// One run of the prompt: the steps to queue, in order, and the result that RunDialog must return.
struct DialogCase {
    const char* name;
    std::vector<std::function<void()>> input;
    INT_PTR expected;
};

// GoogleTest finds this by argument lookup and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.name; }

class DialogKeysTest : public DialogTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(DialogKeysTest, EndTheDialogAsWindowsDoes) {
    for (const auto& action : GetParam().input) device.then(action);
    EXPECT_EQ(Run(PromptTemplate()), GetParam().expected);
    // Checked apart from the result, so that a case whose input failed to end the dialog is told
    // from one that ended it with the wrong button.
    EXPECT_FALSE(device.starved) << "the dialog waited for more input";
}

// The prompt has two tab stops: one Tab moves from OK to Cancel, a second comes back to OK. 0xFFFF
// is the statics' id -1 cut to 16 bits; a click there must leave the dialog open for the click on
// Cancel.
INSTANTIATE_TEST_SUITE_P(
    Keys, DialogKeysTest,
    ::testing::Values(DialogCase{"Enter", {Key(VK_RETURN)}, IDOK}, DialogCase{"Escape", {Key(VK_ESCAPE)}, IDCANCEL},
                      DialogCase{"CloseBox", {Close()}, IDCANCEL},
                      DialogCase{"TabThenEnterPressesTheFocusedButton", {Key(VK_TAB), Key(VK_RETURN)}, IDCANCEL},
                      DialogCase{"TabWrapsAround", {Key(VK_TAB), Key(VK_TAB), Key(VK_SPACE)}, IDOK},
                      DialogCase{"ClickCancel", {Click(0xFFFF, false), Click(IDCANCEL)}, IDCANCEL},
                      DialogCase{"OtherKeysDoNothing", {Key('Y'), Key(VK_F1), Key(VK_RETURN)}, IDOK}),
    [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

// No input is queued, since the procedure ends the dialog before any loop could ask for some. Its
// result, 77, must still come through.
TEST_F(DialogTest, EndedDuringInitIsNeverShown) {
    log.endInInit = true;
    EXPECT_EQ(Run(PromptTemplate()), 77);
    EXPECT_EQ(device.waits, 0) << "no modal loop ran";
    EXPECT_TRUE(ov::user::VisibleWindows().empty());
}

TEST_F(DialogTest, AnOwnersTimersRunWhileItIsOpen) {
    HWND owner = CreateRecorderWindow();
    UpdateWindow(owner);
    SetTimer(owner, 2, 30000, nullptr);
    // The close is posted, so the owner is destroyed after its timer message is done with.
    // Returning false leaves each message to the window's usual handling, which WM_CLOSE needs to
    // destroy it.
    TheRecorder().hook = [](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message == WM_TIMER) PostMessageA(hwnd, WM_CLOSE, 0, 0);
        return false;
    };
    // No key is queued: the timer closes the owner, the dialog goes with it, and the answer is
    // that of Cancel.
    EXPECT_EQ(Run(PromptTemplate(), owner), IDCANCEL);
    EXPECT_FALSE(IsWindow(owner));
    EXPECT_EQ(device.now_, 30000u);
}

TEST_F(DialogTest, StaticTextKeepsItsLineBreaksAndWrapsToItsWidth) {
    DialogTemplate dialog = PromptTemplate();
    // Only OK stays, so Return still has a button to press and the text added next is the sole
    // static.
    dialog.items.resize(1);
    dialog.items.push_back(Item(0x82, SS_CENTER, 7, 49, 257, 29, -1,
                                "Further settings can be made under \n'Display Properties'.\n  While playing a "
                                "game, use the * key to call up even more setup options."));
    std::vector<std::string> lines;
    device.then([&] {
        std::vector<WindowView> views = ov::user::VisibleWindows();
        for (const ControlView& control : views.back().controls)
            if (control.kind == ControlKind::Text) lines = control.lines;
    });
    device.then(Key(VK_RETURN));
    Run(dialog);
    // At least three, because the last paragraph may wrap further depending on the font. The space
    // before the first line break is dropped, while the two that open the third line are kept.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Further settings can be made under");
    EXPECT_EQ(lines[1], "'Display Properties'.");
    EXPECT_EQ(lines[2].substr(0, 7), "  While");
}

// The whole road from a module's resources: template, font and logo bitmap.
TEST_F(DialogTest, TheViewersPromptComesFromItsModuleWithItsLogo) {
    std::string viewer = std::string(OCULVIEW_BINARY_DIR) + "/src/oculview";
    if (!ovtest::FileExists(viewer)) GTEST_SKIP() << "the viewer is not built";
    HMODULE module = LoadLibraryA(viewer.c_str());
    ASSERT_TRUE(module);
    std::vector<WindowView> seen;
    int logoWidth = 0, logoHeight = 0;  // the pixels live only as long as the dialog
    device.then([&] {
        seen = ov::user::VisibleWindows();
        for (const ControlView& control : seen.at(0).controls) {
            if (control.kind == ControlKind::Bitmap && control.bitmap) {
                logoWidth = control.bitmap->width;
                logoHeight = control.bitmap->height;
            }
        }
    });
    device.then(Key(VK_ESCAPE));
    log.centre = false;
    // Goes through the public call, so the template is looked up by number in the loaded module.
    EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(101), nullptr, PromptProc, 0), IDCANCEL);
    FreeLibrary(module);

    ASSERT_EQ(seen.size(), 1u);
    // Only the rectangle is read through this pointer; the bitmap's pixels went with the dialog,
    // which is why its size was noted while it was open.
    const ControlView* logo = nullptr;
    for (const ControlView& control : seen[0].controls)
        if (control.kind == ControlKind::Bitmap) logo = &control;
    ASSERT_TRUE(logo);
    EXPECT_EQ(logoWidth, 360);
    EXPECT_EQ(logoHeight, 54);
    // A bitmap static takes its image's size.
    EXPECT_EQ(logo->rect.right - logo->rect.left, 360);
    EXPECT_EQ(logo->rect.bottom - logo->rect.top, 54);

    std::vector<std::string> lines = TraceLines();
    ASSERT_EQ(lines.size(), 2u);
    ovtest::TraceLine dialog;
    ASSERT_TRUE(ovtest::ParseTraceLine(lines[0], &dialog));
    EXPECT_EQ(dialog.str("module"), "oculview");
    EXPECT_EQ(dialog.num("id"), 101);
    EXPECT_EQ(dialog.arrays["texts"].size(), 4u);
}

// A missing number and a missing name fail alike. The lookup comes first, so the procedure gets no
// message and nothing is traced.
TEST_F(DialogTest, AMissingTemplateGivesMinusOneAndNoDialog) {
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(4711), nullptr, PromptProc, 0), -1);
    EXPECT_EQ(DialogBoxParamA(nullptr, "NOSUCHDIALOG", nullptr, PromptProc, 0), -1);
    EXPECT_TRUE(log.seen.empty());
    EXPECT_EQ(TraceEvents(), "");
}

}  // namespace
}  // namespace usertest
