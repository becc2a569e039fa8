// DirectDraw surfaces: the stereo chain's two and system-memory pictures.
#include <cstring>

#include "platform/ddraw/ddraw_internal.h"
#include "platform/ddraw/ddraw_objects.h"
#include "platform/device/device.h"
#include "platform/faults/faults.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/pixel_heap.h"
#include "platform/gdi/pixel_origin.h"
#include "platform/trace/trace.h"

// The record sizes callers put into dwSize, from the API's definition.
static_assert(sizeof(DDSURFACEDESC2) == 124, "DDSURFACEDESC2 must keep its documented size");
static_assert(sizeof(DDBLTFX) == 100, "DDBLTFX must keep its documented size");

namespace ov::ddraw {
namespace {

bool RectInside(const RECT& rect, const Pixmap& pixels) {
    return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
           rect.right <= pixels.width && rect.bottom <= pixels.height;
}

bool CoversAll(const RECT& rect, const Pixmap& pixels) {
    return rect.left == 0 && rect.top == 0 && rect.right == pixels.width && rect.bottom == pixels.height;
}

}  // namespace

Surface::Surface(DirectDrawObject* owner, SurfaceRole role, std::unique_ptr<Pixmap> pixels, bool cleared)
    : owner_(owner), role_(role), pixels_(std::move(pixels)), refs_(role == SurfaceRole::Back ? 0 : 1) {
    if (!cleared) clear_ = std::make_unique<DeferredClear>(pixels_.get());
}

Surface::~Surface() {
    // A DC still out must not outlive the pixels it draws into.
    if (dc_) DeleteDC(dc_);
    if (owner_) owner_->SurfaceDestroyed(this);
    back_.reset();
}

void Surface::AttachBack(std::unique_ptr<Surface> back) { back_ = std::move(back); }

HRESULT Surface::QueryInterface(REFIID, void** object) {
    if (!object) return DDERR_INVALIDPARAMS;
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG Surface::AddRef() { return ++refs_; }

ULONG Surface::Release() {
    if (refs_ == 0) return 0;
    if (--refs_ > 0) return refs_;
    // The back buffer lives as long as its chain, not by its own count.
    if (role_ != SurfaceRole::Back) delete this;
    return 0;
}

HRESULT Surface::GetAttachedSurface(LPDDSCAPS2 caps, IDirectDrawSurface4** surface) {
    if (!caps || !surface) return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    if (FaultFires("GetAttachedSurface")) return DDERR_NOTFOUND;
    if (!owner_) return DDERR_SURFACELOST;
    if (!back_ || !(caps->dwCaps & DDSCAPS_BACKBUFFER)) return DDERR_NOTFOUND;
    back_->AddRef();
    *surface = back_.get();
    return DD_OK;
}

HRESULT Surface::Blt(LPRECT destRect, IDirectDrawSurface4* source, LPRECT sourceRect, DWORD flags, LPDDBLTFX fx) {
    if (fx && fx->dwSize != sizeof(DDBLTFX)) return DDERR_INVALIDPARAMS;
    if (!owner_) return DDERR_SURFACELOST;
    RECT dest = {0, 0, pixels_->width, pixels_->height};
    if (destRect) {
        dest = *destRect;
        if (!RectInside(dest, *pixels_)) return DDERR_INVALIDRECT;
    }

    if (flags & DDBLT_COLORFILL) {
        if (!fx) return DDERR_INVALIDPARAMS;
        if (!PrepareWrite(CoversAll(dest, *pixels_))) return DDERR_OUTOFMEMORY;
        if (clear_) clear_->Cover(dest);
        FillWithPixelValue(*pixels_, dest, fx->dwFillColor);
        origin::NoteFill(*pixels_, dest, ReadRgb(*pixels_, dest.left, dest.top));
        Changed();
        return DD_OK;
    }

    if (!source) return DDERR_INVALIDPARAMS;
    // Every surface of this layer is a Surface; there is no other kind.
    auto* from = static_cast<Surface*>(source);
    if (!from->owner_) return DDERR_SURFACELOST;
    RECT src = {0, 0, from->pixels_->width, from->pixels_->height};
    if (sourceRect) {
        src = *sourceRect;
        // An empty or outside rectangle draws nothing.
        if (!RectInside(src, *from->pixels_)) return DDERR_INVALIDRECT;
    }
    // A stretch onto the whole surface writes every pixel of it (each takes
    // the source pixel under its centre); onto itself it reads them first.
    if (!PrepareWrite(from != this && CoversAll(dest, *pixels_))) return DDERR_OUTOFMEMORY;
    // Both rectangles lie inside their surfaces: the stretch sets every
    // pixel of the destination's.
    from->Settle();
    if (clear_) clear_->Cover(dest);
    if (from == this) {
        // Stretching a surface onto itself would read what it has just
        // written; go through a copy of the source rectangle.
        std::unique_ptr<Pixmap> copy =
            CreatePixmapForOverwrite(src.right - src.left, src.bottom - src.top, pixels_->bpp, pixels_->masks);
        if (!copy) return DDERR_OUTOFMEMORY;
        copy->palette = pixels_->palette;
        StretchPixmap(*pixels_, src.left, src.top, copy->width, copy->height, *copy, 0, 0, copy->width, copy->height);
        StretchPixmap(*copy, 0, 0, copy->width, copy->height, *pixels_, dest.left, dest.top, dest.right - dest.left,
                      dest.bottom - dest.top);
    } else {
        StretchPixmap(*from->pixels_, src.left, src.top, src.right - src.left, src.bottom - src.top, *pixels_,
                      dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top);
    }
    origin::NoteStretch(*from->pixels_, src, *pixels_, dest);
    Changed();
    return DD_OK;
}

HRESULT Surface::GetSurfaceDesc(LPDDSURFACEDESC2 desc) {
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
    std::memset(desc, 0, sizeof(*desc));
    desc->dwSize = sizeof(DDSURFACEDESC2);
    desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->dwWidth = DWORD(pixels_->width);
    desc->dwHeight = DWORD(pixels_->height);
    desc->lPitch = LONG(pixels_->stride);
    DDPIXELFORMAT& format = desc->ddpfPixelFormat;
    format.dwSize = sizeof(DDPIXELFORMAT);
    format.dwFlags = pixels_->bpp == 8 ? (DDPF_RGB | DDPF_PALETTEINDEXED8) : DDPF_RGB;
    format.dwRGBBitCount = DWORD(pixels_->bpp);
    if (pixels_->bpp == 16 || pixels_->bpp == 32) {
        format.dwRBitMask = pixels_->masks[0];
        format.dwGBitMask = pixels_->masks[1];
        format.dwBBitMask = pixels_->masks[2];
    } else if (pixels_->bpp == 24) {
        format.dwRBitMask = 0xFF0000;
        format.dwGBitMask = 0x00FF00;
        format.dwBBitMask = 0x0000FF;
    }
    switch (role_) {
    case SurfaceRole::Front:
        desc->dwFlags |= DDSD_BACKBUFFERCOUNT;
        desc->dwBackBufferCount = 1;
        desc->ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_PRIMARYSURFACELEFT | DDSCAPS_FLIP | DDSCAPS_COMPLEX |
                               DDSCAPS_FRONTBUFFER | DDSCAPS_3DDEVICE;
        break;
    case SurfaceRole::Back:
        desc->ddsCaps.dwCaps = DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
        break;
    case SurfaceRole::Offscreen:
        desc->ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        break;
    }
    return DD_OK;
}

HRESULT Surface::GetDC(HDC* dc) {
    if (!dc) return DDERR_INVALIDPARAMS;
    *dc = nullptr;
    if (!owner_) return DDERR_SURFACELOST;
    if (dc_) return DDERR_DCALREADYCREATED;
    if (FaultFires("GetDC.surface")) return DDERR_CANTCREATEDC;
    if (!PrepareWrite(false)) return DDERR_OUTOFMEMORY;
    // GDI says what it is about to do with the pixels, so that a picture
    // drawn over whole through the DC is not cleared first.
    gdi::PixelsUse beforeUse;
    if (clear_ && clear_->pending()) {
        beforeUse = [clear = clear_.get()](const RECT* overwritten) {
            if (overwritten)
                clear->Cover(*overwritten);
            else
                clear->Settle();
        };
    }
    HDC created = gdi::CreateTargetDC(pixels_.get(), std::move(beforeUse));
    if (!created) return DDERR_CANTCREATEDC;
    dc_ = created;
    *dc = created;
    return DD_OK;
}

HRESULT Surface::ReleaseDC(HDC dc) {
    if (!dc_) return DDERR_NODC;
    if (dc != dc_) return DDERR_INVALIDPARAMS;
    DeleteDC(dc_);
    dc_ = nullptr;
    Changed();
    return DD_OK;
}

HRESULT Surface::Restore() { return DD_OK; }

std::shared_ptr<const Pixmap> Surface::Share() const {
    Settle();
    try {
        auto view = std::make_shared<Pixmap>(*pixels_);
        if (dc_) {
            const size_t bytes = pixels_->stride * size_t(pixels_->height);
            view->block = pixel_heap::Allocate(bytes, pixel_heap::Use::Overwritten);
            if (!view->block) return nullptr;
            view->bits = view->block.get();
            std::memcpy(view->bits, pixels_->bits, bytes);
        }
        return view;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool Surface::PrepareWrite(bool whole) {
    // Written in place unless a frame still shows these pixels.
    if (pixels_->block.use_count() <= 1) return true;
    const size_t bytes = pixels_->stride * size_t(pixels_->height);
    std::shared_ptr<uint8_t> fresh = pixel_heap::Allocate(bytes, pixel_heap::Use::Overwritten);
    if (!fresh) return false;
    if (!whole) std::memcpy(fresh.get(), pixels_->bits, bytes);
    pixels_->block = std::move(fresh);
    pixels_->bits = pixels_->block.get();
    return true;
}

void Surface::Changed() {
    if (role_ == SurfaceRole::Offscreen || !owner_ || ExclusiveOwner() != owner_) return;
    Surface* front = owner_->chain();
    if (!front || !front->back_) return;
    // Shown once the program's drawing is done, both eyes at once.
    StereoPairChanged();
}

}  // namespace ov::ddraw
