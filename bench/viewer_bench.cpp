// The viewer's whole road for one picture against the bare decoding of its
// file: DIB to device bitmap alone, and one Page Down (decode, DIB, device
// bitmap, picture surface, both blits onto the stereo pair), in the
// 640 x 480 x 16 display mode on the headless device.
#include <stdlib.h>
#include <string.h>

#include <cstdio>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/photo_fixture.h"
#include "display/display.h"
#include "loading/picture.h"
#include "support/temp_dir.h"

namespace {

struct Size {
    int width, height;
};
// Each width must be unique: it is the key in gFiles and the only argument a benchmark receives,
// so the height follows from it.
const Size kSizes[] = {{3840, 1080}, {7168, 2016}};

std::map<int, std::string> gFiles;  // by width
HWND gWindow;
IDirectDraw* gFirst;

// Throws std::out_of_range for a width that main has not written a file for.
std::string Fixture(int width) { return gFiles.at(width); }

// Needed before DDLoadBitmap or BlitCurPic is used. InitDisplay is reached only once the window
// exists, and gFirst receives the interface that main releases at the end.
bool SetUpDisplay() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "ViewerBench";
    RegisterClassA(&wc);
    gWindow = CreateWindowExA(0, "ViewerBench", "bench", WS_POPUP, 0, 0, 640, 480, NULL, NULL, wc.hInstance, NULL);
    return gWindow != NULL && InitDisplay(gWindow, &gFirst) == DD_OK;
}

void BM_BareDecode(benchmark::State& state) {
    std::string path = Fixture(int(state.range(0)));
    for (auto _ : state) bench::BareDecode(path);
}

// The file is loaded once, outside the timed loop, so only the conversion and the deletion of its
// bitmap are measured. Deleting in each iteration keeps bitmaps from piling up.
void BM_DibToBitmap(benchmark::State& state) {
    PackedDib dib = LoadJpsAsDib(Fixture(int(state.range(0))).c_str());
    for (auto _ : state) {
        HBITMAP bitmap = DibToBitmap(dib);
        benchmark::DoNotOptimize(bitmap);
        DeleteObject(bitmap);
    }
    FreePackedDib(dib);
}

// Loads the picture into pendingPicture and lets BlitCurPic put it on the display. When loading
// fails the pointer is null and nothing is blitted.
void ShowPicture(const char* path) {
    DisplayState.pendingPicture = DDLoadBitmap(DisplayState.directDraw, path, 0, 0);
    if (DisplayState.pendingPicture) BlitCurPic();
}

void BM_PageDown(benchmark::State& state) {
    std::string path = Fixture(int(state.range(0)));
    for (auto _ : state) ShowPicture(path.c_str());
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (const Size& s : kSizes) b->Arg(s.width);
    b->Unit(benchmark::kMillisecond)->Repetitions(5);
}
BENCHMARK(BM_BareDecode)->Apply(Sizes);
// One size only, since main sets this conversion against the bare decode at 3840 x 1080 alone.
BENCHMARK(BM_DibToBitmap)->Arg(3840)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_PageDown)->Apply(Sizes);

// A fresh process with the display set up: the peak of showing one picture.
int PeakChild(const char* path) {
    if (!SetUpDisplay()) return 1;
    // The peak is reset after the display set-up, so that VmHWM covers the showing of the picture
    // and not what start-up used.
    bench::ResetPeakRss();
    long before = bench::StatusKiB("VmRSS");
    ShowPicture(path);
    long after = bench::StatusKiB("VmHWM");
    // ReportPeakMemory parses these two KiB figures from the child's output, so nothing else may
    // be printed ahead of them.
    printf("%ld %ld\n", before, after);
    return 0;
}

void ReportPeakMemory(const char* self, const Size& size) {
    std::string output = bench::RunSelf(self, "--peak-child=" + Fixture(size.width));
    long before = 0, after = 0;
    if (sscanf(output.c_str(), "%ld %ld", &before, &after) != 2) {
        printf("peak memory: child failed\n");
        return;
    }
    // The picture's size in MiB at 24 bits a pixel: 7168 x 2016 x 3 bytes is about 41.3, which
    // makes the target 2 x 41.3 + 24, about 106.7.
    double picture = double(size.width) * size.height * 3 / (1024.0 * 1024.0);
    printf(
        "peak memory showing %dx%d: %.1f MiB above the process at rest (%.1f MiB peak); target %.1f MiB "
        "(2 x %.1f + 24)\n",
        size.width, size.height, (after - before) / 1024.0, after / 1024.0, 2 * picture + 24, picture);
}

}  // namespace

int main(int argc, char** argv) {
    // Set before any window or display call, and ahead of the branch below so that the peak-memory
    // child gets the same settings.
    setenv("OCULVIEW_DEVICE", "headless", 1);
    unsetenv("OCULVIEW_SCRIPT");
    unsetenv("OCULVIEW_TRACE");
    unsetenv("OCULVIEW_FAULTS");
    // The child leaves here, before fixtures are written or benchmarks run; the 13 characters
    // skipped are the option's own length, leaving the path.
    if (argc == 2 && strncmp(argv[1], "--peak-child=", 13) == 0) return PeakChild(argv[1] + 13);

    ovtest::TempDir folder;
    for (const Size& s : kSizes)
        gFiles[s.width] =
            bench::WritePhotoJpeg(folder.file("photo" + std::to_string(s.width) + ".jps"), s.width, s.height);
    if (!SetUpDisplay()) {
        fprintf(stderr, "display set-up failed\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    bench::FastestRunReporter reporter;
    // The benchmarks were registered before main began but run only now, when gFiles is filled and
    // the display is up.
    benchmark::RunSpecifiedBenchmarks(&reporter);

    {
        std::string path = Fixture(3840);
        PackedDib block = LoadJpsAsDib(path.c_str());
        double interleaved =
            bench::InterleavedRatio([&] { DeleteObject(DibToBitmap(block)); }, [&] { bench::BareDecode(path); }, 10);
        FreePackedDib(block);
        printf(
            "ratio DibToBitmap into RGB565 / bare decode 3840x1080: %.3f fastest of 10 taken in turns, %.3f "
            "fastest repetitions (target <= 0.15)\n",
            interleaved, reporter.ratio("BM_DibToBitmap/3840", "BM_BareDecode/3840"));
    }
    for (const Size& s : kSizes) {
        std::string arg = "/" + std::to_string(s.width);
        std::string path = Fixture(s.width);
        bench::Ratios turns =
            bench::InterleavedRatios([&] { ShowPicture(path.c_str()); }, [&] { bench::BareDecode(path); }, 20);
        printf(
            "ratio Page Down / bare decode %dx%d: %.3f median of 20 taken in turns, %.3f fastest of them, %.3f "
            "fastest repetitions (target <= 1.25)\n",
            s.width, s.height, turns.median, turns.fastest, reporter.ratio("BM_PageDown" + arg, "BM_BareDecode" + arg));
    }
    // The child opens a file in `folder`, which therefore has to outlive this call.
    ReportPeakMemory(argv[0], kSizes[1]);

    ReleaseDisplay();
    gFirst->Release();
    benchmark::Shutdown();
    return 0;
}
