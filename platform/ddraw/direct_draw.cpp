// DirectDrawCreate and the DirectDraw object's two interfaces.
#include <algorithm>
#include <cstring>

#include "platform/ddraw/ddraw_objects.h"
#include "platform/device/device.h"
#include "platform/device/screen_mode.h"
#include "platform/faults/faults.h"
#include "platform/stereo/stereo.h"
#include "platform/trace/trace.h"
#include "platform/user/screen_frame.h"
#include "platform/user/window_list.h"

const IID IID_IDirectDraw = {0x6C14DB80, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const IID IID_IDirectDraw4 = {0x9C59509A, 0x39BD, 0x11D1, {0x8C, 0x4A, 0x00, 0xC0, 0x4F, 0xD9, 0x30, 0xC5}};

namespace ov::ddraw {
namespace {

// A null id matches nothing, so QueryInterface answers it with E_NOINTERFACE.
bool SameIid(REFIID a, const IID& b) { return a && std::memcmp(a, &b, sizeof(IID)) == 0; }

}  // namespace

HRESULT DirectDrawObject::QueryInterface(REFIID iid, void** object) {
    if (!object) return DDERR_INVALIDPARAMS;
    *object = nullptr;
    if (FaultFires("QueryInterface")) return E_NOINTERFACE;
    // Each branch casts to the interface asked for before the address becomes a void pointer,
    // since the caller will use it as exactly that type.
    if (SameIid(iid, IID_IDirectDraw4)) {
        *object = static_cast<IDirectDraw4*>(this);
    } else if (SameIid(iid, IID_IDirectDraw)) {
        *object = static_cast<IDirectDraw*>(this);
    } else {
        return E_NOINTERFACE;
    }
    // Both interfaces share one count, so a pointer handed out here is owed a Release of its own,
    // through either of them.
    ++refs_;
    return S_OK;
}

ULONG DirectDrawObject::AddRef() { return ++refs_; }

ULONG DirectDrawObject::Release() {
    if (refs_ == 0) return 0;
    if (--refs_ > 0) return refs_;
    delete this;
    return 0;
}

// Gives the desktop back first if this object holds exclusive mode; for any other object
// EndExclusiveMode does nothing. Surfaces are not deleted here, because the program may still hold
// them. They are told they are lost, and calls such as Blt and GetDC then return DDERR_SURFACELOST
// once their owner is gone.
DirectDrawObject::~DirectDrawObject() {
    EndExclusiveMode(this);
    for (Surface* surface : surfaces_) surface->MarkLost();
    surfaces_.clear();
    chain_ = nullptr;
}

// Called from the surface's destructor, so the pointer is compared and not followed. A front
// surface reports itself before it frees its back buffer, which then reports itself in a second
// call.
void DirectDrawObject::SurfaceDestroyed(Surface* surface) {
    surfaces_.erase(std::remove(surfaces_.begin(), surfaces_.end(), surface), surfaces_.end());
    if (chain_ == surface) {
        // Cleared before the screen is told, so that GetStereoPair finds no chain instead of one
        // being destroyed. It also lets CreateStereoChain make a new one.
        chain_ = nullptr;
        user::ScreenChanged();
    }
}

HRESULT DirectDrawObject::SetCooperativeLevel(HWND window, DWORD flags) {
    if (FaultFires("SetCooperativeLevel")) return DDERR_EXCLUSIVEMODEALREADYSET;
    const DWORD exclusive = DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN;
    // Exclusive mode needs both flags together and a live window. One owner exists for the whole
    // process: a second object is refused, while the owner asking again gets DD_OK and nothing
    // restarts.
    if ((flags & exclusive) == exclusive) {
        if (!window || !IsWindow(window)) return DDERR_INVALIDPARAMS;
        DirectDrawObject* holder = ExclusiveOwner();
        if (holder && holder != this) return DDERR_EXCLUSIVEMODEALREADYSET;
        if (!holder) BeginExclusiveMode(this);
        return DD_OK;
    }
    // One exclusive flag without the other is refused even beside DDSCL_NORMAL, and so is a call
    // that names no level at all.
    if ((flags & exclusive) != 0 || !(flags & DDSCL_NORMAL)) return DDERR_INVALIDPARAMS;
    // Going back to the normal level gives up exclusive mode.
    EndExclusiveMode(this);
    return DD_OK;
}

HRESULT DirectDrawObject::SetDisplayMode(DWORD width, DWORD height, DWORD bpp) {
    return SetDisplayMode(width, height, bpp, 0, 0);
}

HRESULT DirectDrawObject::SetDisplayMode(DWORD width, DWORD height, DWORD bpp, DWORD refreshRate, DWORD flags) {
    (void)refreshRate;
    (void)flags;
    if (FaultFires("SetDisplayMode")) return DDERR_UNSUPPORTEDMODE;
    if (ExclusiveOwner() != this) return DDERR_NOEXCLUSIVEMODE;
    const std::vector<DisplayMode> modes = OfferedDisplayModes();
    // Size and depth must all match one entry: a listed size at a depth not listed with it gets
    // DDERR_INVALIDMODE.
    const bool offered = std::any_of(modes.begin(), modes.end(), [&](const DisplayMode& mode) {
        return DWORD(mode.width) == width && DWORD(mode.height) == height && DWORD(mode.bpp) == bpp;
    });
    if (!offered) return DDERR_INVALIDMODE;
    SetDisplayModeState(int(width), int(height), int(bpp));
    user::InvalidateAllWindows();
    TraceEvent("display-mode").Int("width", width).Int("height", height).Int("bpp", bpp);
    return DD_OK;
}

// Drops the display mode but keeps exclusive mode, unlike a return to DDSCL_NORMAL, which ends
// both. With no mode set it succeeds and leaves the windows alone.
HRESULT DirectDrawObject::RestoreDisplayMode() {
    if (ExclusiveOwner() != this) return DDERR_NOEXCLUSIVEMODE;
    if (DisplayModeIsSet()) {
        ClearDisplayModeState();
        user::InvalidateAllWindows();
    }
    return DD_OK;
}

HRESULT DirectDrawObject::CreateSurface(LPDDSURFACEDESC2 desc, IDirectDrawSurface4** surface, IUnknown* outer) {
    if (!surface) return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    // The size is checked before any other field is read, as it shows which layout the caller
    // filled in. The caller's pointer is already null by now, so a failure from here on leaves no
    // stale surface in it.
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2) || outer) return DDERR_INVALIDPARAMS;
    if (!(desc->dwFlags & DDSD_CAPS)) return DDERR_INVALIDPARAMS;
    if (desc->ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE) return CreateStereoChain(*desc, surface);
    return CreateOffscreen(*desc, surface);
}

