// Anaglyphs: both eyes in one frame, told apart by coloured glasses (red
// for the left eye, cyan for the right).
#include <algorithm>
#include <cmath>

#include "platform/stereo/compose_internal.h"

namespace ov::stereo {
namespace {

// Red-cyan least-squares projection matrices from E. Dubois, "Conversion of
// a Stereo Pair to Anaglyph with the Least-Squares Projection Method"
// (2009). They act on linear-light RGB, so the pixels are decoded from sRGB
// before and encoded after. Rows give the output's red, green and blue.
constexpr float kDuboisLeft[3][3] = {
    {0.437f, 0.449f, 0.164f},
    {-0.062f, -0.062f, -0.024f},
    {-0.048f, -0.050f, -0.017f},
};
constexpr float kDuboisRight[3][3] = {
    {-0.011f, -0.032f, -0.007f},
    {0.377f, 0.761f, 0.009f},
    {-0.026f, -0.093f, 1.234f},
};

double DecodeSrgb(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// sRGB in linear light, and back. Encoding finds the nearest 8-bit code
// exactly: a coarse table gives a lower bound, and the linear thresholds
// halfway between neighbouring codes settle the last step or two.
class LinearLight {
public:
    LinearLight() {
        for (int i = 0; i < 256; ++i) decode_[i] = float(DecodeSrgb(i / 255.0));
        for (int k = 0; k < 255; ++k) threshold_[k] = float(DecodeSrgb((k + 0.5) / 255.0));
        int code = 0;
        for (int b = 0; b < kBuckets; ++b) {
            const float low = float(b) / float(kBuckets - 1);
            while (code < 255 && threshold_[code] <= low) ++code;
            start_[b] = uint8_t(code);
        }
    }

    float Decode(uint32_t value) const { return decode_[value]; }

    uint32_t Encode(float linear) const {
        if (!(linear > 0.0f)) return 0;
        if (linear >= 1.0f) return 255;
        uint32_t code = start_[int(linear * float(kBuckets - 1))];
        while (code < 255 && linear >= threshold_[code]) ++code;
        return code;
    }

private:
    static constexpr int kBuckets = 4096;
    float decode_[256];
    float threshold_[255];
    uint8_t start_[kBuckets];
};

const LinearLight& Light() {
    static const LinearLight light;
    return light;
}

uint32_t Dubois(uint32_t l, uint32_t r) {
    const LinearLight& light = Light();
    const float left[3] = {light.Decode(l >> 16 & 0xFF), light.Decode(l >> 8 & 0xFF), light.Decode(l & 0xFF)};
    const float right[3] = {light.Decode(r >> 16 & 0xFF), light.Decode(r >> 8 & 0xFF), light.Decode(r & 0xFF)};
    uint32_t result = 0;
    for (int c = 0; c < 3; ++c) {
        const float v = kDuboisLeft[c][0] * left[0] + kDuboisLeft[c][1] * left[1] + kDuboisLeft[c][2] * left[2] +
                        kDuboisRight[c][0] * right[0] + kDuboisRight[c][1] * right[1] +
                        kDuboisRight[c][2] * right[2];
        result = result << 8 | light.Encode(std::clamp(v, 0.0f, 1.0f));
    }
    return result;
}

uint32_t PlainColour(uint32_t l, uint32_t r) { return (l & 0xFF0000) | (r & 0x00FFFF); }

// Rec. 601 luma of the gamma-encoded channels, rounded.
uint32_t Luma(uint32_t p) { return ((p >> 16 & 0xFF) * 299 + (p >> 8 & 0xFF) * 587 + (p & 0xFF) * 114 + 500) / 1000; }

uint32_t Gray(uint32_t l, uint32_t r) {
    const uint32_t yr = Luma(r);
    return Luma(l) << 16 | yr << 8 | yr;
}

template <uint32_t (*Combine)(uint32_t, uint32_t)>
void Blend(const Pixmap& left, const Pixmap& right, Pixmap& out) {
    const EyeSampler ls(left, out.width, out.height), rs(right, out.width, out.height);
    FrameWriter writer(out);
    std::vector<uint32_t> lrow(size_t(out.width)), rrow(size_t(out.width));
    for (int y = 0; y < out.height; ++y) {
        if (y > 0 && ls.sourceRow(y) == ls.sourceRow(y - 1) && rs.sourceRow(y) == rs.sourceRow(y - 1)) {
            writer.RepeatPrevious(y);
            continue;
        }
        ls.Row(y, lrow.data());
        rs.Row(y, rrow.data());
        uint32_t* row = writer.Begin(y);
        // An enlarged eye repeats each source pixel; combine each pair once.
        uint32_t lastL = 0, lastR = 0, last = Combine(0, 0);
        for (int x = 0; x < out.width; ++x) {
            const uint32_t l = lrow[size_t(x)], r = rrow[size_t(x)];
            if (l != lastL || r != lastR) {
                lastL = l;
                lastR = r;
                last = Combine(l, r);
            }
            row[x] = last;
        }
        writer.End(y);
    }
}

}  // namespace

void ComposeAnaglyph(Mode mode, const Pixmap& left, const Pixmap& right, Pixmap& out) {
    switch (mode) {
        case Mode::AnaglyphColor:
            Blend<PlainColour>(left, right, out);
            break;
        case Mode::AnaglyphGray:
            Blend<Gray>(left, right, out);
            break;
        default:
            Blend<Dubois>(left, right, out);
            break;
    }
}

}  // namespace ov::stereo
