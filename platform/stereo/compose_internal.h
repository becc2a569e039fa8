// What the composition files share: eye sampling by the nearest-centre rule,
// row output into the frame, and one composition function per mode family.
#ifndef PLATFORM_STEREO_COMPOSE_INTERNAL_H
#define PLATFORM_STEREO_COMPOSE_INTERNAL_H

#include <cstdint>
#include <vector>

#include "platform/gdi/pixel_format.h"
#include "platform/gdi/pixmap.h"
#include "platform/stereo/stereo.h"

namespace ov::stereo {

using pixels::WidenRgb565;

// One eye scaled onto a width x height region: source x for each region
// column and source y for each region row, by
// floor((2x + 1) * source / (2 * region)).
class EyeSampler {
public:
    EyeSampler(const Pixmap& eye, int width, int height);

    int width() const { return int(xs_.size()); }
    int height() const { return int(ys_.size()); }
    // The source row that region row y shows; consecutive region rows that
    // show the same source row give the same pixels.
    int sourceRow(int y) const { return ys_.empty() ? 0 : ys_[size_t(y)]; }
    // Region row y as 0x00RRGGBB pixels.
    void Row(int y, uint32_t* out) const;
    // The source row that region row y shows, as 0x00RRGGBB pixels (eye
    // width of them), and the source column of each region column: for
    // compositions that pick pixels from two eyes.
    const uint32_t* Source(int y) const;
    const int* columns() const { return xs_.data(); }
    // The same source row as stored, when the eye is RGB565; otherwise null.
    const uint16_t* Rgb565Source(int y) const;

private:
    const Pixmap& eye_;
    std::vector<int> xs_;
    std::vector<int> ys_;
    // Each source row is converted once, however many region rows show it.
    mutable std::vector<uint32_t> converted_;
    mutable int convertedRow_ = -1;
};

// Rows of the output frame, written straight into a 32-bit XRGB frame or
// through a scratch row for any other format.
class FrameWriter {
public:
    explicit FrameWriter(Pixmap& out);
    uint32_t* Begin(int y);
    void End(int y);
    // Repeats the row last finished (y - 1) as row y.
    void RepeatPrevious(int y);

private:
    Pixmap& out_;
    bool direct_;
    std::vector<uint32_t> scratch_;
    std::vector<uint32_t> previous_;
};

// The filter colours of anaglyph glasses, left eye first.
enum class Glasses { RedCyan, GreenMagenta, AmberBlue };

// The least-squares anaglyph of n pixel pairs for one kind of glasses, from
// 0x00RRGGBB or from RGB565 eyes (the same codes as their widened pixels
// give).
void DuboisRow(Glasses glasses, const uint32_t* left, const uint32_t* right, uint32_t* out, int n);
void DuboisRow565(Glasses glasses, const uint16_t* left, const uint16_t* right, uint32_t* out, int n);

// The frame rows [first, end) that one composition fills: the bands of one
// frame are composed on several cores at once.
struct Band {
    int first;
    int end;
};

// Every family fills the band's rows of `out` as a composition of the whole
// frame would. Eyes arrive already swapped when the eyes are to be
// exchanged.
void ComposeAnaglyph(Mode mode, const Pixmap& left, const Pixmap& right, Pixmap& out, Band band);
void ComposeSideBySide(Mode mode, const Pixmap& left, const Pixmap& right, Pixmap& out, Band band);
void ComposeInterleaved(Mode mode, const Pixmap& left, const Pixmap& right, Pixmap& out, int originX, int originY,
                        Band band);
void ComposeSingleEye(const Pixmap& eye, Pixmap& out, Band band);
void ComposeFrameSequential(const Pixmap& left, const Pixmap& right, Pixmap& out, int phase, Band band);

}  // namespace ov::stereo

#endif
