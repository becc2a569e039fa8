// LoadLibraryA and the resource calls over hand-made PE and ELF files.
#include <cstring>

#include <gtest/gtest.h>

#include "platform/kernel/modules.h"
#include "platform/resources/resource_lookup.h"
#include "platform/win32.h"
#include "rsrc_fixture.h"
#include "support/temp_dir.h"

namespace {

using fixture::Bytes;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The version block has to stay last, because the test for a module without a version removes it
// with `pop_back`. Dialog 101 alone sets a language, which lets the lookups show that a resource
// is found without naming it.
std::vector<fixture::Resource> SampleResources() {
    std::vector<fixture::Resource> r(4);
    r[0].typeId = 2;
    r[0].name = "IDB_OCULLOGO";
    r[0].data = Text("bitmap bytes");
    r[1].typeId = 5;
    r[1].nameId = 101;
    r[1].language = 0x0407;
    r[1].data = Text("dialog 101");
    r[2].typeId = 5;
    r[2].nameId = 103;
    r[2].data = Text("dialog 103");
    r[3].typeId = 16;
    r[3].nameId = 1;
    r[3].data = fixture::VersionBlock(0x00010000, 0x00090000, "FileVersion", "1.0.9.0");
    return r;
}

std::string WriteModule(const ovtest::TempDir& dir, const std::string& name, const Bytes& bytes) {
    std::string path = dir.file(name);
    ovtest::WriteFile(path, std::string(bytes.begin(), bytes.end()));
    return path;
}

// Turns slashes into backslashes, so the calls are tested with the path style Windows programs
// pass.
std::string Windows(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// Pairs a wrapper with the base address its tree must be built for. Data entries store addresses,
// so a PE tree built with base 0 would point away from its own data.
struct Container {
    const char* name;
    Bytes (*wrap)(const Bytes&, size_t*);
    uint32_t baseRva;
};

class EveryContainer : public ::testing::TestWithParam<Container> {};

TEST_P(EveryContainer, LoadLibraryFindsEveryResourceByIdAndName) {
    ovtest::TempDir dir;
    Bytes tree = fixture::BuildTree(SampleResources(), GetParam().baseRva);
    std::string path = WriteModule(dir, "OCULV_de.dll", GetParam().wrap(tree, nullptr));

    HMODULE module = LoadLibraryA(Windows(path).c_str());
    ASSERT_NE(module, nullptr);
    // The module was opened by its backslash path but reports the one with slashes under which the
    // file was written.
    EXPECT_EQ(ov::ModulePosixPath(module), path);

    HRSRC dialog = FindResourceA(module, MAKEINTRESOURCEA(103), RT_DIALOG);
    ASSERT_NE(dialog, nullptr);
    // "dialog 103" is 10 bytes and is stored without a terminator, so the string below has to be
    // built with an explicit length.
    EXPECT_EQ(SizeofResource(module, dialog), 10u);
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(module, dialog)));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes, 10), "dialog 103");

    std::vector<uint8_t> found;
    // The stored name is in capitals; the lower-case query shows that names are compared without
    // regard to case.
    ASSERT_TRUE(ov::resources::FindResourceBytes(module, RT_BITMAP, "idb_ocullogo", &found));
    EXPECT_EQ(found, Text("bitmap bytes"));
    // A name that begins with # is a decimal id, so this finds the same entry as
    // MAKEINTRESOURCEA(101).
    ASSERT_TRUE(ov::resources::FindResourceBytes(module, RT_DIALOG, "#101", &found));
    EXPECT_EQ(found, Text("dialog 101"));

    // The two errors tell which level failed: dialogs exist but none has id 102, while there is no
    // icon type at all. Each error is read before another call can change it.
    EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCEA(102), RT_DIALOG), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCEA(1), RT_ICON), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
    EXPECT_FALSE(ov::resources::FindResourceBytes(module, RT_BITMAP, "IDB_OTHER", &found));

    // Released last, since `bytes` points to memory obtained through the module.
    EXPECT_TRUE(FreeLibrary(module));
}

