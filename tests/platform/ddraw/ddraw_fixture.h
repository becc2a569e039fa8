// A headless device, a real window, a trace file and the viewer's own
// DirectDraw set-up sequence, for the DirectDraw tests.
#ifndef TESTS_PLATFORM_DDRAW_DDRAW_FIXTURE_H
#define TESTS_PLATFORM_DDRAW_DDRAW_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ddraw.h"
#include "platform/gdi/pixmap.h"
#include "support/temp_dir.h"

class DirectDrawTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // DirectDrawCreate, QueryInterface, SetCooperativeLevel, SetDisplayMode,
    // CreateSurface (stereo chain), GetAttachedSurface, stopping at the first
    // failure; its result.
    HRESULT InitDisplay(DWORD width = 640, DWORD height = 480, DWORD bpp = 16);
    // The viewer's release order: the first interface, then the front
    // surface (never the back surface), then the IDirectDraw4.
    void ReleaseAll();

    LPDIRECTDRAWSURFACE4 CreateOffscreen(DWORD width, DWORD height, HRESULT* result = nullptr);
    // The pixels behind a surface, reached through its DC.
    void WritePixels(LPDIRECTDRAWSURFACE4 surface, uint32_t (*colour)(int x, int y));
    // The stereo pair's pixels (front: left eye), read without presenting.
    const ov::Pixmap& Eye(bool left);

    // The message loop's idle moment: the frame is shown. The number of
    // `present` lines traced since the last look at the trace.
    int Presents();

    // Trace events written since SetUp (or since the last call), in order.
    std::vector<std::string> Events();
    int Count(const std::vector<std::string>& events, const std::string& name);

    HWND window = nullptr;
    LPDIRECTDRAW first = nullptr;
    LPDIRECTDRAW4 dd = nullptr;
    LPDIRECTDRAWSURFACE4 front = nullptr;
    LPDIRECTDRAWSURFACE4 back = nullptr;
    std::vector<LPDIRECTDRAWSURFACE4> offscreen;

private:
    ovtest::TempDir dir_;
    std::string tracePath_;
    size_t traceRead_ = 0;
};

#endif
