// Window life: creation, destruction, painting into the backing store,
// geometry and metrics.
#include "platform/gdi/display_mode.h"
#include "platform/gdi/pixmap.h"
#include "platform/user/window_list.h"
#include "recording_window.h"
#include "support/scenario.h"

namespace usertest {
namespace {

using WindowsTest = UserTest;

TEST_F(WindowsTest, CreationSendsNcCreateThenCreateAndIsTraced) {
    RegisterRecorderClass();
    const CREATESTRUCTA* seenCreate = nullptr;
    int param = 42;
    // Returning false hands each message on to DefWindowProcA, whose answer to WM_NCCREATE lets
    // creation go on.
    TheRecorder().hook = [&](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT*) {
        if (message == WM_CREATE) {
            seenCreate = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            EXPECT_EQ(seenCreate->lpCreateParams, &param);
            EXPECT_EQ(seenCreate->cx, 300);
            EXPECT_STREQ(seenCreate->lpszName, "Main \"window\"");
        }
        return false;
    };
    // Class names match without regard to case.
    HWND hwnd = CreateWindowExA(WS_EX_TOPMOST, "RECORDER", "Main \"window\"", WS_POPUP, 5, 6, 300, 200, nullptr,
                                nullptr, nullptr, &param);
    ASSERT_TRUE(hwnd);
    // Only whether the pointer was set is tested: the CREATESTRUCTA it points to is good only
    // while WM_CREATE is handled.
    EXPECT_TRUE(seenCreate);
    EXPECT_EQ(TheRecorder().names(hwnd), "NCCREATE CREATE");
    std::vector<std::string> lines = TraceLines();
    ASSERT_EQ(lines.size(), 1u);
    ovtest::TraceLine line;
    ASSERT_TRUE(ovtest::ParseTraceLine(lines[0], &line));
    EXPECT_EQ(line.event, "window-created");
    // The trace gives the name as registered, not the "RECORDER" asked for.
    EXPECT_EQ(line.str("class"), "Recorder");
    EXPECT_EQ(line.str("title"), "Main \"window\"");
    EXPECT_EQ(line.num("x"), 5);
    EXPECT_EQ(line.num("y"), 6);
    EXPECT_EQ(line.num("width"), 300);
    EXPECT_EQ(line.num("height"), 200);
}

TEST_F(WindowsTest, UnknownClassesAndRefusedCreationGiveNoWindow) {
    EXPECT_FALSE(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
    RegisterRecorderClass();
    WNDCLASSA again{};
    again.lpfnWndProc = DefWindowProcA;
    again.lpszClassName = "recorder";
    EXPECT_EQ(RegisterClassA(&again), 0) << "a class registered twice";

    TheRecorder().hook = [](HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
        if (message != WM_CREATE) return false;
        *result = -1;
        return true;
    };
    HWND hwnd = CreateRecorderWindow();
    EXPECT_FALSE(hwnd);
    // The handle returned is null, so names() is asked about all windows. The window existed by
    // the time WM_CREATE answered -1, so it is taken down with the usual two messages and both
    // trace events.
    EXPECT_EQ(TheRecorder().names(), "NCCREATE CREATE DESTROY NCDESTROY");
    EXPECT_EQ(TraceEvents(), "window-created window-destroyed");
}

TEST_F(WindowsTest, DestroyWindowSendsDestroyAtOnceAndForgetsTheWindow) {
    HWND hwnd = CreateRecorderWindow();
    SetFocus(hwnd);
    SetTimer(hwnd, 1, 10, nullptr);
    PostMessageA(hwnd, WM_USER, 0, 0);
    bool aliveDuringDestroy = false;
    TheRecorder().hook = [&](HWND h, UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message == WM_DESTROY) {
            aliveDuringDestroy = IsWindow(h);
            // Gives GetMessageA below something to return. WM_USER was posted earlier and would
            // come first if it had survived, so getting FALSE with code 3 shows it is gone.
            PostQuitMessage(3);
        }
        return false;
    };
    TheRecorder().clear();
    ASSERT_TRUE(DestroyWindow(hwnd));
    EXPECT_EQ(TheRecorder().names(), "DESTROY NCDESTROY");
    EXPECT_TRUE(aliveDuringDestroy);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_FALSE(DestroyWindow(hwnd));
    // Neither its posted message nor its timer outlives it.
    MSG msg;
    EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, WPARAM(3));
    EXPECT_FALSE(KillTimer(hwnd, 1));
    EXPECT_EQ(TraceEvents(), "window-created window-destroyed");
}

TEST_F(WindowsTest, DefWindowProcClosesAndPaintsTheClassBackground) {
    HWND hwnd = CreateRecorderWindow();
    ov::Pixmap* backing = ov::user::WindowBackingStore(hwnd);
    ASSERT_TRUE(backing);
    EXPECT_EQ(backing->width, 200);
    EXPECT_EQ(backing->height, 100);
    EXPECT_EQ(backing->bpp, 32);
    EXPECT_EQ(ov::ReadRgb(*backing, 0, 0), 0x000000u);
    UpdateWindow(hwnd);
    // kRecorderBackground, RGB(10, 20, 30), is 0x0A, 0x14, 0x1E; ReadRgb puts red in the high
    // byte, the reverse of a COLORREF.
    EXPECT_EQ(ov::ReadRgb(*backing, 0, 0), 0x0A141Eu);
    EXPECT_EQ(ov::ReadRgb(*backing, 199, 99), 0x0A141Eu);

    // No hook is set, so DefWindowProcA gets WM_CLOSE and destroys the window.
    SendMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowsTest, GetDcDrawsIntoTheBackingStore) {
    HWND hwnd = CreateRecorderWindow();
    // Painted first so that pixels outside the red square hold the class background and no later
    // erase covers the square.
    UpdateWindow(hwnd);
    HDC dc = GetDC(hwnd);
    ASSERT_TRUE(dc);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT rect{5, 5, 10, 10};
    FillRect(dc, &rect, red);
    ReleaseDC(hwnd, dc);
    DeleteObject(red);
    ov::Pixmap* backing = ov::user::WindowBackingStore(hwnd);
    EXPECT_EQ(ov::ReadRgb(*backing, 5, 5), 0xFF0000u);
    // FillRect leaves out the right and bottom edges: the square covers 5 to 9, and (10, 10) keeps
    // the background.
    EXPECT_EQ(ov::ReadRgb(*backing, 10, 10), 0x0A141Eu);
}

TEST_F(WindowsTest, GeometryFollowsSetWindowPos) {
    HWND hwnd = CreateRecorderWindow();
    RECT rect;
    ASSERT_TRUE(GetWindowRect(hwnd, &rect));
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.bottom, 120);
    // SWP_NOSIZE makes the two zero sizes be ignored: the window stays 200 x 100, so right is 100
    // + 200 = 300 and bottom 50 + 100 = 150.
    SetWindowPos(hwnd, nullptr, 100, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, 50);
    EXPECT_EQ(rect.right, 300);
    EXPECT_EQ(rect.bottom, 150);
    SetWindowPos(hwnd, nullptr, 0, 0, 320, 240, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(hwnd, &rect);
    EXPECT_EQ(rect.right, 320);
    EXPECT_EQ(rect.bottom, 240);
    ov::Pixmap* backing = ov::user::WindowBackingStore(hwnd);
    ASSERT_TRUE(backing);
    EXPECT_EQ(backing->width, 320);
    // One message for each call: the first changed only the position, the second only the size.
    EXPECT_EQ(TheRecorder().names(hwnd), "NCCREATE CREATE MOVE SIZE");
}

TEST_F(WindowsTest, ScreenMetricsAreTheDesktopOrTheDisplayMode) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 720);
    ov::SetDisplayModeState(640, 480, 16);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    ov::ClearDisplayModeState();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
}

