// The DirectDraw object and its surfaces, shared by the files of ddraw/.
//
// Lifetime: the object counts the references of its two interfaces
// (IDirectDraw and IDirectDraw4) together. Surfaces do not count: when the
// last interface reference goes, exclusive mode ends at once and every
// surface still held becomes lost (its calls fail with DDERR_SURFACELOST;
// its memory lives until its own last Release). This is why a picture
// surface that is still pending cannot keep the display mode in force after
// the viewer has let go of DirectDraw.
//
// The stereo chain is one unit: the front surface owns the back surface.
// GetAttachedSurface adds a reference to the back surface, but releasing
// the back surface never destroys it; the chain ends when the front
// surface's last reference goes, whatever the back surface's count.
#ifndef PLATFORM_DDRAW_DDRAW_OBJECTS_H
#define PLATFORM_DDRAW_DDRAW_OBJECTS_H

#include <memory>
#include <vector>

#include "platform/ddraw.h"
#include "platform/ddraw/deferred_clear.h"
#include "platform/gdi/pixmap.h"

namespace ov::ddraw {

class Surface;

class DirectDrawObject final : public IDirectDraw, public IDirectDraw4 {
public:
    DirectDrawObject() = default;
    DirectDrawObject(const DirectDrawObject&) = delete;
    DirectDrawObject& operator=(const DirectDrawObject&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bpp) override;
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bpp, DWORD refreshRate, DWORD flags) override;
    HRESULT RestoreDisplayMode() override;
    HRESULT CreateSurface(LPDDSURFACEDESC2 desc, IDirectDrawSurface4** surface, IUnknown* outer) override;

    // The stereo chain's front surface, or null.
    Surface* chain() const { return chain_; }

    // Called by surfaces as they come and go.
    void SurfaceDestroyed(Surface* surface);

private:
    ~DirectDrawObject();
    HRESULT CreateStereoChain(const DDSURFACEDESC2& desc, IDirectDrawSurface4** surface);
    HRESULT CreateOffscreen(const DDSURFACEDESC2& desc, IDirectDrawSurface4** surface);

    ULONG refs_ = 1;
    std::vector<Surface*> surfaces_;
    Surface* chain_ = nullptr;
};

enum class SurfaceRole { Offscreen, Front, Back };

class Surface final : public IDirectDrawSurface4 {
public:
    // `cleared` false: the pixels are not cleared yet, and read as zeros
    // wherever nothing has been drawn.
    Surface(DirectDrawObject* owner, SurfaceRole role, std::unique_ptr<Pixmap> pixels, bool cleared = true);
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetAttachedSurface(LPDDSCAPS2 caps, IDirectDrawSurface4** surface) override;
    HRESULT Blt(LPRECT destRect, IDirectDrawSurface4* source, LPRECT sourceRect, DWORD flags, LPDDBLTFX fx) override;
    HRESULT GetSurfaceDesc(LPDDSURFACEDESC2 desc) override;
    HRESULT GetDC(HDC* dc) override;
    HRESULT ReleaseDC(HDC dc) override;
    HRESULT Restore() override;

    const Pixmap& pixels() const {
        Settle();
        return *pixels_;
    }
    // The pixels as they stand, cleared where still due, for a frame: shared
    // with the surface, which moves to fresh storage when it is next written
    // while they are still held (a copy while a DC is out, since GDI then
    // writes at any time). Null when out of memory.
    std::shared_ptr<const Pixmap> Share() const;
    SurfaceRole role() const { return role_; }
    Surface* back() const { return back_.get(); }

    // The owner's last interface reference went.
    void MarkLost() { owner_ = nullptr; }
    void AttachBack(std::unique_ptr<Surface> back);

private:
    friend struct std::default_delete<Surface>;
    ~Surface();
    // Shows the stereo pair when this surface belongs to it.
    void Changed();
    // Called before the pixels are written: where a frame still holds them,
    // the surface goes on in fresh storage, with the pixels copied unless
    // `whole` (every one is about to be written). False when out of memory.
    bool PrepareWrite(bool whole);
    // Clears what nothing has drawn yet, before the pixels are read or shared.
    void Settle() const {
        if (clear_) clear_->Settle();
    }

    DirectDrawObject* owner_;
    SurfaceRole role_;
    std::unique_ptr<Pixmap> pixels_;
    std::unique_ptr<DeferredClear> clear_;  // null once the pixels were cleared at creation
    ULONG refs_;
    HDC dc_ = nullptr;
    std::unique_ptr<Surface> back_;  // the front surface's back buffer
};

// Exclusive full-screen mode: one DirectDraw object at a time holds it.
DirectDrawObject* ExclusiveOwner();
void BeginExclusiveMode(DirectDrawObject* owner);
// Ends exclusive mode and gives the desktop back (a no-op when `owner`
// does not hold it).
void EndExclusiveMode(DirectDrawObject* owner);

// The display modes the device offers (OCULVIEW_MODES, else the default
// list); read afresh on each call so that tests can change it.
struct DisplayMode {
    int width;
    int height;
    int bpp;
};
std::vector<DisplayMode> OfferedDisplayModes();

// How a surface's pixels come: zeroed; uncleared, for a surface whose
// drawing clears what it leaves uncovered; or zeroed and put in place at
// once (CreatePixmapWrittenSoon), for the stereo chain's, which the first
// picture writes whole.
enum class SurfaceStorage { Zeroed, ForOverwrite, WrittenSoon };

// A pixmap in the pixel format of a display of `bpp` bits, zeroed unless
// `storage` is ForOverwrite; null when too large or out of memory.
std::unique_ptr<Pixmap> CreateSurfacePixels(uint64_t width, uint64_t height, int bpp,
                                            SurfaceStorage storage = SurfaceStorage::Zeroed);

// Fills a rectangle with a raw pixel value of the pixmap's own format.
void FillWithPixelValue(Pixmap& pixmap, const RECT& rect, uint32_t value);

}  // namespace ov::ddraw

#endif
