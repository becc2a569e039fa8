// Loading a stereo camera's MPO into one side-by-side packed DIB against the
// library's bare decoding of its two images: reading the index, the BGR swap
// and the rows written straight into the block are the only extra work, as
// the sink's is for a JPS (whose loading stays within 20 % of its decoding).
// Also the peak memory of one load of a camera-sized pair, which needs no
// row store: the picture once, and the library's few rows.
#include <string.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/photo_fixture.h"
#include "loading/mpo_decoder.h"
#include "support/mpo_writer.h"
#include "support/temp_dir.h"

namespace {

struct Size {
    int width, height;  // of one eye
    const char* what;
};
// A handheld console's pair and a stereo camera's full-size one.
const Size kSizes[] = {{640, 480, "console"}, {3648, 2736, "camera"}};

struct Fixture {
    std::string mpo, left, right;
};

Fixture MakeFixture(const ovtest::TempDir& folder, const Size& s) {
    std::string stem = folder.file(s.what);
    Fixture f{stem + ".mpo", stem + "-left.jpg", stem + "-right.jpg"};
    // Both eyes the same photograph: what decoding costs does not depend on
    // which eye it is.
    bench::WritePhotoJpeg(f.left, s.width, s.height);
    bench::WritePhotoJpeg(f.right, s.width, s.height);
    ovtest::WriteMpo(f.mpo, {{ovtest::ReadFile(f.left)}, {ovtest::ReadFile(f.right)}});
    return f;
}

int PeakChild(const char* path) {
    bench::ResetPeakRss();
    long before = bench::StatusKiB("VmRSS");
    PackedDib dib = LoadMpoAsDib(path);
    long after = bench::StatusKiB("VmHWM");
    FreePackedDib(dib);
    printf("%ld %ld\n", before, after);
    return dib ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && strncmp(argv[1], "--peak-child=", 13) == 0) return PeakChild(argv[1] + 13);

    ovtest::TempDir folder;
    for (const Size& s : kSizes) {
        Fixture f = MakeFixture(folder, s);
        auto load = [&] { FreePackedDib(LoadMpoAsDib(f.mpo.c_str())); };
        auto bare = [&] {
            bench::BareDecode(f.left);
            bench::BareDecode(f.right);
        };
        auto start = std::chrono::steady_clock::now();
        load();
        bare();
        double pair = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        int rounds = std::max(21, int(2.0 / pair)) | 1;
        bench::Ratios r = bench::InterleavedRatios(load, bare, rounds);
        printf(
            "ratio LoadMpoAsDib / bare decode of both images, %s pair 2 x %dx%d: %.3f median of %d taken in "
            "turns, %.3f fastest of them\n",
            s.what, s.width, s.height, r.median, rounds, r.fastest);
        if (&s == &kSizes[1]) {
            long before = 0, after = 0;
            std::string output = bench::RunSelf(argv[0], "--peak-child=" + f.mpo);
            if (sscanf(output.c_str(), "%ld %ld", &before, &after) == 2) {
                double picture = 2.0 * s.width * s.height * 3 / (1024.0 * 1024.0);
                printf(
                    "peak memory loading the %s pair: %.1f MiB above the process at rest, for a %.1f MiB "
                    "picture\n",
                    s.what, (after - before) / 1024.0, picture);
            } else {
                printf("peak memory: child failed\n");
            }
        }
    }
    return 0;
}
