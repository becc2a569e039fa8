/*
 * Checks how the DirectDraw layer takes exclusive mode and a display mode, who keeps them alive,
 * and when the desktop comes back. Tests either run InitDisplay or make its calls by hand to stop
 * at a chosen step, then compare result codes, reference counts, the layer's own state and the
 * trace. Events hands out each event once, so every look at it covers only what happened since the
 * one before. A test that releases an interface itself also clears the fixture's pointer, so that
 * it is not released again during clean-up. The last test works in a child process, because it is
 * about what happens when the program exits.
 */
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/ddraw/ddraw_fixture.h"
#include "platform/ddraw/ddraw_internal.h"
#include "platform/device/screen_mode.h"
#include "platform/faults/faults.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/stereo/stereo.h"
#include "platform/trace/trace.h"
#include "support/scenario.h"

namespace {

// One string shows the order and any repetition at once: two events read "display-mode
// display-restored", and none give an empty string.
std::string Join(const std::vector<std::string>& events) {
    std::string text;
    for (const std::string& event : events) text += (text.empty() ? "" : " ") + event;
    return text;
}

TEST_F(DirectDrawTest, ViewerSequenceHoldsExclusiveModeUntilTheLastInterfaceGoes) {
    ASSERT_EQ(InitDisplay(), DD_OK);
    EXPECT_TRUE(ov::ddraw::InExclusiveMode());
    EXPECT_TRUE(ov::DisplayModeIsSet());
    const ov::ScreenMode mode = ov::CurrentScreenMode();
    EXPECT_EQ(mode.width, 640);
    EXPECT_EQ(mode.height, 480);
    EXPECT_EQ(mode.bpp, 16);
    // Reading the events here uses up the set-up's one, so the later looks see only what the
    // releases cause.
    EXPECT_EQ(Join(Events()), "display-mode");
    EXPECT_EQ(Eye(true).width, 640);
    EXPECT_EQ(Eye(false).height, 480);
    EXPECT_EQ(Eye(true).bpp, 16);

    // Start-up lets go of the first interface: the IDirectDraw4 keeps the
    // object and the mode.
    first->Release();
    first = nullptr;
    EXPECT_TRUE(ov::ddraw::InExclusiveMode());
    // The front surface takes the back surface with it.
    front->Release();
    front = nullptr;
    back = nullptr;
    // Null outputs ask only whether there is a chain; its end must not end exclusive mode, which
    // belongs to the DirectDraw object.
    EXPECT_FALSE(ov::ddraw::GetStereoPair(nullptr, nullptr));
    EXPECT_TRUE(ov::ddraw::InExclusiveMode());
    EXPECT_TRUE(Events().empty());

    // A count of zero shows that this was the last reference. Only now are the mode and the
    // desktop given back, with a single event.
    EXPECT_EQ(dd->Release(), 0u);
    dd = nullptr;
    EXPECT_FALSE(ov::ddraw::InExclusiveMode());
    EXPECT_FALSE(ov::DisplayModeIsSet());
    EXPECT_EQ(Join(Events()), "display-restored");
}

TEST_F(DirectDrawTest, FirstInterfaceKeepsTheModeAfterAFailedSetUp) {
    // A failed GetAttachedSurface: the display is released while start-up
    // still holds the first interface, so the mode stays until it goes too.
    ov::SetFaults("GetAttachedSurface");
    // The failing step is the last of the set-up, so the front surface and both interfaces exist
    // and have to be released one by one.
    ASSERT_NE(InitDisplay(), DD_OK);
    EXPECT_EQ(back, nullptr);
    front->Release();
    front = nullptr;
    dd->Release();
    dd = nullptr;
    EXPECT_TRUE(ov::ddraw::InExclusiveMode());
    // Both interfaces count on one object, so the order of their release does not matter: the
    // later one ends the mode, here the first interface.
    EXPECT_EQ(first->Release(), 0u);
    first = nullptr;
    EXPECT_FALSE(ov::ddraw::InExclusiveMode());
    EXPECT_EQ(Join(Events()), "display-mode display-restored");
}

TEST_F(DirectDrawTest, EveryFaultFailsItsCall) {
    // Each row makes one step of InitDisplay fail and names its position, from which the test
    // works out what must exist afterwards.
    struct Case {
        const char* fault;
        int failingStep;  // of InitDisplay, 1-based; 0: not in set-up
    } cases[] = {
        {"DirectDrawCreate", 1}, {"QueryInterface", 2},        {"SetCooperativeLevel", 3},
        {"SetDisplayMode", 4},   {"CreateSurface.primary", 5}, {"GetAttachedSurface", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ov::SetFaults(c.fault);
        const HRESULT hr = InitDisplay();
        EXPECT_TRUE(FAILED(hr));
        // One sign for each step, in the order of the calls. With SetDisplayMode failing at step
        // 4, the first three must be true and the last three false.
        const bool reached[] = {first != nullptr,       dd != nullptr,    ov::ddraw::InExclusiveMode(),
                                ov::DisplayModeIsSet(), front != nullptr, back != nullptr};
        for (int step = 1; step <= 6; ++step) EXPECT_EQ(reached[step - 1], step < c.failingStep) << "step " << step;
        // Releases whatever the failed set-up left, which may be nothing at all, so that the next
        // row starts without a mode or a chain.
        ReleaseAll();
        EXPECT_FALSE(ov::ddraw::InExclusiveMode());
        EXPECT_FALSE(ov::DisplayModeIsSet());
    }

    ov::SetFaults("");
    // The remaining faults hit calls made after set-up, so this one has to succeed.
    ASSERT_EQ(InitDisplay(), DD_OK);
    // The number picks the call that fails: of the three surfaces below only the second is
    // refused, and the third shows that the fault does not last.
    ov::SetFaults("CreateSurface.offscreen@2");
    HRESULT hr = DD_OK;
    EXPECT_NE(CreateOffscreen(8, 8, &hr), nullptr);
    EXPECT_EQ(CreateOffscreen(8, 8, &hr), nullptr);
    EXPECT_EQ(hr, DDERR_OUTOFMEMORY);
    EXPECT_NE(CreateOffscreen(8, 8, &hr), nullptr);

    ov::SetFaults("GetDC.surface");
    // Starts as a non-null value, so a null afterwards proves that the failing call cleared it.
    HDC dc = reinterpret_cast<HDC>(1);
    EXPECT_EQ(front->GetDC(&dc), DDERR_CANTCREATEDC);
    EXPECT_EQ(dc, nullptr);
    ov::SetFaults("");
    // The refused GetDC must not leave the surface marked as having its DC out, or this call would
    // fail.
    ASSERT_EQ(front->GetDC(&dc), DD_OK);
    EXPECT_EQ(front->ReleaseDC(dc), DD_OK);
}

TEST_F(DirectDrawTest, FaultsComeFromTheEnvironmentToo) {
    setenv("OCULVIEW_FAULTS", "SetDisplayMode@1", 1);
    ov::SetFaults(nullptr);
    // The variable can go at once, since SetFaults(nullptr) has read it by then; the failure below
    // comes from the stored fault.
    unsetenv("OCULVIEW_FAULTS");
    EXPECT_TRUE(FAILED(InitDisplay()));
    // Set-up stopped after the cooperative level, so the interface exists and already has the
    // exclusive mode that the direct call below needs.
    EXPECT_NE(dd, nullptr);
    // Only the first call fails.
    EXPECT_EQ(dd->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
}

TEST_F(DirectDrawTest, CooperativeLevelNeedsARealWindowAndExclusiveFullScreen) {
    // Made by hand, because InitDisplay would already have set the level that this test wants to
    // see refused.
    ASSERT_EQ(DirectDrawCreate(nullptr, &first, nullptr), DD_OK);
    ASSERT_EQ(first->QueryInterface(&IID_IDirectDraw4, reinterpret_cast<void**>(&dd)), DD_OK);
    EXPECT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DDERR_INVALIDPARAMS);
    // Not null, yet not a window either: the handle has to be looked up, not just compared with
    // null.
    EXPECT_EQ(dd->SetCooperativeLevel(reinterpret_cast<HWND>(0x7777), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN),
              DDERR_INVALIDPARAMS);
    // Either flag alone is refused; only the two together give exclusive mode.
    EXPECT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE), DDERR_INVALIDPARAMS);
    EXPECT_EQ(dd->SetCooperativeLevel(window, DDSCL_FULLSCREEN), DDERR_INVALIDPARAMS);
    EXPECT_FALSE(ov::ddraw::InExclusiveMode());
    // Without exclusive mode there is no display mode and no stereo chain.
    EXPECT_EQ(dd->SetDisplayMode(640, 480, 16, 0, 0), DDERR_NOEXCLUSIVEMODE);
    EXPECT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    EXPECT_TRUE(ov::ddraw::InExclusiveMode());

