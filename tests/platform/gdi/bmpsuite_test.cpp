// The BMP conformance suite: every file is loaded in a child process, so
// that a crash or a hang is counted instead of ending the run.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <map>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/pixel_format.h"
#include "support/paths.h"

namespace {

std::string Suite() { return ovtest::DataDir() + "/bmpsuite/"; }

// Rows run from top to bottom without padding, four bytes per pixel, so pixel (x, y) starts at (y
// * width + x) * 4.
struct Reference {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// Any PNG the suite uses (palette, grey, 16-bit, alpha) as 8-bit RGBA,
// without colour management.
bool ReadReference(const std::string& path, Reference* ref) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so a damaged file ends in the same
    // cleanup as a failed allocation. The test of info comes first because the jump buffer belongs
    // to a png structure that must exist.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    // These four transformations bring every colour type to four 8-bit channels: palettes and
    // small greys are expanded, 16-bit samples reduced, grey copied to three channels, and opaque
    // alpha added where there is none. The buffer below is sized for exactly that, so dropping one
    // would break the row layout.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    // Has to follow the transformations and precede the reading, since it fixes the row format
    // they produce.
    png_read_update_info(png, info);
    ref->width = int(png_get_image_width(png, info));
    ref->height = int(png_get_image_height(png, info));
    ref->rgba.assign(size_t(ref->width) * size_t(ref->height) * 4, 0);
    std::vector<png_bytep> rows(size_t(ref->height));
    // The row pointers lead into ref->rgba, which therefore must not be resized until the image
    // has been read.
    for (int y = 0; y < ref->height; ++y) rows[size_t(y)] = &ref->rgba[size_t(y) * size_t(ref->width) * 4];
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

// Channels the loader widens from fewer (or narrows from more) than 8 bits
// may differ from a reference scaled to full range by 1.
int Tolerance(const ov::Pixmap& p) {
    // Only 16 and 32-bit pictures are described by masks; the other depths must match exactly.
    if (p.bpp != 16 && p.bpp != 32) return 0;
    for (uint32_t mask : p.masks) {
        ov::pixels::Channel c(mask);
        // One channel of another width is enough to loosen the whole picture: 5-6-5 gives a
        // tolerance of 1, 8-8-8 gives 0.
        if (c.bits != 8) return 1;
    }
    return 0;
}

// First difference from the reference, or empty when they match.
std::string Compare(const ov::Pixmap& p, const Reference& ref) {
    // Must come first, because the loop uses the picture's coordinates to index the reference.
    if (p.width != ref.width || p.height != ref.height)
        return "size " + std::to_string(p.width) + "x" + std::to_string(p.height) + " vs " + std::to_string(ref.width) +
               "x" + std::to_string(ref.height);
    int tolerance = Tolerance(p);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            // ReadRgb returns 0xRRGGBB, so the shifts 16, 8 and 0 below pick red, green and blue
            // in the order of the reference bytes.
            uint32_t got = ov::ReadRgb(p, x, y);
            const uint8_t* want = &ref.rgba[(size_t(y) * size_t(ref.width) + size_t(x)) * 4];
            if (want[3] == 0) continue;  // a transparent reference pixel has no colour to match
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(got >> (16 - 8 * c) & 255) - int(want[c])) > tolerance) {
                    char text[96];
                    std::snprintf(text, sizeof text, "pixel %d,%d: %06X vs %02X%02X%02X alpha %02X", x, y, got, want[0],
                                  want[1], want[2], want[3]);
                    return text;
                }
        }
    return "";
}

// These double as exit codes of the child. They start at 10 so that an ordinary exit with 0 or 1
// is not mistaken for a result.
enum Outcome { kRefused = 10, kMatching = 11, kMismatch = 12, kLoaded = 13, kCrashed = 14, kHung = 15 };

// The detail is what the child wrote about its comparisons, or the parent's own account of a
// signal or an unexpected exit.
struct Result {
    Outcome outcome;
    std::string detail;
};

// Loads `file` in a child; with references given, the loaded picture must
// match one of them.
Result LoadInChild(const std::string& file, const std::vector<std::string>& refs) {
    int channel[2];
    if (pipe(channel) != 0) return {kCrashed, "no pipe"};
    pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // The pending alarm kills a child that is still running after 20 seconds; the parent
        // recognises SIGALRM and reports kHung.
        alarm(20);
        std::string detail;
        int code = kRefused;
        HANDLE bitmap =
            LoadImageA(nullptr, (Suite() + file).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
        if (bitmap) {
            const ov::Pixmap* p = ov::gdi::BitmapPixels(static_cast<HBITMAP>(bitmap));
            // With references the verdict starts as a mismatch, and the first one that matches
            // turns it round. A reference that cannot be read only adds to the detail, so it never
            // counts as a match.
            code = refs.empty() ? kLoaded : kMismatch;
            for (const std::string& name : refs) {
                Reference ref;
                if (!ReadReference(Suite() + "ref/" + name, &ref)) {
                    detail += name + ": unreadable; ";
                    continue;
                }
                std::string difference = Compare(*p, ref);
                if (difference.empty()) {
                    code = kMatching;
                    break;
                }
                detail += name + ": " + difference + "; ";
            }
            if (!DeleteObject(bitmap)) code = kCrashed;
        }
        if (write(channel[1], detail.data(), detail.size()) < 0) code = kCrashed;
        // Leaves without exit handlers or flushing stdio, so the forked copy does not repeat
        // output buffered by the test program or run its shutdown.
        _exit(code);
    }
    // The parent has to give up its own write end, or the read loop would never see the end of the
    // pipe.
    close(channel[1]);
    // The pipe is drained before waitpid. The other way round, a child with more text than the
    // pipe holds would block in write while the parent waited for it to exit.
    std::string detail;
    char buffer[256];
    ssize_t n;
    while ((n = read(channel[0], buffer, sizeof buffer)) > 0) detail.append(buffer, size_t(n));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return {WTERMSIG(status) == SIGALRM ? kHung : kCrashed, strsignal(WTERMSIG(status))};
    int code = WEXITSTATUS(status);
    // An exit that did not come from the child code above, such as one forced by a runtime
    // checker, counts as a crash.
    if (code < kRefused || code > kHung) return {kCrashed, "exit status " + std::to_string(code)};
    return {Outcome(code), detail};
}