TEST_F(WindowsTest, InvalidatingAllWindowsBringsAPaintForEach) {
    HWND first = CreateRecorderWindow("first");
    HWND second = CreateRecorderWindow("second");
    // Both windows are painted first, so paints seen later come from InvalidateAllWindows alone.
    UpdateWindow(first);
    UpdateWindow(second);
    TheRecorder().clear();
    ov::user::InvalidateAllWindows();
    // WM_QUIT waits for the posted WM_USER but not for painting, so the loop ends with both
    // windows still unpainted; the UpdateWindow calls below then paint them.
    PostQuitMessage(0);
    PostMessageA(first, WM_USER, 0, 0);
    RunLoop();
    EXPECT_EQ(TheRecorder().names(), "USER");
    TheRecorder().clear();
    UpdateWindow(first);
    UpdateWindow(second);
    EXPECT_EQ(TheRecorder().names(), "PAINT ERASEBKGND PAINT ERASEBKGND");
}

TEST_F(WindowsTest, TheMouseAsksTheWindowUnderItForItsCursor) {
    HWND hwnd = CreateRecorderWindow();
    UpdateWindow(hwnd);
    TheRecorder().clear();
    TheRecorder().hook = [](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
        if (message != WM_SETCURSOR) return false;
        EXPECT_EQ(LOWORD(lParam), HTCLIENT);
        EXPECT_EQ(HIWORD(lParam), WM_MOUSEMOVE);
        // A null cursor hides the pointer; returning true below keeps DefWindowProcA from setting
        // the class cursor again.
        SetCursor(nullptr);
        *result = TRUE;
        return true;
    };
    // The window covers x 10 to 209 and y 20 to 119, so this point is inside it, at 50 - 10 = 40
    // and 60 - 20 = 40 in client coordinates. WM_SETCURSOR is sent within the call, as
    // PointerHidden shows before any loop has run, while WM_MOUSEMOVE waits in the queue.
    ov::input::MouseMove(50, 60);
    EXPECT_TRUE(ov::user::PointerHidden());
    ov::input::MouseMove(1000, 600);  // over no window
    PostQuitMessage(0);
    RunLoop();
    ASSERT_EQ(TheRecorder().names(hwnd), "MOUSEMOVE");
    // names() leaves out the cursor messages, but seen holds them; the move is last because the
    // loop delivered it after WM_SETCURSOR.
    const Seen& move = TheRecorder().seen.back();
    EXPECT_EQ(move.lParam, MAKELPARAM(40, 40));  // client coordinates

    // Left to DefWindowProcA, the class cursor comes back.
    TheRecorder().hook = nullptr;
    ov::input::MouseMove(50, 60);
    EXPECT_FALSE(ov::user::PointerHidden());
}

}  // namespace
}  // namespace usertest