    // A second DirectDraw object cannot take exclusive mode from the first.
    LPDIRECTDRAW other = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &other, nullptr), DD_OK);
    EXPECT_EQ(other->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DDERR_EXCLUSIVEMODEALREADYSET);
    // The refused object goes completely, and its end must not take away the mode held by the
    // other one.
    EXPECT_EQ(other->Release(), 0u);
    EXPECT_TRUE(ov::ddraw::InExclusiveMode());
}

TEST_F(DirectDrawTest, CreateAndQueryInterfaceCheckTheirArguments) {
    EXPECT_EQ(DirectDrawCreate(nullptr, nullptr, nullptr), DDERR_INVALIDPARAMS);
    // Only a null driver is accepted, so even a GUID of zeros is refused, and the output stays
    // null.
    GUID driver = {};
    EXPECT_EQ(DirectDrawCreate(&driver, &first, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(first, nullptr);
    ASSERT_EQ(DirectDrawCreate(nullptr, &first, nullptr), DD_OK);
    const IID unknown = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    // Not null at the start, so that the check below sees the output being cleared for an unknown
    // interface.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(first->QueryInterface(&unknown, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    LPDIRECTDRAW again = nullptr;
    ASSERT_EQ(first->QueryInterface(&IID_IDirectDraw, reinterpret_cast<void**>(&again)), DD_OK);
    EXPECT_EQ(again, first);
    // QueryInterface returned the same pointer and counted a reference, so releasing it goes from
    // two to one and the fixture's own stays valid.
    EXPECT_EQ(again->Release(), 1u);
}

TEST_F(DirectDrawTest, DisplayModesComeFromTheDevice) {
    // Rows with a list replace the default one: 640x480x16 is refused when only 800x600x32 is
    // listed. An entry that cannot be read is skipped without losing those after it, and a depth
    // of 15 is refused even when listed.
    struct Case {
        const char* modes;  // null: the default list
        DWORD width, height, bpp;
        HRESULT expected;
    } cases[] = {
        {nullptr, 640, 480, 16, DD_OK},
        {nullptr, 1024, 768, 8, DD_OK},
        {nullptr, 800, 600, 32, DD_OK},
        {nullptr, 640, 480, 24, DDERR_INVALIDMODE},
        {nullptr, 1280, 1024, 32, DDERR_INVALIDMODE},
        {"800x600x32", 640, 480, 16, DDERR_INVALIDMODE},
        {"800x600x32", 800, 600, 32, DD_OK},
        {"640x480x16,800x600x32", 640, 480, 16, DD_OK},
        {"junk,640x480x16", 640, 480, 16, DD_OK},
        {"640x480x15", 640, 480, 15, DDERR_INVALIDMODE},
    };
    ASSERT_EQ(DirectDrawCreate(nullptr, &first, nullptr), DD_OK);
    ASSERT_EQ(first->QueryInterface(&IID_IDirectDraw4, reinterpret_cast<void**>(&dd)), DD_OK);
    // Once is enough: the rows below change the mode again and again on the same object without
    // giving up exclusive mode.
    ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.modes ? c.modes : "default") + " " + std::to_string(c.width) + "x" +
                     std::to_string(c.height) + "x" + std::to_string(c.bpp));
        if (c.modes) {
            setenv("OCULVIEW_MODES", c.modes, 1);
        } else {
            unsetenv("OCULVIEW_MODES");
        }
        // The list is read at this call and not when the object is made, since the variable
        // changes between calls on one object.
        EXPECT_EQ(dd->SetDisplayMode(c.width, c.height, c.bpp, 0, 0), c.expected);
        if (c.expected == DD_OK) {
            const ov::ScreenMode mode = ov::CurrentScreenMode();
            EXPECT_EQ(mode.width, int(c.width));
            EXPECT_EQ(mode.height, int(c.height));
            EXPECT_EQ(mode.bpp, int(c.bpp));
            // Every accepted mode is traced, even when another was set before; a refused one
            // leaves no event.
            EXPECT_EQ(Join(Events()), "display-mode");
        } else {
            EXPECT_TRUE(Events().empty());
        }
    }
}

