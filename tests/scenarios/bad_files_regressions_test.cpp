// Every input a fuzz target ever failed on (tests/corpus/regressions/TARGET/)
// fed again to the same entry point, and the fuzz seeds checked to be the
// sound files they are meant to be: a seed the loader refuses would start the
// fuzzer from nothing.
//
// Each input runs in a child process, so that a crash, a sanitizer report or
// an exit from the JPEG library is seen as that and not as the end of the
// test program.
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/fuzz_entries.h"
#include "fuzz/fuzz_setup.h"
#include "fuzz/mpo_entry.h"
#include "support/paths.h"

namespace {

// Two groups of tests share the folder listing and byte reading here. The saved inputs become test
// parameters: a subfolder's name picks the entry point, its files supply the bytes, and a child's
// exit status carries the verdict back to the test body. The seeds are read in the test process
// itself, after the fixture's setup, and go straight to the loaders. A folder that cannot be
// opened lists as empty, which leaves the regression suite without cases but fails the seed tests,
// since those assert that they found something.
std::vector<std::string> List(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            if (name != "." && name != ".." && name != "README.md") names.push_back(name);
        }
        closedir(dir);
    }
    // readdir promises no order, so sorting keeps the cases in the same order from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

// A file that cannot be opened gives an empty string, just as an empty file does. Zero bytes
// inside the data are kept.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string RegressionDir() { return ovtest::SourceDir() + "/tests/corpus/regressions"; }
std::string SeedDir() { return ovtest::SourceDir() + "/tests/fuzz/seeds"; }

struct Case {
    std::string target;
    std::string file;
};

// A plain file lying beside the target folders is listed as a target too, but opendir fails on it
// and so it adds no case.
std::vector<Case> RegressionCases() {
    std::vector<Case> cases;
    for (const std::string& target : List(RegressionDir()))
        for (const std::string& file : List(RegressionDir() + "/" + target)) cases.push_back({target, file});
    return cases;
}

// The name must match exactly. The -1 for an unknown one becomes exit status 99 in the child;
// "rescomp" never gets here because FeedInChild handles it first.
int Feed(const std::string& target, const std::string& bytes) {
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (target == "bmp_file") return ovfuzz::FeedBmpFile(data, bytes.size());
    if (target == "packed_dib") return ovfuzz::FeedPackedDib(data, bytes.size());
    if (target == "module") return ovfuzz::FeedModuleFile(data, bytes.size());
    if (target == "jps") return ovfuzz::FeedJps(data, bytes.size());
    if (target == "mpo") return ovfuzz::FeedMpo(data, bytes.size());
    if (target == "path_text") return ovfuzz::FeedPathText(data, bytes.size());
    if (target == "script") return ovfuzz::FeedScript(data, bytes.size());
    if (target == "trace_text") return ovfuzz::FeedTraceText(data, bytes.size());
    if (target == "desktop_entry") return ovfuzz::FeedDesktopEntry(data, bytes.size());
    return -1;
}

