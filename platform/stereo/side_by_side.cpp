// Frame-packed stereo: the eyes next to each other or one above the other.
// Full side-by-side and top-bottom frames hold each eye in its half. The
// half formats are stretched back to full width (or height) by the
// television, so each eye's aspect-kept area is squeezed into its own half;
// after the stretch both eyes lie on the same place of the screen. Frame
// packing is the HDMI 3-D signal: the eyes in bands with a blank gap.
#include <algorithm>
#include <cstdint>

#include "platform/stereo/compose_internal.h"

namespace ov::stereo {
namespace {

// The largest area of the eye's aspect inside width x height, centred.
RECT FitAspect(int eyeWidth, int eyeHeight, int left, int top, int width, int height) {
    if (eyeWidth <= 0 || eyeHeight <= 0) return RECT{left, top, left + width, top + height};
    int w = width, h = height;
    if (int64_t(width) * eyeHeight <= int64_t(height) * eyeWidth) {
        h = int(int64_t(eyeHeight) * width / eyeWidth);
    } else {
        w = int(int64_t(eyeWidth) * height / eyeHeight);
    }
    const int x = left + (width - w) / 2, y = top + (height - h) / 2;
    return RECT{x, y, x + w, y + h};
}

// An edge of the whole frame moved into a part that starts at `origin` and
// is `part` long out of `whole`.
LONG Squeeze(LONG edge, int origin, int part, int whole) {
    return LONG(origin + (whole > 0 ? int64_t(edge) * part / whole : 0));
}

// Where the eyes' aspect-kept area of the whole frame lands in each half
// of a half format (left and top halves first).
void SqueezedHalves(const RECT& fit, bool sideBySide, int width, int height, RECT* left, RECT* right) {
    if (sideBySide) {
        const int first = width / 2, second = width - first;
        *left = RECT{Squeeze(fit.left, 0, first, width), fit.top, Squeeze(fit.right, 0, first, width), fit.bottom};
        *right = RECT{Squeeze(fit.left, first, second, width), fit.top, Squeeze(fit.right, first, second, width),
                      fit.bottom};
        return;
    }
    const int first = height / 2, second = height - first;
    *left = RECT{fit.left, Squeeze(fit.top, 0, first, height), fit.right, Squeeze(fit.bottom, 0, first, height)};
    *right =
        RECT{fit.left, Squeeze(fit.top, first, second, height), fit.right, Squeeze(fit.bottom, first, second, height)};
}

int Width(const RECT& r) { return std::max<int>(0, r.right - r.left); }
int Height(const RECT& r) { return std::max<int>(0, r.bottom - r.top); }

}  // namespace

int FramePackingGap(int frameHeight) { return frameHeight / 49; }

void PlaceEyes(Mode mode, int eyeWidth, int eyeHeight, int width, int height, RECT* left, RECT* right) {
    switch (mode) {
    case Mode::SideBySide:
        *left = RECT{0, 0, width / 2, height};
        *right = RECT{width / 2, 0, width, height};
        return;
    case Mode::TopBottom:
        *left = RECT{0, 0, width, height / 2};
        *right = RECT{0, height / 2, width, height};
        return;
    case Mode::HalfSideBySide:
    case Mode::HalfTopBottom:
        SqueezedHalves(FitAspect(eyeWidth, eyeHeight, 0, 0, width, height), mode == Mode::HalfSideBySide, width, height,
                       left, right);
        return;
    case Mode::FramePacking: {
        const int gap = FramePackingGap(height);
        const int band = (height - gap) / 2;
        *left = FitAspect(eyeWidth, eyeHeight, 0, 0, width, band);
        *right = FitAspect(eyeWidth, eyeHeight, 0, band + gap, width, band);
        return;
    }
    default:
        *left = *right = RECT{0, 0, width, height};
        return;
    }
}

void ComposeSideBySide(Mode mode, const Pixmap& left, const Pixmap& right, Pixmap& out, Band band) {
    // The eye sizes are the same for both in practice; the left one sets
    // the aspect.
    RECT areas[2];
    PlaceEyes(mode, left.width, left.height, out.width, out.height, &areas[0], &areas[1]);
    const EyeSampler samplers[2] = {EyeSampler(left, Width(areas[0]), Height(areas[0])),
                                    EyeSampler(right, Width(areas[1]), Height(areas[1]))};
    FrameWriter writer(out);
    // What a row shows: for each eye, the source row it samples, or -1.
    int previous[2] = {-2, -2};
    for (int y = band.first; y < band.end; ++y) {
        int shown[2];
        for (int e = 0; e < 2; ++e) {
            const RECT& a = areas[e];
            shown[e] = y >= a.top && y < a.bottom && Width(a) > 0 ? samplers[e].sourceRow(y - a.top) : -1;
        }
        if (y > band.first && shown[0] == previous[0] && shown[1] == previous[1]) {
            writer.RepeatPrevious(y);
            continue;
        }
        previous[0] = shown[0];
        previous[1] = shown[1];
        uint32_t* row = writer.Begin(y);
        // Bars and the frame-packing gap stay black.
        std::fill(row, row + out.width, 0u);
        for (int e = 0; e < 2; ++e)
            if (shown[e] >= 0) samplers[e].Row(y - areas[e].top, row + areas[e].left);
        writer.End(y);
    }
}

}  // namespace ov::stereo
