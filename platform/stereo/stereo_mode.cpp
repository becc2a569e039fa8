// Stereo mode names, the settings read from the environment, and the
// dispatch of a composition to its family.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/stereo/compose_internal.h"
#include "platform/stereo/stereo.h"

namespace ov::stereo {
namespace {

struct ModeEntry {
    Mode mode;
    const char* name;
};

// The order matters: NextMode and PreviousMode step through it. A mode without an entry cannot be
// chosen by name, ModeName calls it "none", and stepping from it lands on Anaglyph.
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
    {Mode::FramePacking, "frame-packing"},
    {Mode::QuadBuffer, "quad-buffer"},
    {Mode::AnaglyphGreenMagenta, "anaglyph-green-magenta"},
    {Mode::AnaglyphAmberBlue, "anaglyph-amber-blue"},
    {Mode::Left, "left"},
    {Mode::Right, "right"},
    {Mode::None, "none"},
};

struct Loaded {
    bool loaded = false;
    Mode mode = Mode::Anaglyph;
    bool swapped = false;
    int depthShift = 0;
};

// Filled on first use by Current(). No lock guards it, so reads and changes must not overlap on
// two threads.
Loaded g_settings;

// Folds only A to Z, whatever the locale. The zero is tested after the comparison, so both names
// must end together: "Left" equals "left", but "left" and "left-" part at the fifth character.
bool SameName(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb) return false;
        if (ca == 0) return true;
    }
}

// The default goes in first because ParseMode writes the mode only on a match: an unset or empty
// variable leaves Anaglyph. The depth shift has no variable, so a reload puts it back to 0.
void Load() {
    g_settings.loaded = true;
    g_settings.mode = Mode::Anaglyph;
    g_settings.depthShift = 0;
    const char* name = std::getenv("OCULVIEW_STEREO");
    if (name && *name && !ParseMode(name, &g_settings.mode)) {
        // A misspelt mode would otherwise show a wrong picture silently.
        std::fprintf(stderr, "OCULVIEW_STEREO: unknown stereo mode \"%s\" (valid: %s)\n", name,
                     ValidModeNames().c_str());
        std::exit(2);
    }
    const char* swap = std::getenv("OCULVIEW_SWAP_EYES");
    // Exactly "1" swaps; unset, "0" or "true" give false, which also undoes an earlier swap on a
    // reload.
    g_settings.swapped = swap && std::strcmp(swap, "1") == 0;
}

const Loaded& Current() {
    if (!g_settings.loaded) Load();
    return g_settings;
}

}  // namespace

// On failure *mode keeps its value, which Load() relies on. A null mode is allowed and just checks
// the name.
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

bool IsAnaglyph(Mode mode) {
    switch (mode) {
    case Mode::Anaglyph:
    case Mode::AnaglyphColor:
    case Mode::AnaglyphGray:
    case Mode::AnaglyphGreenMagenta:
    case Mode::AnaglyphAmberBlue:
        return true;
    default:
        return false;
    }
}

Mode CurrentMode() { return Current().mode; }

void SetCurrentMode(Mode mode) {
    // Loads the environment before the value is stored; otherwise the next read would find nothing
    // loaded and overwrite the new mode. The other setters start with this call for the same
    // reason.
    Current();
    g_settings.mode = mode;
}

bool EyesSwapped() { return Current().swapped; }

void SetEyesSwapped(bool swapped) {
    Current();
    g_settings.swapped = swapped;
}

Settings CurrentSettings() { return Settings{Current().mode, Current().swapped, Current().depthShift}; }

void SetSettings(const Settings& settings) {
    Current();
    g_settings.mode = settings.mode;
    g_settings.swapped = settings.swapped;
    g_settings.depthShift = settings.depthShift;
}

int DepthShift() { return Current().depthShift; }

void SetDepthShift(int presses) {
    Current();
    g_settings.depthShift = presses;
}

// Each press is a quarter of a percent of the eye's width: 2 presses at 1920 give 9.6, rounded to
// 10 pixels, and -2 give -10.
int DepthShiftPixels(int presses, int eyeWidth) { return int(std::lround(presses * 0.0025 * eyeWidth)); }

void ReloadSettings() { Load(); }

Mode NextMode(Mode mode) {
    const size_t count = sizeof(kModes) / sizeof(kModes[0]);
    for (size_t i = 0; i < count; ++i) {
        if (kModes[i].mode == mode) return kModes[(i + 1) % count].mode;
    }
    return Mode::Anaglyph;
}