// The exit status of the child that fed the input; 128 + signal when killed.
int FeedInChild(const std::string& target, const std::string& path) {
    std::string bytes = ReadBytes(path);
    if (target == "rescomp") {
        // The compiler's parser through the compiler itself.
        std::string command = ovtest::RescompBinary() + " --dll '" + path + "' -o /dev/null > /dev/null 2>&1";
        int status = std::system(command.c_str());
        // Status 1, the compiler's refusal of the input, counts as handled and becomes 0. A crash
        // stays visible either way: the shell reports a child killed by signal 11 as 139, and a
        // shell that is itself killed by it gives 128 + 11, also 139.
        return WIFEXITED(status) ? (WEXITSTATUS(status) == 1 ? 0 : WEXITSTATUS(status)) : 128 + WTERMSIG(status);
    }
    pid_t child = fork();
    if (child == 0) {
        ovfuzz::SetUpLayer();
        // _exit skips the exit handlers and stream buffers inherited from the test program, which
        // would otherwise run or be flushed a second time.
        _exit(Feed(target, bytes) == 0 ? 0 : 99);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class Regression : public ::testing::TestWithParam<Case> {};
// With no saved inputs the parameter list is empty, which GoogleTest would report as a failure
// without this line.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Regression);

TEST_P(Regression, TheInputIsHandledWithoutCrashing) {
    const Case& c = GetParam();
    int status = FeedInChild(c.target, RegressionDir() + "/" + c.target + "/" + c.file);
    // Checked first, so that a folder Feed does not know is reported as such and not as a bad
    // status.
    ASSERT_NE(status, 99) << "no entry point for the folder " << c.target;
    // The JPEG library ends the process with status 1 on a fatal error, as
    // it does in the viewer.
    if (c.target == "jps") {
        EXPECT_TRUE(status == 0 || status == 1) << c.file << ": status " << status;
    } else {
        EXPECT_EQ(status, 0) << c.file;
    }
}

// GoogleTest takes only letters, digits and underscores here, so x-1.bmp under bmp_file becomes
// bmp_file_x_1_bmp. Names must stay distinct after the replacement: a-b and a.b in one folder
// would clash.
std::string RegressionName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.target + "_" + info.param.file;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

// The folders are read when the program starts, so a newly saved input becomes a test without a
// rebuild.
INSTANTIATE_TEST_SUITE_P(Saved, Regression, ::testing::ValuesIn(RegressionCases()), RegressionName);

class FuzzSeeds : public ::testing::Test {
protected:
    void SetUp() override { ovfuzz::SetUpLayer(); }
};

TEST_F(FuzzSeeds, EveryPictureSeedLoadsAsFileAndAsPackedDib) {
    std::vector<std::string> bmps = List(SeedDir() + "/bmp");
    ASSERT_FALSE(bmps.empty());
    // Both bitmaps of each seed are deleted in the loop, so the count must be back at this value
    // at the end.
    size_t before = ov::gdi::LiveObjectCount();
    for (const std::string& name : bmps) {
        std::string bytes = ReadBytes(SeedDir() + "/bmp/" + name);
        const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
        HBITMAP file = ov::gdi::LoadDibSection(data, bytes.size(), true);
        EXPECT_NE(file, nullptr) << name;
        if (file) DeleteObject(file);

        // The last four characters, ".bmp", are replaced: x.bmp is paired with x.dib.
        std::string dib = ReadBytes(SeedDir() + "/dib/" + name.substr(0, name.size() - 4) + ".dib");
        // A BITMAPFILEHEADER takes 14 bytes, so the comparison starts at the info header.
        ASSERT_EQ(dib, bytes.substr(14)) << name << ": the packed DIB seed is the file without its header";
        HDC screen = GetDC(NULL);
        const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
        ov::dib::Layout layout;
        ov::dib::TableSource table;
        table.limit = dib.size();
        ASSERT_TRUE(ov::dib::ParseLayout(reinterpret_cast<const uint8_t*>(dib.data()), dib.size(), table, &layout))
            << name;
        // In a packed DIB the pixels follow the colour table, so the end of the table is where the
        // bits for CBM_INIT start.
        HBITMAP bitmap =
            CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, dib.data() + layout.tableEnd, info, DIB_RGB_COLORS);
        ReleaseDC(NULL, screen);
        EXPECT_NE(bitmap, nullptr) << name;
        if (bitmap) DeleteObject(bitmap);
    }
    EXPECT_EQ(ov::gdi::LiveObjectCount(), before);
}

TEST_F(FuzzSeeds, EveryModuleSeedHoldsTheDialogAndAReadableVersion) {
    std::vector<std::string> modules = List(SeedDir() + "/module");
    ASSERT_FALSE(modules.empty());
    for (const std::string& name : modules) {
        std::string bytes = ReadBytes(SeedDir() + "/module/" + name);
        ov::resources::ResourceImage image;
        DWORD error = 0;
        ASSERT_TRUE(ov::resources::ParseModuleImage(std::vector<uint8_t>(bytes.begin(), bytes.end()), &image, &error))
            << name << " error " << error;
        // Looked up by type, id and language; 5 is the Win32 resource type for dialogs, and 16
        // below is the one for version data.
        const ov::resources::ResourceEntry* dialog =
            ov::resources::FindEntry(image, MAKEINTRESOURCE(5), MAKEINTRESOURCE(101), 0x0407);
        ASSERT_NE(dialog, nullptr) << name;
        ov::resources::DialogTemplate parsed;
        EXPECT_TRUE(ov::resources::ParseDialogTemplate(image.Data(*dialog), dialog->size, &parsed)) << name;
        EXPECT_GE(parsed.items.size(), 2u) << name;
        const ov::resources::ResourceEntry* version =
            ov::resources::FindEntry(image, MAKEINTRESOURCE(16), MAKEINTRESOURCE(1), 0x0407);
        ASSERT_NE(version, nullptr) << name;
        ov::resources::VersionNode root;
        EXPECT_TRUE(ov::resources::ReadVersionRoot(ov::resources::ByteView(image.Data(*version), version->size), &root))
            << name;
    }
}

}  // namespace
