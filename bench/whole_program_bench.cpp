// The whole viewer, headless, paging through ten 3840 x 1080 JPS files in its
// own folder (start-up, the first picture, nine Page Downs, Escape), against
// ImageMagick doing the same work a picture at a time, like for like: split
// each file into its two halves, put them the other way round, scale each
// to 640 x 480 by the nearest pixel and write it in RGB565. The viewer must
// be at least three times faster.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/photo_fixture.h"
#include "bench/run_quietly.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

namespace {

constexpr int kPictures = 10;

struct Fixture {
    ovtest::Scenario viewer;
    ovtest::TempDir output;
    std::vector<std::string> pictures;  // in the program folder
    Fixture() {
        std::string script;
        for (int i = 0; i < kPictures; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "shot-%02d.jps", i);
            pictures.push_back(bench::WritePhotoJpeg(viewer.path(name), 3840, 1080));
            if (i > 0) script += "key NEXT\n";
        }
        script += "key ESCAPE\n";
        viewer.script(script).timeoutSeconds(120);
    }
};

Fixture* gFixture;

// The distribution's own program where it is installed: a wrapper earlier on
// PATH (a shell script handing each call on) would add its own start-up to
// every picture and flatter the ratio.
const char* ConvertProgram() {
    static const char* program = access("/usr/bin/convert", X_OK) == 0 ? "/usr/bin/convert" : "convert";
    return program;
}

bool HaveConvert() { return bench::RunQuietly({ConvertProgram(), "-version"}) == 0; }

// True when the viewer ran to its end and showed every picture.
bool RunViewer() {
    ovtest::RunResult result = gFixture->viewer.run();
    return result.exitStatus == 0 && int(result.all("present").size()) >= kPictures;
}

bool RunConvert() {
    for (size_t i = 0; i < gFixture->pictures.size(); ++i) {
        std::string out = gFixture->output.file("out" + std::to_string(i) + "-%d.bmp");
        if (bench::RunQuietly({ConvertProgram(), gFixture->pictures[i], "-crop", "50%x100%", "+repage", "-reverse",
                               "-sample", "640x480!", "-define", "bmp:subtype=RGB565", out}) != 0)
            return false;
    }
    return true;
}

void BM_Viewer(benchmark::State& state) {
    for (auto _ : state)
        if (!RunViewer()) state.SkipWithError("the viewer did not show every picture");
}

void BM_ImageMagick(benchmark::State& state) {
    for (auto _ : state)
        if (!RunConvert()) state.SkipWithError("convert failed");
}

BENCHMARK(BM_Viewer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ImageMagick)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    if (!ovtest::FileExists(std::string(OCULVIEW_BINARY_DIR) + "/src/oculview")) {
        std::printf("whole program: skipped, the oculview program is not built (ninja oculview)\n");
        return 0;
    }
    if (!HaveConvert()) {
        std::printf("whole program: skipped, ImageMagick's convert is not installed (Debian package imagemagick)\n");
        return 0;
    }
    Fixture fixture;
    gFixture = &fixture;
    if (!RunViewer()) {
        std::printf("whole program: the viewer did not page through the pictures\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    bench::FastestRunReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    bench::Ratios turns = bench::InterleavedRatios([] { RunConvert(); }, [] { RunViewer(); }, 9);
    std::printf(
        "ratio ImageMagick / whole viewer, ten 3840x1080 JPS: %.2f median of 9 taken in turns, %.2f fastest "
        "of them, %.2f fastest repetitions (target >= 3)\n",
        turns.median, turns.fastest, reporter.ratio("BM_ImageMagick/", "BM_Viewer/"));
    benchmark::Shutdown();
    return 0;
}
