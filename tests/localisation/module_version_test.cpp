// Reading a module's file version, and what a module without a readable
// version counts as.
#include <malloc.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "localisation/resource_module.h"
#include "platform/faults/faults.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/paths.h"
#include "support/paths.h"
#include "support/temp_dir.h"

#if defined(__SANITIZE_ADDRESS__)
#define OV_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OV_TEST_ASAN 1
#endif
#endif
#ifdef OV_TEST_ASAN
// The sanitizer runtime's own count (GCC installs no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Bytes the heap holds for the process right now.
size_t HeapInUse() {
#ifdef OV_TEST_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// A resource-only module built the way a translator builds one.
std::string BuildModule(const ovtest::TempDir& dir, const std::string& name, const char* version) {
    std::string script = dir.file(name + ".rc");
    std::string rc = "1 DIALOG 0, 0, 100, 50\nCAPTION \"x\"\nBEGIN\n    DEFPUSHBUTTON \"OK\", 1, 10, 10, 50, 14\nEND\n";
    if (version) {
        rc += std::string("1 VERSIONINFO\nFILEVERSION ") + version + "\nPRODUCTVERSION 9,9,9,9\nBEGIN\nEND\n";
    }
    ovtest::WriteFile(script, rc);
    std::string output = dir.file(name);
    std::string command = ovtest::RescompBinary() + " --dll '" + script + "' -o '" + output + "' 2>&1";
    int status = system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    return ov::ToWindowsPath(output);
}

TEST(GetModuleVersion, ReadsBothFileVersionWords) {
    ovtest::TempDir dir;
    std::string module = BuildModule(dir, "OCULV_de.dll", "1,0,12,7");
    DWORD ms = 0, ls = 0;
    ASSERT_TRUE(GetModuleVersion(module.c_str(), &ms, &ls));
    EXPECT_EQ(ms, 0x00010000u);
    EXPECT_EQ(ls, 0x000C0007u);
}

TEST(GetModuleVersion, NoMemoryForTheBlockMeansNoVersion) {
    ovtest::TempDir dir;
    std::string module = BuildModule(dir, "OCULV_de.dll", "1,0,9,0");
    ov::SetFaults("GlobalAlloc");
    DWORD ms = 7, ls = 7;
    EXPECT_FALSE(GetModuleVersion(module.c_str(), &ms, &ls));
    ov::SetFaults("");
    EXPECT_EQ(ms, 0u);
    EXPECT_EQ(ls, 0u);
}

TEST(GetModuleVersion, AModuleWithoutVersionResourceHasNone) {
    ovtest::TempDir dir;
    std::string module = BuildModule(dir, "OCULV_de.dll", nullptr);
    DWORD ms = 7, ls = 7;
    EXPECT_FALSE(GetModuleVersion(module.c_str(), &ms, &ls));
    EXPECT_EQ(ms, 0u);
    EXPECT_EQ(ls, 0u);
}

// The version calls keep nothing about a block once its memory is gone: a
// thousand blocks filled, queried and freed leave the heap where it was.
TEST(GetModuleVersion, FilledBlocksLeaveNothingBehind) {
    ovtest::TempDir dir;
    std::string module = BuildModule(dir, "OCULV_de.dll", "1,0,9,0");
    DWORD size = GetFileVersionInfoSizeA(module.c_str(), nullptr);
    ASSERT_GT(size, 0u);
    auto fillAll = [&](int count) {
        std::vector<std::unique_ptr<uint8_t[]>> blocks;
        for (int i = 0; i < count; ++i) {
            blocks.emplace_back(new uint8_t[size]);
            ASSERT_TRUE(GetFileVersionInfoA(module.c_str(), 0, size, blocks.back().get()));
            VS_FIXEDFILEINFO* info = nullptr;
            UINT length = 0;
            ASSERT_TRUE(VerQueryValueA(blocks.back().get(), "\\", reinterpret_cast<LPVOID*>(&info), &length));
            EXPECT_EQ(info->dwFileVersionLS, 0x00090000u);
        }
    };
    fillAll(10);  // whatever the layer caches for the file
    size_t before = HeapInUse();
    fillAll(1000);
    size_t after = HeapInUse();
    EXPECT_LT(after, before + 4096) << "the version calls hold " << after - before << " bytes for freed blocks";
}

// This test program carries no version of its own, like a viewer whose
// version cannot be read: two missing versions are both 0, and still no
// module is taken on them.
TEST(LoadResourceModule, TwoUnreadableVersionsDoNotMatch) {
    ovtest::TempDir dir;
    BuildModule(dir, "OCULV_de.dll", nullptr);
    std::string program = dir.file("oculview");
    ov::SetProgramPath(program.c_str());
    setenv("OCULVIEW_LANGID", "0x0407", 1);
    HINSTANCE instance = ov::ProgramInstance();
    LoadResourceModule(instance, "OCULV");
    unsetenv("OCULVIEW_LANGID");
    EXPECT_EQ(ResourceModule, instance);
    EXPECT_EQ(LanguageModule, nullptr);
    FreeResourceModule();
    EXPECT_EQ(ResourceModule, instance) << "the program's own resources stay";
}

}  // namespace