// Makes the front and back pictures as a pair. All refusals come before the first change to this
// object, so a failed call leaves its surface list and chain as they were.
HRESULT DirectDrawObject::CreateStereoChain(const DDSURFACEDESC2& desc, IDirectDrawSurface4** surface) {
    if (FaultFires("CreateSurface.primary")) return DDERR_OUTOFVIDEOMEMORY;
    const DWORD needed = DDSCAPS_PRIMARYSURFACE | DDSCAPS_PRIMARYSURFACELEFT | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    if ((desc.ddsCaps.dwCaps & needed) != needed) return DDERR_INVALIDCAPS;
    if (!(desc.dwFlags & DDSD_BACKBUFFERCOUNT) || desc.dwBackBufferCount != 1) return DDERR_INVALIDPARAMS;
    if (ExclusiveOwner() != this) return DDERR_NOEXCLUSIVEMODE;
    // No stereo driver for the chosen mode: the chain cannot be had at all.
    if (!GetDevice().stereoChainAvailable(stereo::CurrentMode())) return DDERR_INVALIDCAPS;
    if (chain_) return DDERR_PRIMARYSURFACEALREADYEXISTS;

    // The chain takes its size and depth from the screen; a width or height in the description is
    // not looked at.
    const ScreenMode mode = CurrentScreenMode();
    // Made once per display mode and written whole by the first picture:
    // pages of their own, which are zero as they come, all put in place at
    // once.
    std::unique_ptr<Pixmap> frontPixels =
        CreateSurfacePixels(mode.width, mode.height, mode.bpp, SurfaceStorage::WrittenSoon);
    std::unique_ptr<Pixmap> backPixels =
        CreateSurfacePixels(mode.width, mode.height, mode.bpp, SurfaceStorage::WrittenSoon);
    // Tested before any Surface exists: if one allocation fails, the other pixmap is freed on
    // return and nothing has to be unlisted.
    if (!frontPixels || !backPixels) return DDERR_OUTOFVIDEOMEMORY;

    auto* front = new Surface(this, SurfaceRole::Front, std::move(frontPixels));
    // The front surface owns the back one, which starts with a count of zero and is not deleted by
    // Release. The list below holds plain pointers to both.
    front->AttachBack(std::unique_ptr<Surface>(new Surface(this, SurfaceRole::Back, std::move(backPixels))));
    surfaces_.push_back(front);
    surfaces_.push_back(front->back());
    // Set before ScreenChanged, because GetStereoPair reaches both pictures through it.
    chain_ = front;
    user::ScreenChanged();
    *surface = front;
    return DD_OK;
}

