// Work over the rows of a big picture shared out among a few cores.
#ifndef PLATFORM_GDI_ROW_BANDS_H
#define PLATFORM_GDI_ROW_BANDS_H

#include <functional>

namespace ov {

// Calls work(first, end) for bands of rows that together cover [0, rows)
// once each, some of them on other threads, and returns when all are done.
// Pixel work on whole frames is bound by one core's share of the memory
// bandwidth, so a few cores at once finish it sooner; a band is at least
// `rowsPerBand` rows (fewer rows are not worth handing over). The helpers
// are started once and live as long as the process; where they cannot be
// started, or are busy with another caller's bands, the calling thread does
// every band itself. `work` must touch nothing that another band touches.
void ForEachRowBand(int rows, int rowsPerBand, const std::function<void(int first, int end)>& work);

// Helper threads started so far: work too small to be worth starting them
// for can still be shared out once they run.
int RowBandHelpers();

}  // namespace ov

#endif