Mode PreviousMode(Mode mode) {
    const size_t count = sizeof(kModes) / sizeof(kModes[0]);
    for (size_t i = 0; i < count; ++i) {
        // count is added first because i is unsigned: index 0 of 18 entries gives 17, the last
        // one, where i - 1 would wrap to a huge number.
        if (kModes[i].mode == mode) return kModes[(i + count - 1) % count].mode;
    }
    return Mode::Anaglyph;
}

// Starts from the size of one eye; modes not named here, the half ones among them, keep it. Frame
// packing turns 720 lines into 720 + 30 + 720 = 1470. Either pointer may be null.
void OutputSize(Mode mode, int width, int height, int* outWidth, int* outHeight) {
    int w = width, h = height;
    if (mode == Mode::SideBySide) w = 2 * width;
    if (mode == Mode::TopBottom) h = 2 * height;
    // Two bands and a gap of 1/24 of a band: 1080 + 45 + 1080 lines.
    if (mode == Mode::FramePacking) h = 2 * height + height / 24;
    if (outWidth) *outWidth = w;
    if (outHeight) *outHeight = h;
}

bool FillsScreen(Mode mode) {
    return mode == Mode::HalfSideBySide || mode == Mode::HalfTopBottom || mode == Mode::FramePacking;
}

namespace {

// The two frame-packed signals of HDMI 1.4: 1080p and 720p.
struct ScreenSize {
    int width;
    int height;
};
// These equal what OutputSize gives for frame packing at 1920x1080 and 1280x720, so the two must
// change together.
constexpr ScreenSize kFramePackingScreens[] = {{1920, 2205}, {1280, 1470}};

}  // namespace

// Only frame packing is tied to a screen size, and the match is exact. *needed is written only on
// a refusal, as "1920x2205 or 1280x1470".
bool ScreenSuitsMode(Mode mode, int screenWidth, int screenHeight, std::string* needed) {
    if (mode != Mode::FramePacking) return true;
    std::string sizes;
    for (const ScreenSize& size : kFramePackingScreens) {
        if (size.width == screenWidth && size.height == screenHeight) return true;
        if (!sizes.empty()) sizes += " or ";
        sizes += std::to_string(size.width) + "x" + std::to_string(size.height);
    }
    if (needed) *needed = sizes;
    return false;
}

bool ScreenAllowsStereoChain(Mode mode, int screenWidth, int screenHeight) {
    std::string needed;
    if (ScreenSuitsMode(mode, screenWidth, screenHeight, &needed)) return true;
    std::fprintf(stderr, "OCULVIEW_STEREO=%s needs a screen of %s; this screen is %dx%d\n", ModeName(mode),
                 needed.c_str(), screenWidth, screenHeight);
    return false;
}

namespace {

// Only the interleaved modes get the origin, and only frame-sequential the phase. There is no
// default case, so a mode added to the enum without one here leaves out untouched.
void ComposeBand(Mode mode, const Pixmap& l, const Pixmap& r, Pixmap& out, int originX, int originY, int phase,
                 Band band) {
    switch (mode) {
    case Mode::Anaglyph:
    case Mode::AnaglyphColor:
    case Mode::AnaglyphGray:
    case Mode::AnaglyphGreenMagenta:
    case Mode::AnaglyphAmberBlue:
        ComposeAnaglyph(mode, l, r, out, band);
        break;
    case Mode::SideBySide:
    case Mode::HalfSideBySide:
    case Mode::TopBottom:
    case Mode::HalfTopBottom:
    case Mode::FramePacking:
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
    // Quad-buffer does not combine the eyes here: like None, it is given the left eye alone.
    case Mode::Left:
    case Mode::QuadBuffer:
    case Mode::None:
        ComposeSingleEye(l, out, band);
        break;
    }
}

}  // namespace

void Compose(Mode mode, const Pixmap& left, const Pixmap& right, Pixmap& out, int originX, int originY, int phase) {
    ComposeRows(mode, left, right, out, originX, originY, phase, 0, out.height);
}

void ComposeRows(Mode mode, const Pixmap& left, const Pixmap& right, Pixmap& out, int originX, int originY, int phase,
                 int first, int end) {
    // Clamps the rows to the picture, end excluded: -5 to 2000 on 1080 lines becomes 0 to 1080. A
    // range left empty, such as 1080 to 1200, draws nothing.
    first = std::max(first, 0);
    end = std::min(end, out.height);
    if (out.width <= 0 || first >= end || !out.bits) return;
    ComposeBand(mode, left, right, out, originX, originY, phase, Band{first, end});
}

}  // namespace ov::stereo
