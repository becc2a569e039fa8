// Stereo mode names, the settings read from the environment, and the
// dispatch of a composition to its family.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/gdi/row_bands.h"
#include "platform/stereo/compose_internal.h"
#include "platform/stereo/stereo.h"

namespace ov::stereo {
namespace {

struct ModeEntry {
    Mode mode;
    const char* name;
};

constexpr ModeEntry kModes[] = {
    {Mode::Anaglyph, "anaglyph"},
    {Mode::AnaglyphColor, "anaglyph-color"},
    {Mode::AnaglyphGray, "anaglyph-gray"},
    {Mode::SideBySide, "side-by-side"},
    {Mode::HalfSideBySide, "half-side-by-side"},
    {Mode::TopBottom, "top-bottom"},
    {Mode::HalfTopBottom, "half-top-bottom"},
    {Mode::RowInterleaved, "row-interleaved"},
    {Mode::ColumnInterleaved, "column-interleaved"},
    {Mode::Checkerboard, "checkerboard"},
    {Mode::FrameSequential, "frame-sequential"},
    {Mode::QuadBuffer, "quad-buffer"},
    {Mode::Left, "left"},
    {Mode::Right, "right"},
    {Mode::None, "none"},
};

struct Settings {
    bool loaded = false;
    Mode mode = Mode::Anaglyph;
    bool swapped = false;
};

Settings g_settings;

bool SameName(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb) return false;
        if (ca == 0) return true;
    }
}

void Load() {
    g_settings.loaded = true;
    g_settings.mode = Mode::Anaglyph;
    const char* name = std::getenv("OCULVIEW_STEREO");
    if (name && *name && !ParseMode(name, &g_settings.mode)) {
        // A misspelt mode would otherwise show a wrong picture silently.
        std::fprintf(stderr, "OCULVIEW_STEREO: unknown stereo mode \"%s\" (valid: %s)\n", name,
                     ValidModeNames().c_str());
        std::exit(2);
    }
    const char* swap = std::getenv("OCULVIEW_SWAP_EYES");
    g_settings.swapped = swap && std::strcmp(swap, "1") == 0;
}

const Settings& Current() {
    if (!g_settings.loaded) Load();
    return g_settings;
}

}  // namespace

bool ParseMode(const char* name, Mode* mode) {
    if (!name) return false;
    for (const ModeEntry& entry : kModes) {
        if (SameName(name, entry.name)) {
            if (mode) *mode = entry.mode;
            return true;
        }
    }
    return false;
}

const char* ModeName(Mode mode) {
    for (const ModeEntry& entry : kModes) {
        if (entry.mode == mode) return entry.name;
    }
    return "none";
}

std::string ValidModeNames() {
    std::string names;
    for (const ModeEntry& entry : kModes) {
        if (!names.empty()) names += ", ";
        names += entry.name;
    }
    return names;
}

Mode CurrentMode() { return Current().mode; }

void SetCurrentMode(Mode mode) {
    Current();
    g_settings.mode = mode;
}

bool EyesSwapped() { return Current().swapped; }

void SetEyesSwapped(bool swapped) {
    Current();
    g_settings.swapped = swapped;
}

void ReloadSettings() { Load(); }

Mode NextMode(Mode mode) {
    const size_t count = sizeof(kModes) / sizeof(kModes[0]);
    for (size_t i = 0; i < count; ++i) {
        if (kModes[i].mode == mode) return kModes[(i + 1) % count].mode;
    }
    return Mode::Anaglyph;
}

void OutputSize(Mode mode, int width, int height, int* outWidth, int* outHeight) {
    int w = width, h = height;
    if (mode == Mode::SideBySide) w = 2 * width;
    if (mode == Mode::TopBottom) h = 2 * height;
    if (outWidth) *outWidth = w;
    if (outHeight) *outHeight = h;
}

namespace {

void ComposeBand(Mode mode, const Pixmap& l, const Pixmap& r, Pixmap& out, int originX, int originY, int phase,
                 Band band) {
    switch (mode) {
        case Mode::Anaglyph:
        case Mode::AnaglyphColor:
        case Mode::AnaglyphGray:
            ComposeAnaglyph(mode, l, r, out, band);
            break;
        case Mode::SideBySide:
        case Mode::HalfSideBySide:
        case Mode::TopBottom:
        case Mode::HalfTopBottom:
            ComposeSideBySide(mode, l, r, out, band);
            break;
        case Mode::RowInterleaved:
        case Mode::ColumnInterleaved:
        case Mode::Checkerboard:
            ComposeInterleaved(mode, l, r, out, originX, originY, band);
            break;
        case Mode::FrameSequential:
            ComposeFrameSequential(l, r, out, phase, band);
            break;
        case Mode::Right:
            ComposeSingleEye(r, out, band);
            break;
        case Mode::Left:
        case Mode::QuadBuffer:
        case Mode::None:
            ComposeSingleEye(l, out, band);
            break;
    }
}

// Rows of a band below this are not worth a thread's start.
constexpr int kRowsPerBand = 128;

}  // namespace

void Compose(Mode mode, const Pixmap& left, const Pixmap& right, Pixmap& out, int originX, int originY,
             int phase) {
    if (out.width <= 0 || out.height <= 0 || !out.bits) return;
    const Pixmap* l = &left;
    const Pixmap* r = &right;
    if (EyesSwapped()) std::swap(l, r);
    // A full frame is several megabytes written for every change of
    // picture (and for every refresh of frame-sequential output).
    ForEachRowBand(out.height, kRowsPerBand, [&](int first, int end) {
        ComposeBand(mode, *l, *r, out, originX, originY, phase, Band{first, end});
    });
}

}  // namespace ov::stereo