TEST_F(DirectDrawTest, StereoChainNeedsExclusiveModeAndAStereoMode) {
    ASSERT_EQ(DirectDrawCreate(nullptr, &first, nullptr), DD_OK);
    ASSERT_EQ(first->QueryInterface(&IID_IDirectDraw4, reinterpret_cast<void**>(&dd)), DD_OK);
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.dwBackBufferCount = 1;
    desc.ddsCaps.dwCaps = 0x2618;
    // Neither exclusive mode nor a display mode is set yet, so a description that is accepted
    // further down is refused here.
    EXPECT_TRUE(FAILED(dd->CreateSurface(&desc, &front, nullptr)));
    EXPECT_EQ(front, nullptr);
    ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(dd->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);

    // The same description succeeds or fails by the current stereo mode: these two offer no chain,
    // side by side does.
    for (ov::stereo::Mode mode : {ov::stereo::Mode::None, ov::stereo::Mode::QuadBuffer}) {
        ov::stereo::SetCurrentMode(mode);
        EXPECT_EQ(dd->CreateSurface(&desc, &front, nullptr), DDERR_INVALIDCAPS) << ov::stereo::ModeName(mode);
        EXPECT_EQ(front, nullptr);
    }
    ov::stereo::SetCurrentMode(ov::stereo::Mode::SideBySide);

    // Without the stereo-left capability there is no chain to be had.
    desc.ddsCaps.dwCaps = 0x2218;
    EXPECT_EQ(dd->CreateSurface(&desc, &front, nullptr), DDERR_INVALIDCAPS);
    desc.ddsCaps.dwCaps = 0x2618;
    // From here one field at a time is made wrong and then put right, so each refusal has a single
    // cause. A chain has exactly one back buffer.
    desc.dwBackBufferCount = 2;
    EXPECT_TRUE(FAILED(dd->CreateSurface(&desc, &front, nullptr)));
    desc.dwBackBufferCount = 1;
    // The size field is checked before the structure is used, and a zero there is an invalid
    // parameter.
    desc.dwSize = 0;
    EXPECT_EQ(dd->CreateSurface(&desc, &front, nullptr), DDERR_INVALIDPARAMS);
    desc.dwSize = sizeof(desc);
    ASSERT_EQ(dd->CreateSurface(&desc, &front, nullptr), DD_OK);
    // A separate pointer, because `front` now owns the chain and must not be overwritten.
    LPDIRECTDRAWSURFACE4 second = nullptr;
    EXPECT_EQ(dd->CreateSurface(&desc, &second, nullptr), DDERR_PRIMARYSURFACEALREADYEXISTS);

    DDSCAPS2 caps = {};
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    EXPECT_EQ(front->GetAttachedSurface(nullptr, &back), DDERR_INVALIDPARAMS);
    ASSERT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);
    LPDIRECTDRAWSURFACE4 none = nullptr;
    // The back surface is the end of the chain and has nothing attached to it.
    EXPECT_EQ(back->GetAttachedSurface(&caps, &none), DDERR_NOTFOUND);
    // The attached surface is found by its capabilities, so asking the front for a kind it does
    // not have finds nothing.
    caps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    EXPECT_EQ(front->GetAttachedSurface(&caps, &none), DDERR_NOTFOUND);
}

