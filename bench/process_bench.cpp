// The viewer as a whole process, headless, from start to exit, against
// bench/bare_decode (the JPEG library and nothing else) in a fresh process
// of its own, paired rounds with the side that goes first alternating:
// - start-up with a tiny picture, against the empty program linked with the
//   library (target <= 2);
// - the first picture: one 7168 x 2016 JPS shown, against decoding it
//   (target <= 1.30);
// - paging through ten 3840 x 1080 JPS (the first picture and nine Page
//   Downs), against decoding the ten (target <= 1.30);
// - the same at the screen's own resolution (native, the default) and at the
//   display mode's, side by side: ten 3840 x 1080 on a 1920 x 1080 screen
//   and ten 7168 x 2016 on 3840 x 2160 (target <= 1.35 native). The
//   headless device composes its screen only for a capture; what the screen
//   of a real window adds a Page Down is the resampling of bench/resample_bench.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/photo_fixture.h"
#include "bench/run_quietly.h"
#include "support/scenario.h"

namespace {

const std::string kBareDecode = std::string(OCULVIEW_BINARY_DIR) + "/bench/bare_decode";

// A program folder with the viewer and its pictures, and the script that
// shows each picture in turn and closes the viewer.
struct Folder {
    ovtest::Scenario scenario;
    std::vector<std::string> pictures;
    std::string script;
    Folder(int count, int width, int height) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "shot-%02d.jps", i);
            pictures.push_back(bench::WritePhotoJpeg(scenario.path(name), width, height));
            if (i > 0) text += "key NEXT\n";
        }
        text += "key ESCAPE\n";
        script = scenario.work("script.txt");
        std::ofstream(script) << text;
    }
    bool RunViewer(const std::vector<std::string>& env = {}) const {
        std::vector<std::string> all = {"OCULVIEW_DEVICE=headless", "OCULVIEW_SCRIPT=" + script};
        all.insert(all.end(), env.begin(), env.end());
        return bench::RunQuietly({scenario.viewer()}, all) == 0;
    }
    bool RunBareDecode() const {
        std::vector<std::string> arguments{kBareDecode};
        arguments.insert(arguments.end(), pictures.begin(), pictures.end());
        return bench::RunQuietly(arguments) == 0;
    }
};

void Report(const char* what, const bench::Ratios& r, int rounds, const char* target) {
    std::printf("%s: %.2f median of %d taken in turns, %.2f fastest of them (target %s)\n", what, r.median, rounds,
                r.fastest, target);
}

}  // namespace

int main() {
    if (!ovtest::FileExists(std::string(OCULVIEW_BINARY_DIR) + "/src/oculview") || !ovtest::FileExists(kBareDecode)) {
        std::printf("process: skipped, build oculview and bare_decode first\n");
        return 0;
    }
    Folder tiny(1, 64, 32), first(1, 7168, 2016), paging(10, 3840, 1080);
    if (!tiny.RunViewer() || !first.RunViewer() || !paging.RunViewer() || !first.RunBareDecode()) {
        std::printf("process: the viewer or the bare decoding failed\n");
        return 1;
    }
    bench::Ratios startUp =
        bench::InterleavedRatios([&] { tiny.RunViewer(); }, [] { bench::RunQuietly({kBareDecode}); }, 41);
    Report("start-up with a 64x32 JPS, headless, whole process / the empty program linked with libjpeg", startUp, 41,
           "<= 2");
    bench::Ratios firstPicture =
        bench::InterleavedRatios([&] { first.RunViewer(); }, [&] { first.RunBareDecode(); }, 11);
    Report("first picture, one 7168x2016 JPS, start to exit, whole process / bare decode of it", firstPicture, 11,
           "<= 1.30");
    bench::Ratios pages = bench::InterleavedRatios([&] { paging.RunViewer(); }, [&] { paging.RunBareDecode(); }, 7);
    Report("paging ten 3840x1080 JPS, start to exit, whole process / bare decode of the ten", pages, 7, "<= 1.30");

    Folder big(10, 7168, 2016);
    const struct {
        const Folder* folder;
        const char* screen;
        const char* what;
    } outputs[] = {{&paging, "1920x1080", "ten 3840x1080 JPS on 1920x1080"},
                   {&big, "3840x2160", "ten 7168x2016 JPS on 3840x2160"}};
    for (const auto& o : outputs)
        for (const char* resolution : {"native", "mode"}) {
            const std::vector<std::string> env = {std::string("OCULVIEW_SCREEN=") + o.screen,
                                                  std::string("OCULVIEW_RESOLUTION=") + resolution};
            bench::Ratios r =
                bench::InterleavedRatios([&] { o.folder->RunViewer(env); }, [&] { o.folder->RunBareDecode(); }, 7);
            const std::string what =
                std::string("paging ") + o.what + ", " + resolution + ", whole process / bare decode of the ten";
            Report(what.c_str(), r, 7, resolution == std::string("native") ? "<= 1.35" : "none, for comparison");
        }
    return 0;
}