// File names are relative to the suite folder and references to its ref folder. Without references
// a file can only be judged on whether it loads.
struct Entry {
    std::string file, cls, inSubset, expected;
    std::vector<std::string> refs;
};

std::vector<Entry> Manifest() {
    std::vector<Entry> entries;
    std::ifstream in(Suite() + "manifest.tsv");
    std::string line;
    std::getline(in, line);  // column names
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, '\t')) fields.push_back(cell);
        // Lines with fewer columns are filled up with empty strings, so the fixed indexes below
        // exist.
        fields.resize(6);
        Entry e{fields[0], fields[1], fields[2], fields[3], {}};
        std::stringstream refs(fields[4]);
        std::string ref;
        // The column is split at white space, and words that do not end in .png are passed over.
        while (refs >> ref)
            if (ref.size() > 4 && ref.compare(ref.size() - 4, 4, ".png") == 0) e.refs.push_back(ref);
        entries.push_back(e);
    }
    // These files are added by hand with a class of their own; only valid.1.bmp is expected to
    // load.
    const char* extras[] = {"bmp-line-overflow.bmp", "bug775242.bmp",      "bug776694.bmp", "bug777315.bmp",
                            "cve-2015-4491.bmp",     "decodecolormap.bmp", "invalid.1.bmp", "valid.1.bmp"};
    for (const char* name : extras) {
        bool valid = std::string(name) == "valid.1.bmp";
        entries.push_back(Entry{std::string("extra/") + name, "extra", valid ? "yes" : "no", "", {}});
    }
    return entries;
}

TEST(BmpSuite, EveryFileLoadsAsTheManifestSaysAndNothingCrashes) {
    std::vector<Entry> entries = Manifest();
    // Eight entries are always there from the extras, so a missing manifest would otherwise pass
    // unnoticed with a very short list.
    ASSERT_GE(entries.size(), 99u) << "manifest not found under " << Suite();
    // Embedded colour profiles are not applied; this file's pixels only
    // look like its reference through its profile.
    const std::string profileDependent = "q/rgb24prof2.bmp";
    int matching = 0, loaded = 0, mismatching = 0, refused = 0, crashed = 0;
    std::string loadedNames;
    std::map<std::string, std::array<int, 5>> byClass;  // matching, loaded, not matching, refused, crashed
    for (const Entry& e : entries) {
        // Only pictures that must load are compared; a bad file that loads
        // is compared where the manifest names a reference.
        bool mustLoad =
            e.cls == "g" || (e.cls == "q" && e.inSubset == "yes") || (e.cls == "extra" && e.inSubset == "yes");
        // Class b falls under neither rule: such a file may load or be refused, but it must not
        // crash, hang or differ from its reference.
        bool mustRefuse =
            (e.cls == "q" && e.inSubset == "no") || e.cls == "x" || (e.cls == "extra" && e.inSubset == "no");
        Result r = LoadInChild(e.file, e.refs);
        // A class seen for the first time gets a row of zeros. Hung files share the last column
        // with crashed ones.
        std::array<int, 5>& row = byClass[e.cls];
        ++row[r.outcome == kMatching   ? 0
              : r.outcome == kLoaded   ? 1
              : r.outcome == kMismatch ? 2
              : r.outcome == kRefused  ? 3
                                       : 4];
        switch (r.outcome) {
        case kMatching:
            ++matching;
            break;
        case kLoaded:
            ++loaded;
            loadedNames += " " + e.file;
            break;
        case kRefused:
            ++refused;
            break;
        case kMismatch:
            ++mismatching;
            break;
        default:
            ++crashed;
            break;
        }
        EXPECT_TRUE(r.outcome != kCrashed && r.outcome != kHung) << e.file << " crashed or hung: " << r.detail;
        // Tested ahead of mustLoad so that this file has to load but is not required to match.
        if (e.file == profileDependent) {
            EXPECT_TRUE(r.outcome == kMatching || r.outcome == kMismatch) << e.file;
        } else if (mustLoad) {
            // Loading alone is enough only where there is no reference to compare with.
            EXPECT_TRUE(r.outcome == kMatching || (e.refs.empty() && r.outcome == kLoaded))
                << e.file << " " << r.outcome << " " << r.detail;
        }
        if (mustRefuse) {
            EXPECT_EQ(r.outcome, kRefused) << e.file;
        }
        if (e.cls == "b") {
            EXPECT_NE(r.outcome, kMismatch) << e.file << " loaded wrongly: " << r.detail;
        }
    }
    std::printf(
        "bmpsuite: %d loaded and matching, %d loaded without a reference, %d loaded not matching, "
        "%d refused, %d crashed (of %zu)\n",
        matching, loaded, mismatching, refused, crashed, entries.size());
    std::printf("class   matching  loaded-no-ref  not-matching  refused  crashed\n");
    for (const auto& [cls, row] : byClass)
        std::printf("%-7s %8d  %13d  %12d  %7d  %7d\n", cls.c_str(), row[0], row[1], row[2], row[3], row[4]);
    std::printf("loaded without a reference:%s\n", loadedNames.c_str());
    EXPECT_EQ(crashed, 0);
}

}  // namespace