TEST_F(DirectDrawTest, BackSurfaceBelongsToTheChain) {
    ASSERT_EQ(InitDisplay(), DD_OK);
    // GetAttachedSurface counted a reference; giving it back (or more than
    // it) never ends the back surface on its own.
    EXPECT_EQ(back->AddRef(), 2u);
    EXPECT_EQ(back->Release(), 1u);
    EXPECT_EQ(back->Release(), 0u);
    EXPECT_EQ(back->Release(), 0u);
    EXPECT_TRUE(ov::ddraw::GetStereoPair(nullptr, nullptr));
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof(desc);
    EXPECT_EQ(back->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_EQ(desc.dwWidth, 640u);
    EXPECT_TRUE(desc.ddsCaps.dwCaps & DDSCAPS_BACKBUFFER);
    // The front's own count decides the chain's end.
    EXPECT_EQ(front->AddRef(), 2u);
    EXPECT_EQ(front->Release(), 1u);
    EXPECT_TRUE(ov::ddraw::GetStereoPair(nullptr, nullptr));
    // Counted before the DC is taken, so that an equal number at the end proves the chain freed
    // it.
    const size_t before = ov::gdi::LiveObjectCount();
    HDC dc = nullptr;
    ASSERT_EQ(back->GetDC(&dc), DD_OK);
    // A DC still out when the chain ends goes with it.
    EXPECT_EQ(front->Release(), 0u);
    front = nullptr;
    back = nullptr;
    EXPECT_FALSE(ov::ddraw::GetStereoPair(nullptr, nullptr));
    EXPECT_EQ(ov::gdi::LiveObjectCount(), before);
}

TEST_F(DirectDrawTest, SurfacesHeldPastTheObjectAreLostNotDangling) {
    ASSERT_EQ(InitDisplay(), DD_OK);
    LPDIRECTDRAWSURFACE4 picture = CreateOffscreen(16, 16);
    ASSERT_NE(picture, nullptr);
    // Takes the picture off the fixture's list, and the front surface is moved to a local pointer
    // below, because this test releases both itself after the object has gone.
    offscreen.clear();
    LPDIRECTDRAWSURFACE4 keptFront = front;
    front = nullptr;
    back = nullptr;
    first->Release();
    first = nullptr;
    // The picture and the chain do not keep exclusive mode alive.
    EXPECT_EQ(dd->Release(), 0u);
    dd = nullptr;
    EXPECT_FALSE(ov::ddraw::InExclusiveMode());
    EXPECT_FALSE(ov::ddraw::GetStereoPair(nullptr, nullptr));
    EXPECT_EQ(Join(Events()), "display-mode display-restored");

    // The surfaces stay valid to call but report themselves lost when pixels are asked for. Their
    // description can still be read, and releasing them works as usual.
    EXPECT_EQ(keptFront->Blt(nullptr, picture, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);
    HDC dc = nullptr;
    EXPECT_EQ(picture->GetDC(&dc), DDERR_SURFACELOST);
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof(desc);
    EXPECT_EQ(picture->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_EQ(desc.dwWidth, 16u);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(picture->Release(), 0u);
    EXPECT_EQ(keptFront->Release(), 0u);
}

TEST_F(DirectDrawTest, OffscreenSizesAreCheckedIn64Bits) {
    ASSERT_EQ(InitDisplay(), DD_OK);
    // At 16 bits a pixel takes two bytes. 0x80000000 by 1 comes to 2^32 bytes, which 32-bit
    // arithmetic would turn into zero and take for a tiny surface. Zero sizes are a bad parameter,
    // not a lack of memory, and 5000 by 1 may be wider than the screen.
    struct Case {
        DWORD width, height;
        HRESULT expected;
    } cases[] = {
        {1, 1, DD_OK},
        {1280, 480, DD_OK},
        {5000, 1, DD_OK},
        {0, 10, DDERR_INVALIDPARAMS},
        {10, 0, DDERR_INVALIDPARAMS},
        {32768, 32769, DDERR_OUTOFMEMORY},  // just over 1 GiB at 16 bits
        {70000, 70000, DDERR_OUTOFMEMORY},
        {0x80000000u, 1, DDERR_OUTOFMEMORY},
        {0xFFFFFFFFu, 0xFFFFFFFFu, DDERR_OUTOFMEMORY},
        {65536, 65536, DDERR_OUTOFMEMORY},  // 2^33 bytes: wraps in 32 bits
    };
    for (const Case& c : cases) {
        HRESULT hr = DD_OK;
        LPDIRECTDRAWSURFACE4 surface = CreateOffscreen(c.width, c.height, &hr);
        EXPECT_EQ(hr, c.expected) << c.width << "x" << c.height;
        // Pointer and result must agree: a surface exactly when the code is DD_OK.
        EXPECT_EQ(surface != nullptr, c.expected == DD_OK) << c.width << "x" << c.height;
    }

    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof(desc);
    // The flags say which fields count, so without the height flag the height is missing whatever
    // the field holds.
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH;  // no height
    desc.dwWidth = 10;
    desc.ddsCaps.dwCaps = DDSCAPS_SYSTEMMEMORY;
    LPDIRECTDRAWSURFACE4 surface = nullptr;
    EXPECT_EQ(dd->CreateSurface(&desc, &surface, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(dd->CreateSurface(nullptr, &surface, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(surface, nullptr);
}

TEST_F(DirectDrawTest, SurfacesTakeTheDisplayModesFormat) {
    // The masks are those of 5-6-5 and 8-8-8 pixels; no surface below asks for a format, so they
    // can come only from the display mode.
    struct Case {
        DWORD bpp;
        uint32_t r, g, b;
    } cases[] = {{16, 0xF800, 0x07E0, 0x001F}, {32, 0xFF0000, 0x00FF00, 0x0000FF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpp);
        ASSERT_EQ(InitDisplay(640, 480, c.bpp), DD_OK);
        LPDIRECTDRAWSURFACE4 picture = CreateOffscreen(7, 5);
        ASSERT_NE(picture, nullptr);
        for (LPDIRECTDRAWSURFACE4 surface : {front, back, picture}) {
            DDSURFACEDESC2 desc = {};
            desc.dwSize = sizeof(desc);
            ASSERT_EQ(surface->GetSurfaceDesc(&desc), DD_OK);
            // DDSURFACEDESC2 is 124 bytes long, and filling in the description must leave the
            // caller's size field as it was.
            EXPECT_EQ(desc.dwSize, 124u);
            EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, c.bpp);
            EXPECT_EQ(desc.ddpfPixelFormat.dwRBitMask, c.r);
            EXPECT_EQ(desc.ddpfPixelFormat.dwGBitMask, c.g);
            EXPECT_EQ(desc.ddpfPixelFormat.dwBBitMask, c.b);
            EXPECT_TRUE(desc.dwFlags & DDSD_WIDTH);
            EXPECT_TRUE(desc.dwFlags & DDSD_HEIGHT);
        }
        DDSURFACEDESC2 desc = {};
        desc.dwSize = sizeof(desc);
        ASSERT_EQ(picture->GetSurfaceDesc(&desc), DD_OK);
        EXPECT_EQ(desc.dwWidth, 7u);
        EXPECT_EQ(desc.dwHeight, 5u);
        EXPECT_TRUE(desc.ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY);
        // Any size that does not match is refused, because the call could otherwise write past a
        // shorter structure.
        desc.dwSize = 100;
        EXPECT_EQ(picture->GetSurfaceDesc(&desc), DDERR_INVALIDPARAMS);
        picture->Release();
        // The picture has just been released, so it leaves the list before ReleaseAll clears the
        // display for the next depth.
        offscreen.clear();
        ReleaseAll();
    }
}

TEST(DirectDrawExitTest, ExitInExclusiveModeRestoresTheDesktopBeforeTheExitLine) {
    // A fresh process: exit handlers that earlier tests installed in this one
    // would otherwise run in the wrong order.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ovtest::TempDir dir;
    // The child starts this test afresh: it must write where the parent reads.
    const char* inherited = std::getenv("DDRAW_EXIT_TEST_TRACE");
    // The child runs this body again from the top and makes a temporary directory of its own, so
    // it takes the parent's path from the variable when that is set.
    const std::string trace = inherited ? inherited : dir.file("trace.jsonl");
    setenv("DDRAW_EXIT_TEST_TRACE", trace.c_str(), 1);
    // The block runs in the child, so its environment and window do not touch this process. It
    // releases nothing before it exits: the restored desktop has to come from the exit handlers
    // alone.
    EXPECT_EXIT(
        {
            setenv("OCULVIEW_DEVICE", "headless", 1);
            unsetenv("OCULVIEW_SCRIPT");
            setenv("OCULVIEW_TRACE", trace.c_str(), 1);
            ov::ReopenTrace();
            ov::InstallExitTrace();
            ov::SetFaults("");
            WNDCLASSA wc = {};
            wc.lpfnWndProc = DefWindowProcA;
            wc.lpszClassName = "DirectDrawExit";
            RegisterClassA(&wc);
            HWND window =
                CreateWindowExA(0, "DirectDrawExit", "", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
            LPDIRECTDRAW first = nullptr;
            LPDIRECTDRAW4 dd = nullptr;
            DirectDrawCreate(nullptr, &first, nullptr);
            first->QueryInterface(&IID_IDirectDraw4, reinterpret_cast<void**>(&dd));
            dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
            dd->SetDisplayMode(640, 480, 16, 0, 0);
            // What the JPEG library does on a corrupt file.
            std::exit(1);
        },
        ::testing::ExitedWithCode(1), "");
    // Cleared once the child is done, so that a repeated run in this process uses its own new
    // directory.
    unsetenv("DDRAW_EXIT_TEST_TRACE");
    std::vector<std::string> events;
    std::istringstream lines(ovtest::ReadFile(trace));
    std::string line;
    while (std::getline(lines, line)) {
        ovtest::TraceLine parsed;
        // Lines that do not parse are passed over, and the exit line must carry the code given to
        // std::exit.
        if (ovtest::ParseTraceLine(line, &parsed)) {
            events.push_back(parsed.event);
            if (parsed.event == "exit") {
                EXPECT_EQ(parsed.num("code"), 1);
            }
        }
    }
    // Stops here if there are fewer than three events, since the unsigned subtraction below would
    // wrap and index far outside the vector.
    ASSERT_GE(events.size(), 3u);
    // Only the end of the trace is fixed, so other events may come before it. The desktop must be
    // back before the exit line is written.
    EXPECT_EQ(events[events.size() - 3], "display-mode");
    EXPECT_EQ(events[events.size() - 2], "display-restored");
    EXPECT_EQ(events.back(), "exit");
}

}  // namespace
