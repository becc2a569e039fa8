// The inner loops of resampling: rows filtered across and down with a
// fixed number of taps each, in floats (B, G, R, 0 a pixel). A processor
// with AVX2 and FMA takes two pixels a step.
#ifndef PLATFORM_GDI_RESAMPLE_ROWS_H
#define PLATFORM_GDI_RESAMPLE_ROWS_H

#include <cstdint>

namespace ov::resample {

// `count` pixels of B, G, R bytes as floats, four a pixel (the last 0).
void Bgr24ToFloats(const uint8_t* bgr, int count, float* out);

// out[k] = sum over t < taps of weights[k * taps + t] * in[first[k] + t],
// for each of `columns` output pixels.
void FilterAcross(const float* in, const int* first, const float* weights, int taps, int columns, float* out);

// out[k] = the sum over t < taps of w[t] * rows[t][k], rounded and packed as
// 0x00RRGGBB, for each of `columns` pixels.
void FilterDown(const float* const* rows, const float* w, int taps, int columns, uint32_t* out);

// Whether the processor's vector rows may be taken where it has them (the
// default); off, every row takes the plain loops, so that a test can hold
// the two against each other on a machine that runs both.
void UseVectorRows(bool use);

}  // namespace ov::resample

#endif