HRESULT DirectDrawObject::CreateOffscreen(const DDSURFACEDESC2& desc, IDirectDrawSurface4** surface) {
    if (FaultFires("CreateSurface.offscreen")) return DDERR_OUTOFMEMORY;
    const DWORD chainCaps =
        DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_BACKBUFFER | DDSCAPS_FRONTBUFFER | DDSCAPS_PRIMARYSURFACELEFT;
    // DDSCAPS_PRIMARYSURFACE is not in this set because CreateSurface has already sent such
    // requests to the chain.
    if (desc.ddsCaps.dwCaps & chainCaps) return DDERR_INVALIDCAPS;
    if ((desc.dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
    if (desc.dwWidth == 0 || desc.dwHeight == 0) return DDERR_INVALIDPARAMS;

    int bpp = CurrentScreenMode().bpp;
    if (desc.dwFlags & DDSD_PIXELFORMAT) {
        // Only the display's own format is offered; the viewer never asks
        // for another.
        const DDPIXELFORMAT& format = desc.ddpfPixelFormat;
        if (!(format.dwFlags & DDPF_RGB) || format.dwRGBBitCount != DWORD(bpp)) return DDERR_INVALIDPIXELFORMAT;
    }
    // A picture is drawn over its whole surface at once: the clearing waits
    // to see what the drawing leaves.
    std::unique_ptr<Pixmap> pixels =
        CreateSurfacePixels(desc.dwWidth, desc.dwHeight, bpp, SurfaceStorage::ForOverwrite);
    // Huge sizes end here too: CreateSurfacePixels works in 64 bits and returns null for what
    // exceeds its limit.
    if (!pixels) return DDERR_OUTOFMEMORY;
    // The last argument says the pixels are not zeroed yet, which gives the surface its
    // DeferredClear.
    auto* created = new Surface(this, SurfaceRole::Offscreen, std::move(pixels), false);
    surfaces_.push_back(created);
    *surface = created;
    return DD_OK;
}

}  // namespace ov::ddraw

HRESULT WINAPI DirectDrawCreate(GUID* driverGuid, LPDIRECTDRAW* directDraw, IUnknown* outer) {
    if (!directDraw) return DDERR_INVALIDPARAMS;
    *directDraw = nullptr;
    if (ov::FaultFires("DirectDrawCreate")) return DDERR_NODIRECTDRAWHW;
    // Only the default display driver exists.
    if (driverGuid || outer) return DDERR_INVALIDPARAMS;
    if (!ov::GetDeviceOrNull()) return DDERR_NODIRECTDRAWHW;
    *directDraw = static_cast<IDirectDraw*>(new ov::ddraw::DirectDrawObject());
    return DD_OK;
}