// Each container brings its own base address, and its name becomes part of the test name.
INSTANTIATE_TEST_SUITE_P(Resources, EveryContainer,
                         ::testing::Values(Container{"pe", fixture::WrapInPe, fixture::kSectionRva},
                                           Container{"elf", fixture::WrapInElf, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Keeps two failures apart: no file at the path, and a file that is there but is no module. A null
// name and a handle that no load returned are refused as well.
TEST(LoadLibrary, FailsWithErrorForMissingAndForeignFiles) {
    ovtest::TempDir dir;
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA(dir.file("missing.dll").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

    std::string text = WriteModule(dir, "text.dll", Text("just some text, not a module"));
    EXPECT_EQ(LoadLibraryA(text.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));

    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(0x1234)));
}

TEST(LoadLibrary, ModuleWithoutResourcesLoadsButHoldsNone) {
    ovtest::TempDir dir;
    // Sixteen zero bytes form a resource directory with both counts 0, just enough to wrap.
    Bytes pe = fixture::WrapInPe(Bytes(16, 0), nullptr);
    // The optional header starts at 152 and its data directories 96 bytes further on. At 8 bytes
    // each, the third one, for resources, has its address at 264 and its size at 268. With both
    // zero the module still has to load, and only the lookup fails.
    fixture::Put32(&pe, 0x80 + 24 + 96 + 16, 0);  // no resource directory
    fixture::Put32(&pe, 0x80 + 24 + 96 + 20, 0);
    HMODULE module = LoadLibraryA(WriteModule(dir, "empty.dll", pe).c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCEA(101), RT_DIALOG), nullptr);
    FreeLibrary(module);
}

TEST(VersionInfo, ReadsFixedInfoAndStringsFromAnyModuleFile) {
    ovtest::TempDir dir;
    for (auto wrap : {fixture::WrapInPe, fixture::WrapInElf}) {
        // The tree's base has to match the wrapper used in this round: the section's RVA for PE, 0
        // for ELF.
        uint32_t base = wrap == fixture::WrapInPe ? fixture::kSectionRva : 0;
        std::string path = WriteModule(dir, "module.bin", wrap(fixture::BuildTree(SampleResources(), base), nullptr));
        // Starts nonzero so that the check below proves the call stores 0.
        DWORD handle = 7;
        DWORD size = GetFileVersionInfoSizeA(Windows(path).c_str(), &handle);
        EXPECT_EQ(handle, 0u);
        // 52 bytes is the fixed info alone; a block with a header and strings has to be larger.
        ASSERT_GT(size, 52u);
        std::vector<uint8_t> block(size);
        ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));

        VS_FIXEDFILEINFO* info = nullptr;
        UINT len = 0;
        // The pointer returned leads into `block`, as do the text and translation pointers below,
        // so `block` has to outlive their use.
        ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&info), &len));
        EXPECT_EQ(len, sizeof(VS_FIXEDFILEINFO));
        EXPECT_EQ(info->dwSignature, 0xFEEF04BDu);
        // The version is packed as four 16-bit parts, high half first: 0x00010000 is 1.0 and
        // 0x00090000 is 9.0, together 1.0.9.0.
        EXPECT_EQ(info->dwFileVersionMS, 0x00010000u);
        EXPECT_EQ(info->dwFileVersionLS, 0x00090000u);

        char* text = nullptr;
        ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904B0\\FileVersion",
                                   reinterpret_cast<LPVOID*>(&text), &len));
        EXPECT_STREQ(text, "1.0.9.0");
        WORD* translation = nullptr;
        ASSERT_TRUE(
            VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&translation), &len));
        // Two 16-bit values, language 0x0409 and code page 1200. The latter is 0x04B0 in hex, so
        // the pair spells the "040904B0" used in the string paths.
        EXPECT_EQ(len, 4u);
        EXPECT_EQ(translation[0], 0x0409);
        EXPECT_EQ(translation[1], 1200);
        EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904B0\\Missing",
                                    reinterpret_cast<LPVOID*>(&text), &len));
    }
}

// A caller that damages its copy of the block gets no answer, and no read
// past the size it handed to GetFileVersionInfoA.
TEST(VersionInfo, QueriesStayInsideTheFilledBlock) {
    ovtest::TempDir dir;
    std::string path = WriteModule(
        dir, "v.dll", fixture::WrapInPe(fixture::BuildTree(SampleResources(), fixture::kSectionRva), nullptr));
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), nullptr);
    ASSERT_GT(size, 0u);
    // The length written below has to exceed the real size, or the damaged block would not claim
    // too much.
    ASSERT_LT(size, 0xFFFFu);
    std::vector<uint8_t> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));
    // The first 16 bits are the root's length, now 65535. `VerQueryValueA` takes no size argument,
    // so nothing in the call itself reveals that the buffer is shorter. Even the fixed info, whose
    // bytes are unchanged, is then withheld.
    fixture::Put16(&block, 0, 0xFFFF);
    LPVOID value = nullptr;
    UINT len = 0;
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904B0\\FileVersion", &value, &len));
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\", &value, &len));
}

TEST(VersionInfo, ModuleWithoutVersionGivesZeroSize) {
    ovtest::TempDir dir;
    auto resources = SampleResources();
    // Drops the version block, the last of the sample resources; the module stays valid and keeps
    // its other three.
    resources.pop_back();
    std::string path = WriteModule(dir, "noversion.dll",
                                   fixture::WrapInPe(fixture::BuildTree(resources, fixture::kSectionRva), nullptr));
    EXPECT_EQ(GetFileVersionInfoSizeA(path.c_str(), nullptr), 0u);
    EXPECT_EQ(GetFileVersionInfoSizeA(dir.file("missing.dll").c_str(), nullptr), 0u);
    std::vector<uint8_t> block(256);
    // The buffer is real and of ample size, so the call can fail only for want of version data.
    EXPECT_FALSE(GetFileVersionInfoA(path.c_str(), 0, 256, block.data()));
}

}  // namespace