namespace usertest {
namespace {

// A black erase over a store still as made writes nothing; whatever the
// procedure draws around it, before or after, must show as if it had.
std::function<void(HDC, bool afterDefault)> g_drawInErase;

LRESULT CALLBACK BlackEraseProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_ERASEBKGND || !g_drawInErase) return DefWindowProcA(hwnd, message, wParam, lParam);
    HDC dc = reinterpret_cast<HDC>(wParam);
    g_drawInErase(dc, false);
    LRESULT result = DefWindowProcA(hwnd, message, wParam, lParam);
    g_drawInErase(dc, true);
    return result;
}

void FillRed(HDC dc) {
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT rect{5, 5, 10, 10};
    FillRect(dc, &rect, red);
    DeleteObject(red);
}

TEST_F(WindowsTest, ABlackEraseShowsOverWhatWasDrawnBeforeItAndUnderWhatIsDrawnAfter) {
    // A class stays registered for the life of the process and a second registration fails, so a
    // repeated run of the test must skip it.
    static bool registered = false;
    if (!registered) {
        WNDCLASSA cls{};
        cls.lpfnWndProc = BlackEraseProc;
        cls.lpszClassName = "BlackErase";
        cls.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        ASSERT_NE(RegisterClassA(&cls), 0);
        registered = true;
    }
    const struct {
        const char* name;
        bool throughGetDc;   // red drawn through GetDC before the first paint
        bool before, after;  // red drawn in the erase, before or after the default one
        uint32_t shown;
    } cases[] = {
        {"nothing drawn", false, false, false, 0x000000},
        {"GetDC drew first", true, false, false, 0x000000},
        {"drawn, then erased", false, true, false, 0x000000},
        {"erased, then drawn", false, false, true, 0xFF0000},
    };
    // The pixels are read once at the end: reading them takes the store out
    // of its blank state.
    for (const auto& c : cases)
        for (bool eraseAgain : {false, true}) {
            // Each case gets a new window, so its store starts out blank whatever the case before
            // did.
            HWND hwnd = CreateWindowExA(0, "BlackErase", "", WS_POPUP | WS_VISIBLE, 0, 0, 64, 32, nullptr, nullptr,
                                        nullptr, nullptr);
            ASSERT_TRUE(hwnd) << c.name;
            if (c.throughGetDc) {
                HDC dc = GetDC(hwnd);
                FillRed(dc);
                ReleaseDC(hwnd, dc);
            }
            // For "erased, then drawn" before is false and after true: the first call draws
            // nothing, the default erase runs, the second call leaves red at 5 to 9, so pixel (5,
            // 5) reads 0xFF0000.
            g_drawInErase = [&c](HDC dc, bool afterDefault) {
                if (afterDefault ? c.after : c.before) FillRed(dc);
            };
            UpdateWindow(hwnd);
            // With no hook BlackEraseProc goes straight to DefWindowProcA, so the second erase is
            // a plain black one and must turn even that red pixel to 0. It also keeps the lambda
            // from outliving c, which it holds by reference.
            g_drawInErase = nullptr;
            if (eraseAgain) {  // covers whatever is there
                ov::user::InvalidateAllWindows();
                UpdateWindow(hwnd);
            }
            EXPECT_EQ(ov::ReadRgb(*ov::user::WindowBackingStore(hwnd), 5, 5), eraseAgain ? 0u : c.shown)
                << c.name << (eraseAgain ? ", erased again" : "");
            DestroyWindow(hwnd);
        }
}

}  // namespace
}  // namespace usertest
