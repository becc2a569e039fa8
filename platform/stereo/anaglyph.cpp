// Anaglyphs: both eyes in one frame, told apart by coloured glasses (red,
// green or amber for the left eye; cyan, magenta or blue for the right).
#include "platform/stereo/compose_internal.h"

namespace ov::stereo {
namespace {

uint32_t PlainColour(uint32_t l, uint32_t r) { return (l & 0xFF0000) | (r & 0x00FFFF); }

// Rec. 601 luma of the gamma-encoded channels, rounded.
uint32_t Luma(uint32_t p) { return ((p >> 16 & 0xFF) * 299 + (p >> 8 & 0xFF) * 587 + (p & 0xFF) * 114 + 500) / 1000; }

uint32_t Gray(uint32_t l, uint32_t r) {
    const uint32_t yr = Luma(r);
    return Luma(l) << 16 | yr << 8 | yr;
}

typedef void (*CombineRow)(const uint32_t* left, const uint32_t* right, uint32_t* out, int n);
typedef void (*CombineRow565)(const uint16_t* left, const uint16_t* right, uint32_t* out, int n);

template <uint32_t (*Combine)(uint32_t, uint32_t)>
void EachPixel(const uint32_t* left, const uint32_t* right, uint32_t* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = Combine(left[i], right[i]);
}

template <uint32_t (*Combine)(uint32_t, uint32_t)>
void EachPixel565(const uint16_t* left, const uint16_t* right, uint32_t* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = Combine(WidenRgb565<uint32_t>(left[i]), WidenRgb565<uint32_t>(right[i]));
}

// Eyes of one size, shown at least as wide as they are: each source pixel
// pair is combined once, and the combined row is then spread over the frame.
// RGB565 eyes (the display's own format) are read as they are stored.
template <CombineRow Combine, CombineRow565 Combine565>
void BlendSourcePixels(const Pixmap& left, const Pixmap& right, Pixmap& out, Band band) {
    const EyeSampler ls(left, out.width, out.height), rs(right, out.width, out.height);
    FrameWriter writer(out);
    std::vector<uint32_t> combined(size_t(left.width));
    const int* xs = ls.columns();
    for (int y = band.first; y < band.end; ++y) {
        if (y > band.first && ls.sourceRow(y) == ls.sourceRow(y - 1)) {
            writer.RepeatPrevious(y);
            continue;
        }
        const uint16_t* l565 = ls.Rgb565Source(y);
        const uint16_t* r565 = rs.Rgb565Source(y);
        if (l565 && r565) {
            Combine565(l565, r565, combined.data(), left.width);
        } else {
            Combine(ls.Source(y), rs.Source(y), combined.data(), left.width);
        }
        uint32_t* row = writer.Begin(y);
        // The width is read once: the frame's stores could otherwise alias it.
        const uint32_t* from = combined.data();
        for (int x = 0, width = out.width; x < width; ++x) row[x] = from[xs[x]];
        writer.End(y);
    }
}

// Any eyes and frame: each frame pixel combines the two pixels it samples.
template <CombineRow Combine>
void BlendFramePixels(const Pixmap& left, const Pixmap& right, Pixmap& out, Band band) {
    const EyeSampler ls(left, out.width, out.height), rs(right, out.width, out.height);
    FrameWriter writer(out);
    std::vector<uint32_t> lrow(size_t(out.width)), rrow(size_t(out.width));
    for (int y = band.first; y < band.end; ++y) {
        if (y > band.first && ls.sourceRow(y) == ls.sourceRow(y - 1) && rs.sourceRow(y) == rs.sourceRow(y - 1)) {
            writer.RepeatPrevious(y);
            continue;
        }
        ls.Row(y, lrow.data());
        rs.Row(y, rrow.data());
        uint32_t* row = writer.Begin(y);
        Combine(lrow.data(), rrow.data(), row, out.width);
        writer.End(y);
    }
}

template <CombineRow Combine, CombineRow565 Combine565>
void Blend(const Pixmap& left, const Pixmap& right, Pixmap& out, Band band) {
    const bool sameSize = left.width == right.width && left.height == right.height;
    if (sameSize && left.width > 0 && left.height > 0 && left.bits && right.bits && out.width >= left.width) {
        BlendSourcePixels<Combine, Combine565>(left, right, out, band);
    } else {
        BlendFramePixels<Combine>(left, right, out, band);
    }
}

template <Glasses kind>
void DuboisOf(const uint32_t* left, const uint32_t* right, uint32_t* out, int n) {
    DuboisRow(kind, left, right, out, n);
}

template <Glasses kind>
void DuboisOf565(const uint16_t* left, const uint16_t* right, uint32_t* out, int n) {
    DuboisRow565(kind, left, right, out, n);
}

}  // namespace

void ComposeAnaglyph(Mode mode, const Pixmap& left, const Pixmap& right, Pixmap& out, Band band) {
    switch (mode) {
    case Mode::AnaglyphColor:
        Blend<EachPixel<PlainColour>, EachPixel565<PlainColour>>(left, right, out, band);
        break;
    case Mode::AnaglyphGray:
        Blend<EachPixel<Gray>, EachPixel565<Gray>>(left, right, out, band);
        break;
    case Mode::AnaglyphGreenMagenta:
        Blend<DuboisOf<Glasses::GreenMagenta>, DuboisOf565<Glasses::GreenMagenta>>(left, right, out, band);
        break;
    case Mode::AnaglyphAmberBlue:
        Blend<DuboisOf<Glasses::AmberBlue>, DuboisOf565<Glasses::AmberBlue>>(left, right, out, band);
        break;
    default:
        Blend<DuboisOf<Glasses::RedCyan>, DuboisOf565<Glasses::RedCyan>>(left, right, out, band);
        break;
    }
}

}  // namespace ov::stereo
