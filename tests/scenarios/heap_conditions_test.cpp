// The viewer pages pictures as it always does under the conditions users
// run programs in: another allocator preloaded in place of the C library's,
// and a cap on the address space at twice what it needs. Each run's
// captures are held against a run of the same folder as it comes.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/image.h"
#include "support/scenario.h"

namespace {

using ovtest::Image;
using ovtest::RunResult;
using ovtest::Scenario;

// A small JPS, then the big 7168 x 2016 one (the step that needs the most
// memory at once), a smaller one and a BMP.
struct Picture {
    const char* name;
    int width, height;
    uint32_t left, right;
};
const Picture kPictures[] = {
    {"a.jps", 1280, 480, 0xC030C0, 0x808080},
    {"b.jps", 7168, 2016, 0x30C030, 0x3030C0},
    {"c.jps", 3840, 1080, 0xC0C030, 0x30C0C0},
    {"d.bmp", 64, 32, 0xC03030, 0xC03030},
};
constexpr int kPictureCount = int(sizeof kPictures / sizeof kPictures[0]);

void WritePictures(Scenario& s) {
    for (const Picture& p : kPictures) {
        Image image(p.width, p.height, p.left);
        for (int y = 0; y < p.height; ++y)
            for (int x = p.width / 2; x < p.width; ++x) image.set(x, y, p.right);
        if (std::string(p.name).back() == 'p')
            ovtest::WriteBmp24(s.path(p.name), image);
        else
            ovtest::WriteJpeg(s.path(p.name), image);
    }
}

// Every picture in turn, its eyes captured as "<tag>-<n>.png".
std::string PagingScript(const Scenario& s, const std::string& tag) {
    std::string script;
    for (int i = 0; i < kPictureCount; ++i) {
        if (i > 0) script += "key NEXT\n";
        script += "eyes " + s.work(tag + "-" + std::to_string(i) + ".png") + "\n";
    }
    return script + "close\n";
}

// Runs the viewer of the folder, started through `launcher` (a program and
// its arguments before the viewer's path) where one is given, capturing as
// `tag`.
RunResult Page(Scenario& s, const std::string& tag, const std::vector<std::string>& launcher = {}) {
    s.script(PagingScript(s, tag)).timeoutSeconds(120);
    if (!launcher.empty()) {
        std::vector<std::string> args(launcher.begin() + 1, launcher.end());
        args.push_back(s.viewer());
        s.program(launcher[0]).args(args);
    }
    return s.run();
}

// Each capture of run `tag` shows what the plain run showed, pixel for pixel.
void ExpectTheSamePictures(const Scenario& s, const std::string& tag, const RunResult& r) {
    for (int i = 0; i < kPictureCount; ++i) {
        Image plain, got;
        ASSERT_TRUE(ovtest::ReadPng(s.work("plain-" + std::to_string(i) + ".png"), &plain));
        ASSERT_TRUE(ovtest::ReadPng(s.work(tag + "-" + std::to_string(i) + ".png"), &got))
            << kPictures[i].name << " not captured\n"
            << r.describe();
        EXPECT_TRUE(got.width == plain.width && got.rgb == plain.rgb)
            << kPictures[i].name << " looks different under " << tag;
    }
}

bool IsFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

TEST(HeapConditions, AnotherAllocatorPreloadedPagesEveryPicture) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator must be the process's first; the plain build runs this";
#endif
    std::string jemalloc;
    for (const char* path :
         {"/usr/lib/x86_64-linux-gnu/libjemalloc.so.2", "/usr/lib/aarch64-linux-gnu/libjemalloc.so.2",
          "/usr/lib64/libjemalloc.so.2", "/usr/lib/libjemalloc.so.2"})
        if (IsFile(path)) jemalloc = path;
    if (jemalloc.empty()) GTEST_SKIP() << "libjemalloc.so.2 is not installed (Debian package libjemalloc2)";
    Scenario s;
    WritePictures(s);
    RunResult plain = Page(s, "plain");
    ASSERT_EQ(plain.exitStatus, 0) << plain.describe();
    s.env("LD_PRELOAD", jemalloc);
    RunResult r = Page(s, "jemalloc");
    EXPECT_EQ(r.exitStatus, 0) << r.describe();
    EXPECT_EQ(r.stdErr, "");
    ExpectTheSamePictures(s, "jemalloc", r);
}

TEST(HeapConditions, AnAddressSpaceCapAtTwiceThePeakOrAboveShowsEveryPicture) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory alone needs far more address space than the cap";
#endif
    Scenario s;
    WritePictures(s);
    RunResult plain = Page(s, "plain");
    ASSERT_EQ(plain.exitStatus, 0) << plain.describe();
    ASSERT_GT(plain.peakResidentKiB, 0);
    // Twice the need, and more: helper threads' arenas once took address
    // space that a larger cap left free and a smaller one refused, so that
    // the viewer failed at 190 to 256 MiB and worked at 170.
    for (double times : {2.0, 2.5, 3.0, 4.0}) {
        const long long cap = (long long)(times * double(plain.peakResidentKiB)) * 1024;
        const std::string tag = "cap" + std::to_string(int(times * 10));
        SCOPED_TRACE(tag + ": " + std::to_string(cap >> 20) + " MiB, peak " +
                     std::to_string(plain.peakResidentKiB >> 10) + " MiB");
        RunResult r = Page(s, tag, {"/usr/bin/prlimit", "--as=" + std::to_string(cap), "--"});
        EXPECT_EQ(r.exitStatus, 0) << r.describe();
        EXPECT_EQ(r.debugOutput.find("Can't"), std::string::npos) << r.describe();
        ExpectTheSamePictures(s, tag, r);
    }
}

}  // namespace
