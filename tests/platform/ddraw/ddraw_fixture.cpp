/*
 * Runs a DirectDraw session on a headless device and observes it through a trace file. SetUp fixes
 * the environment, opens the trace and creates the window that InitDisplay needs; InitDisplay in
 * turn provides the object from which CreateOffscreen makes pictures. Events remembers how far it
 * has read, and Presents builds on it, so each call reports only what was traced since the last
 * one. TearDown releases pictures first, then the display objects, then the window.
 */
#include "platform/ddraw/ddraw_fixture.h"

#include <cstdlib>
#include <sstream>

#include "platform/ddraw/ddraw_internal.h"
#include "platform/user/screen_frame.h"
#include "platform/device/device.h"
#include "platform/faults/faults.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/stereo/stereo.h"
#include "platform/trace/trace.h"
#include "support/test_window.h"
#include "support/scenario.h"

void DirectDrawTest::SetUp() {
    setenv("OCULVIEW_DEVICE", "headless", 1);
    unsetenv("OCULVIEW_SCRIPT");
    // Settings inherited from the caller's environment or an earlier test must not change the
    // results.
    unsetenv("OCULVIEW_MODES");
    ov::SetFaults("");
    ov::stereo::SetCurrentMode(ov::stereo::Mode::Anaglyph);
    tracePath_ = dir_.file("trace.jsonl");
    setenv("OCULVIEW_TRACE", tracePath_.c_str(), 1);
    // The variable is set before reopening, so that this test's lines go to the file that Events
    // reads.
    ov::ReopenTrace();

    window = ovtest::CreateTestWindow("DirectDrawTest", "DirectDraw test");
    ASSERT_NE(window, nullptr);
    Events();  // the window's own lines
}

void DirectDrawTest::TearDown() {
    for (LPDIRECTDRAWSURFACE4 surface : offscreen) surface->Release();
    offscreen.clear();
    ReleaseAll();
    // SetUp can stop before there is a window.
    if (window) DestroyWindow(window);
    ov::SetFaults("");
    unsetenv("OCULVIEW_MODES");
    unsetenv("OCULVIEW_TRACE");
    // Reopening after the variable is gone detaches the trace from this test's temporary file.
    ov::ReopenTrace();
}

// Returns the first failure as it is. Whatever was created by then stays in the members, where
// ReleaseAll finds it.
HRESULT DirectDrawTest::InitDisplay(DWORD width, DWORD height, DWORD bpp) {
    HRESULT hr = DirectDrawCreate(nullptr, &first, nullptr);
    if (hr != DD_OK) return hr;
    hr = first->QueryInterface(&IID_IDirectDraw4, reinterpret_cast<void**>(&dd));
    if (hr != DD_OK) return hr;
    // Exclusive mode comes first because both the mode change and the surface with a back buffer
    // depend on it.
    hr = dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
    if (hr != DD_OK) return hr;
    hr = dd->SetDisplayMode(width, height, bpp, 0, 0);
    if (hr != DD_OK) return hr;
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.dwBackBufferCount = 1;
    desc.ddsCaps.dwCaps = 0x2618;
    hr = dd->CreateSurface(&desc, &front, nullptr);
    if (hr != DD_OK) return hr;
    DDSCAPS2 caps = {};
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    return front->GetAttachedSurface(&caps, &back);
}

void DirectDrawTest::ReleaseAll() {
    if (first) first->Release();
    // Each pointer is cleared, so a second call, or one after a test released objects itself, does
    // nothing.
    first = nullptr;
    if (front) front->Release();
    front = nullptr;
    back = nullptr;
    if (dd) dd->Release();
    dd = nullptr;
}

LPDIRECTDRAWSURFACE4 DirectDrawTest::CreateOffscreen(DWORD width, DWORD height, HRESULT* result) {
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.dwWidth = width;
    desc.dwHeight = height;
    desc.ddsCaps.dwCaps = DDSCAPS_SYSTEMMEMORY;
    LPDIRECTDRAWSURFACE4 surface = nullptr;
    HRESULT hr = dd->CreateSurface(&desc, &surface, nullptr);
    if (result) *result = hr;
    // The list releases the surface in TearDown; a test that releases it earlier has to take it
    // out.
    if (surface) offscreen.push_back(surface);
    return surface;
}

void DirectDrawTest::WritePixels(LPDIRECTDRAWSURFACE4 surface, uint32_t (*colour)(int x, int y)) {
    HDC dc = nullptr;
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    ov::Pixmap* pixels = ov::gdi::DcPixels(dc);
    ASSERT_NE(pixels, nullptr);
    for (int y = 0; y < pixels->height; ++y)
        for (int x = 0; x < pixels->width; ++x) ov::WriteRgb(*pixels, x, y, colour(x, y));
    // The surface lends one context at a time, so it is given back before the test asks for its
    // own.
    ASSERT_EQ(surface->ReleaseDC(dc), DD_OK);
}

const ov::Pixmap& DirectDrawTest::Eye(bool left) {
    const ov::Pixmap* l = nullptr;
    const ov::Pixmap* r = nullptr;
    EXPECT_TRUE(ov::ddraw::GetStereoPair(&l, &r));
    // Static, because the returned reference must outlive the call. A missing pair is reported
    // above, and the caller still gets a valid, empty pixmap.
    static const ov::Pixmap empty;
    if (!l || !r) return empty;
    return left ? *l : *r;
}

// Reading the count also consumes the other events traced so far, so a test that needs those calls
// Events first.
int DirectDrawTest::Presents() {
    ov::user::PresentFrame();
    return Count(Events(), "present");
}

std::vector<std::string> DirectDrawTest::Events() {
    const std::string text = ovtest::ReadFile(tracePath_);
    std::vector<std::string> events;
    // substr throws when the start lies past the end, so the offset is capped in case the file has
    // become shorter.
    std::istringstream lines(text.substr(std::min(traceRead_, text.size())));
    traceRead_ = text.size();
    std::string line;
    while (std::getline(lines, line)) {
        ovtest::TraceLine parsed;
        // Lines that don't parse are skipped without failing the test.
        if (ovtest::ParseTraceLine(line, &parsed)) events.push_back(parsed.event);
    }
    return events;
}

int DirectDrawTest::Count(const std::vector<std::string>& events, const std::string& name) {
    int n = 0;
    for (const std::string& event : events) n += event == name;
    return n;
}
