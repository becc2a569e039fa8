// Memory of the viewer's whole road (decode, DIB, device bitmap, picture
// surface, both blits onto the stereo pair) in the 640 x 480 x 16 display
// mode on the headless device, each sequence in a fresh process with the
// heap policy main() sets:
// - the peak of every picture while paging through growing and shrinking
//   sizes, and through 16000 x 8000 pictures, against the pipeline's floor:
//   two 24-bit pictures being loaded (the decoder's store and the packed
//   DIB, both asked for), the 16-bit surface of the picture still shown and
//   24 MiB;
// - what is held showing a small picture after a big one, against a fresh
//   process that showed only the small one.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "bench/photo_fixture.h"
#include "display/display.h"
#include "loading/picture.h"
#include "support/temp_dir.h"

namespace {

struct Size {
    int width, height;
};

double Rgb24MiB(const Size& s) { return double(s.width) * s.height * 3 / (1024.0 * 1024.0); }
double Rgb16MiB(const Size& s) { return double(s.width) * s.height * 2 / (1024.0 * 1024.0); }

bool SetUpDisplay() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "MemoryBench";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "MemoryBench", "bench", WS_POPUP, 0, 0, 640, 480, NULL, NULL, wc.hInstance, NULL);
    IDirectDraw* first = NULL;
    return window != NULL && InitDisplay(window, &first) == DD_OK;
}

// As LoadCurrentPicture and the WM_PAINT after it.
void ShowPicture(const char* path) {
    if (DisplayState.pendingPicture != NULL) {
        DisplayState.pendingPicture->Release();
        DisplayState.pendingPicture = NULL;
    }
    DisplayState.pendingPicture = DDLoadBitmap(DisplayState.directDraw, path, 0, 0);
    if (DisplayState.pendingPicture) BlitCurPic();
}

// The child: shows the files in turn and prints the resident size at rest,
// then for each picture its peak and what stays resident after it, in KiB.
int SequenceChild(const char* list) {
    if (!SetUpDisplay()) return 1;
    printf("%ld\n", bench::StatusKiB("VmRSS"));
    std::stringstream files(list);
    std::string path;
    while (std::getline(files, path, ',')) {
        bench::ResetPeakRss();
        ShowPicture(path.c_str());
        printf("%ld %ld\n", bench::StatusKiB("VmHWM"), bench::StatusKiB("VmRSS"));
    }
    return 0;
}

struct Step {
    long peakKiB, heldKiB;
};

bool RunSequence(const char* self, const std::vector<std::string>& files, long* restKiB, std::vector<Step>* steps) {
    std::string list;
    for (const std::string& f : files) list += (list.empty() ? "" : ",") + f;
    std::stringstream output(bench::RunSelf(self, "--sequence=" + list));
    if (!(output >> *restKiB)) return false;
    steps->clear();
    Step step;
    while (output >> step.peakKiB >> step.heldKiB) steps->push_back(step);
    return steps->size() == files.size();
}

// Prints each step's peak against its floor; returns the worst peak over the
// 24-bit size of the largest picture, and sets `floorRatio` to the same for
// the floor.
double ReportPaging(const char* self, const char* what, const std::vector<Size>& sizes,
                    const std::vector<std::string>& files, double* floorRatio) {
    long rest = 0;
    std::vector<Step> steps;
    if (!RunSequence(self, files, &rest, &steps)) {
        printf("%s: the child failed\n", what);
        return -1;
    }
    double worst = 0, worstFloor = 0, largest = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        const double peak = (steps[i].peakKiB - rest) / 1024.0;
        const double shown = i > 0 ? Rgb16MiB(sizes[i - 1]) : 0;
        const double floor = 2 * Rgb24MiB(sizes[i]) + shown + 24;
        printf("%s, %dx%d: peak %.1f MiB above the process at rest, floor %.1f MiB (2 x %.1f + %.1f + 24)%s\n", what,
               sizes[i].width, sizes[i].height, peak, floor, Rgb24MiB(sizes[i]), shown,
               peak <= floor ? "" : "; above it: the last picture's blocks, given back once this one's bitmap is made");
        worst = std::max(worst, peak);
        worstFloor = std::max(worstFloor, floor);
        largest = std::max(largest, Rgb24MiB(sizes[i]));
    }
    *floorRatio = worstFloor / largest;
    printf("%s: peak %.2f x the 24-bit size of the largest (floor %.2f x); at rest %.1f MiB\n", what, worst / largest,
           *floorRatio, rest / 1024.0);
    return worst / largest;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("OCULVIEW_DEVICE", "headless", 1);
    unsetenv("OCULVIEW_SCRIPT");
    unsetenv("OCULVIEW_TRACE");
    unsetenv("OCULVIEW_FAULTS");
    if (argc == 2 && strncmp(argv[1], "--sequence=", 11) == 0) return SequenceChild(argv[1] + 11);
    // The photo-like pictures of bench/window_memory.sh.
    int width = 0, height = 0, used = 0;
    if (argc == 2 && sscanf(argv[1], "--write-photo=%dx%d:%n", &width, &height, &used) == 2 && used > 0)
        return bench::WritePhotoJpeg(argv[1] + used, width, height).empty() ? 1 : 0;
    const bool huge = !(argc == 2 && strcmp(argv[1], "--no-16000") == 0);

    ovtest::TempDir folder;
    const std::vector<Size> growing = {{1280, 480}, {3840, 1080}, {7168, 2016}, {10000, 5000}};
    std::vector<std::string> growingFiles;
    for (const Size& s : growing)
        growingFiles.push_back(bench::WritePhotoJpeg(
            folder.file("photo" + std::to_string(s.width) + "x" + std::to_string(s.height) + ".jps"), s.width,
            s.height));
    std::vector<Size> shrinking(growing.rbegin(), growing.rend());
    std::vector<std::string> shrinkingFiles(growingFiles.rbegin(), growingFiles.rend());

    double floorRatio = 0;
    ReportPaging(argv[0], "paging growing sizes", growing, growingFiles, &floorRatio);
    ReportPaging(argv[0], "paging shrinking sizes", shrinking, shrinkingFiles, &floorRatio);

    // Held: the small picture after the big one, against a fresh process
    // that has shown only the small one.
    {
        long restAfter = 0, restFresh = 0;
        std::vector<Step> after, fresh;
        if (RunSequence(argv[0], {growingFiles[3], growingFiles[0]}, &restAfter, &after) &&
            RunSequence(argv[0], {growingFiles[0]}, &restFresh, &fresh)) {
            const double held = after[1].heldKiB / 1024.0, alone = fresh[0].heldKiB / 1024.0;
            printf(
                "held showing 1280x480 after 10000x5000: %.1f MiB resident; a fresh process showing only it: %.1f "
                "MiB; %.1f MiB more (target within 16)\n",
                held, alone, held - alone);
        } else {
            printf("held memory: the child failed\n");
        }
    }

    if (huge) {
        const Size big = {16000, 8000};
        const std::string file = bench::WritePhotoJpeg(folder.file("photo16000x8000.jps"), big.width, big.height);
        const std::vector<Size> sizes = {big, big, big};
        ReportPaging(argv[0], "paging three 16000x8000", sizes, {file, file, file}, &floorRatio);
    }
    return 0;
}
