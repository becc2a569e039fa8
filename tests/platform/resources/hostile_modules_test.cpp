// Malformed module files: resource trees that loop, counts and offsets that
// run past their section, names and version blocks with bad lengths. None
// may crash or read outside the file; what is broken is not used.
#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "platform/resources/resource_image.h"
#include "platform/win32.h"
#include "rsrc_fixture.h"
#include "support/temp_dir.h"

namespace {

using fixture::Bytes;
using ov::resources::ResourceImage;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A bitmap named "LOGO" and dialog 101, in that order in the tree.
std::vector<fixture::Resource> TwoResources() {
    // The order matters to the cases below: the bitmap becomes root entry 0 and the dialog root
    // entry 1, so TypeDir(t, 0) leads to LOGO and TypeDir(t, 1) to the dialog. The language stays
    // 0, which is the language Has asks for.
    std::vector<fixture::Resource> r(2);
    r[0].typeId = 2;
    r[0].name = "LOGO";
    r[0].data = Text("logo");
    r[1].typeId = 5;
    r[1].nameId = 101;
    r[1].data = Text("dialog");
    return r;
}

// Every entry the reader accepts lies inside the bytes it kept.
void ExpectEntriesInside(const ResourceImage& image) {
    for (const auto& e : image.entries) {
        EXPECT_LE(e.offset, image.bytes.size());
        // Compared by subtraction because offset plus size could wrap round. With 120 bytes kept
        // and an offset of 100, the size may be at most 20. The line above has to hold first, or
        // the difference itself wraps.
        EXPECT_LE(e.size, image.bytes.size() - e.offset);
    }
}

bool Parse(const Bytes& file, ResourceImage* image, DWORD* error = nullptr) {
    DWORD ignored;
    bool ok = ov::resources::ParseModuleImage(file, image, error ? error : &ignored);
    // Runs whether or not the parse succeeded, so entries left behind by a refused file are
    // checked as well.
    ExpectEntriesInside(*image);
    return ok;
}

bool Has(const ResourceImage& image, LPCSTR type, LPCSTR name) {
    return ov::resources::FindEntry(image, type, name, 0) != nullptr;
}

// A broken PE tree: the section (tree at offset 0) is changed by `breakIt`.
struct TreeCase {
    // Becomes the suffix of the generated test's name, so it has to be unique in the table and
    // made of letters, digits and underscores.
    const char* name;
    void (*breakIt)(Bytes* tree, const fixture::TreeLayout& layout);
    // When this is false the test expects ERROR_BAD_EXE_FORMAT and doesn't look at the two flags
    // below.
    bool loads;      // the module as a whole stays usable
    bool logoFound;  // the first resource survives
    bool dialogFound;
};

// A directory is a 16-byte header followed by 8-byte entries, whose second half holds the target
// offset. For entry 0 that half is at 20, for entry 1 at 28. The top bit only says that the target
// is a directory, so it is masked off to get a plain offset from the start of the tree.
uint32_t TypeDir(const Bytes& t, int i) { return fixture::Get32(t, 16 + 8 * i + 4) & 0x7FFFFFFF; }

// In most cases a single field is damaged on the LOGO branch, so the dialog has to survive: one
// bad branch must not cost its neighbour. Damage to the root's own counts leaves nothing to walk
// and refuses the module. An offset written with the top bit set claims a directory, and one
// without it claims a data entry; several cases lie about just that.
const TreeCase kTreeCases[] = {
    {"Intact", [](Bytes*, const fixture::TreeLayout&) {}, true, true, true},
    {"TypeDirectoryIsTheRoot", [](Bytes* t, const fixture::TreeLayout&) { fixture::Put32(t, 16 + 4, 0x80000000u); },
     true, false, true},
    {"NameDirectoryPointsBackToItsType",
     [](Bytes* t, const fixture::TreeLayout&) {
         uint32_t type = TypeDir(*t, 0);
         // The type's first name entry now leads back to the directory that holds it, so a reader
         // that follows it blindly would never come to an end.
         fixture::Put32(t, type + 16 + 4, 0x80000000u | type);
     },
     true, false, true},
    {"LanguageEntryIsADirectory",
     [](Bytes* t, const fixture::TreeLayout&) {
         uint32_t names = TypeDir(*t, 0);
         uint32_t langs = fixture::Get32(*t, names + 16 + 4) & 0x7FFFFFFF;
         // The third level should end in a data entry. With the top bit set it leads back up to
         // the directory of names instead, which is both a level too deep and a loop.
         fixture::Put32(t, langs + 16 + 4, 0x80000000u | names);
     },
     true, false, true},
    {"TypeEntryIsData",
     [](Bytes* t, const fixture::TreeLayout& l) { fixture::Put32(t, 16 + 4, static_cast<uint32_t>(l.firstDataEntry)); },
     true, false, true},
    {"BothTypesShareOneDirectory",
     [](Bytes* t, const fixture::TreeLayout&) { fixture::Put32(t, 24 + 4, 0x80000000u | TypeDir(*t, 0)); }, true, true,
     false},
    {"RootCountPastTheSection", [](Bytes* t, const fixture::TreeLayout&) { fixture::Put16(t, 14, 0xFFFF); }, false,
     false, false},
    {"RootCountsWouldOverflow16Bits",
     [](Bytes* t, const fixture::TreeLayout&) {
         fixture::Put16(t, 12, 0xFFFF);
         // The two counts add up to 65538. Cut to 16 bits that is 2, the true number of types, so
         // a reader adding in 16 bits would take this tree for an intact one.
         fixture::Put16(t, 14, 0x0003);
     },
     false, false, false},
    {"NameCountPastTheSection",
     [](Bytes* t, const fixture::TreeLayout&) { fixture::Put16(t, TypeDir(*t, 0) + 14, 0x8000); }, true, false, true},
    {"SubdirectoryOffsetPastTheSection",
     [](Bytes* t, const fixture::TreeLayout&) { fixture::Put32(t, 16 + 4, 0xFFFFFFF0u); }, true, false, true},
    {"DataRvaBeyondTheFile",
     [](Bytes* t, const fixture::TreeLayout& l) { fixture::Put32(t, l.firstDataEntry, 0xFFFFFFF0u); }, true, false,
     true},
    {"DataRvaBelowTheSection",
     [](Bytes* t, const fixture::TreeLayout& l) {
         // Rounds the RVA down to its 4 KB page and steps 16 bytes below. In the PE file that
         // gives 0x1000 - 0x10 = 0xFF0, just before the section. In the ELF file the base is 0, so
         // the value wraps to 0xFFFFFFF0 and lies far past the end.
         fixture::Put32(t, l.firstDataEntry, (fixture::Get32(*t, l.firstDataEntry) & ~0xFFFu) - 0x10);
     },
     true, false, true},
    {"DataSizeOf4GB",
     [](Bytes* t, const fixture::TreeLayout& l) { fixture::Put32(t, l.firstDataEntry + 4, 0xFFFFFFFFu); }, true, false,
     true},
    {"DataEntryPastTheSection",
     [](Bytes* t, const fixture::TreeLayout&) {
         uint32_t names = TypeDir(*t, 0);
         uint32_t langs = fixture::Get32(*t, names + 16 + 4) & 0x7FFFFFFF;
         // The data entry now starts 4 bytes before the end of the tree. Its first field still
         // fits but the rest of the 16-byte record doesn't, so checking the start offset alone is
         // not enough.
         fixture::Put32(t, langs + 16 + 4, static_cast<uint32_t>(t->size() - 4));
     },
     true, false, true},
    {"NameStringPastTheSection",
     [](Bytes* t, const fixture::TreeLayout& l) { fixture::Put16(t, l.firstNameString, 0xFFFF); }, true, false, true},
    {"NameOffsetPastTheSection",
     [](Bytes* t, const fixture::TreeLayout&) { fixture::Put32(t, TypeDir(*t, 0) + 16, 0xFFFFFFFFu); }, true, false,
     true},
};

class BrokenTree : public ::testing::TestWithParam<TreeCase> {};

// Runs each damaged tree in both wrappers, as the same tree format has to be read with the same
// result from either kind of file.
TEST_P(BrokenTree, BrokenPartsAreLeftOutInPeAndElf) {
    const TreeCase& c = GetParam();
    for (bool pe : {true, false}) {
        SCOPED_TRACE(pe ? "pe" : "elf");
        fixture::TreeLayout layout;
        // Data addresses in the PE file count from the image base, so the section's RVA is added
        // to them. In the ELF file they count from the start of the section.
        Bytes tree = fixture::BuildTree(TwoResources(), pe ? fixture::kSectionRva : 0, &layout);
        // The damage comes before the wrapping and leaves the size of the tree as it was, so the
        // headers around it stay correct and a refusal can only come from the tree.
        c.breakIt(&tree, layout);
        Bytes file = pe ? fixture::WrapInPe(tree) : fixture::WrapInElf(tree);
        ResourceImage image;
        DWORD error = 0;
        EXPECT_EQ(Parse(file, &image, &error), c.loads);
        if (!c.loads) {
            EXPECT_EQ(error, static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
            continue;
        }
        EXPECT_EQ(Has(image, RT_BITMAP, "LOGO"), c.logoFound);
        EXPECT_EQ(Has(image, RT_DIALOG, MAKEINTRESOURCEA(101)), c.dialogFound);
    }
}

INSTANTIATE_TEST_SUITE_P(Reader, BrokenTree, ::testing::ValuesIn(kTreeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Broken PE and ELF headers around an intact tree.
struct HeaderCase {
    const char* name;
    bool pe;
    void (*breakIt)(Bytes* file, size_t sectionOffset);
};

// Where WrapInPe puts the headers: the signature at 128, the optional header at 152 after the
// 4-byte signature and the 20-byte file header, and the section table at 376 after the 224 bytes
// of a PE32 optional header. The cases patch fields by these offsets, so they have to change along
// with the fixture.
const size_t kPe = 0x80, kOpt = kPe + 24, kSection = kOpt + 224;

// The PE cases count from the constants above. The ELF cases use fixed offsets in the 64-byte file
// header, or count back from the end of the file, where the 64-byte section header of .rsrc comes
// last. Patching 32 bits of a 64-bit ELF field changes its low half, as the file is little-endian.
const HeaderCase kHeaderCases[] = {
    {"PeOffsetPastTheFile", true, [](Bytes* f, size_t) { fixture::Put32(f, 0x3C, 0xFFFFFFF0u); }},
    {"PeSignatureMissing", true, [](Bytes* f, size_t) { (*f)[kPe] = 'X'; }},
    {"OptionalHeaderPastTheFile", true, [](Bytes* f, size_t) { fixture::Put16(f, kPe + 20, 0xFFFF); }},
    {"UnknownOptionalMagic", true, [](Bytes* f, size_t) { fixture::Put16(f, kOpt, 0x0107); }},
    {"SectionCountPastTheFile", true, [](Bytes* f, size_t) { fixture::Put16(f, kPe + 6, 0xFFFF); }},
    {"ResourceRvaInNoSection", true, [](Bytes* f, size_t) { fixture::Put32(f, kOpt + 112, 0x00900000); }},
    {"SectionRawDataPastTheFile", true, [](Bytes* f, size_t) { fixture::Put32(f, kSection + 20, 0x7FFFFFF0u); }},
    {"SectionTableOffsetPastTheFile", false, [](Bytes* f, size_t) { fixture::Put32(f, 40, 0x7FFFFFF0u); }},
    {"SectionNamesIndexOutOfRange", false, [](Bytes* f, size_t) { fixture::Put16(f, 62, 9); }},
    {"RsrcOffsetPastTheFile", false, [](Bytes* f, size_t) { fixture::Put32(f, f->size() - 64 + 24, 0x7FFFFFF0u); }},
    {"RsrcSizePastTheFile", false, [](Bytes* f, size_t) { fixture::Put32(f, f->size() - 64 + 32, 0x7FFFFFF0u); }},
    {"RsrcWithoutBits", false, [](Bytes* f, size_t) { fixture::Put32(f, f->size() - 64 + 4, 8); }},
    {"BigEndianElf", false, [](Bytes* f, size_t) { (*f)[5] = 2; }},
};

class BrokenHeader : public ::testing::TestWithParam<HeaderCase> {};

// Unlike a damaged branch of the tree, a damaged header leaves no way to find the section, so the
// whole file is refused. This is checked on the parser first and then on the public calls that
// read the file from disk.
TEST_P(BrokenHeader, FileIsRefused) {
    const HeaderCase& c = GetParam();
    size_t sectionOffset = 0;
    Bytes tree = fixture::BuildTree(TwoResources(), c.pe ? fixture::kSectionRva : 0);
    Bytes file = c.pe ? fixture::WrapInPe(tree, &sectionOffset) : fixture::WrapInElf(tree, &sectionOffset);
    c.breakIt(&file, sectionOffset);
    ResourceImage image;
    DWORD error = 0;
    EXPECT_FALSE(Parse(file, &image, &error));
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
    EXPECT_TRUE(image.entries.empty());

    ovtest::TempDir dir;
    ovtest::WriteFile(dir.file("broken.dll"), std::string(file.begin(), file.end()));
    // Clears the error, so that the code read below must come from this load and not from an
    // earlier call.
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA(dir.file("broken.dll").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
    EXPECT_EQ(GetFileVersionInfoSizeA(dir.file("broken.dll").c_str(), nullptr), 0u);
}

INSTANTIATE_TEST_SUITE_P(Reader, BrokenHeader, ::testing::ValuesIn(kHeaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Tens of thousands of type entries all naming one subdirectory: it is read
// once, not once per entry, so the tree costs no more than its bytes.
TEST(Reader, FanOutToOneDirectoryIsReadOnce) {
    fixture::TreeLayout layout;
    Bytes tree = fixture::BuildTree(TwoResources(), fixture::kSectionRva, &layout);
    const uint32_t fanOut = 60000;
    // 16 + 8 * 60000 = 480016 bytes. The count still fits the 16-bit field written next, whose
    // limit is 65535.
    Bytes root(16 + 8 * fanOut, 0);
    fixture::Put16(&root, 14, static_cast<uint16_t>(fanOut));
    // The original tree follows the new root; its offsets move by the root's
    // size, and so do its data RVAs.
    uint32_t shift = static_cast<uint32_t>(root.size());
    uint32_t firstTypeDir = (fixture::Get32(tree, 20) & 0x7FFFFFFF) + shift;
    for (uint32_t i = 0; i < fanOut; ++i) {
        fixture::Put32(&root, 16 + 8 * i, 2);
        // All the entries carry the type id 2 and the same target. Read once per entry, LOGO would
        // turn up 60000 times.
        fixture::Put32(&root, 20 + 8 * i, 0x80000000u | firstTypeDir);
    }
    // Back to the offset within the old tree, because the patches below are made before that tree
    // is appended to the new root.
    uint32_t names = firstTypeDir - shift;
    uint32_t langs = fixture::Get32(tree, names + 20) & 0x7FFFFFFF;
    // Only the branch that leads to LOGO is moved. The old root and the dialog's branch are no
    // longer reachable from the new root, so their offsets can stay stale.
    fixture::Put32(&tree, names + 20, 0x80000000u | (langs + shift));
    // The top bit that marks a string name survives the addition, since the shift of 480016 is far
    // too small to carry into it.
    fixture::Put32(&tree, names + 16, fixture::Get32(tree, names + 16) + shift);  // the name string
    uint32_t entry = fixture::Get32(tree, langs + 20);
    fixture::Put32(&tree, langs + 20, entry + shift);
    // The data entry holds an RVA and not a tree offset, but the data moved by the same number of
    // bytes, so the same shift applies.
    fixture::Put32(&tree, entry, fixture::Get32(tree, entry) + shift);
    root.insert(root.end(), tree.begin(), tree.end());

    ResourceImage image;
    ASSERT_TRUE(Parse(fixture::WrapInPe(root), &image));
    EXPECT_EQ(image.entries.size(), 1u);
    EXPECT_TRUE(Has(image, RT_BITMAP, "LOGO"));
}

// A section whose VirtualSize is 0 (some linkers write that) still maps
// through its raw size.
TEST(Reader, SectionWithZeroVirtualSizeStillMaps) {
    Bytes file = fixture::WrapInPe(fixture::BuildTree(TwoResources(), fixture::kSectionRva));
    // The section header's VirtualSize field. The raw size is left alone and is now the only thing
    // that tells how far the section reaches.
    fixture::Put32(&file, kSection + 8, 0);
    ResourceImage image;
    ASSERT_TRUE(Parse(file, &image));
    EXPECT_TRUE(Has(image, RT_DIALOG, MAKEINTRESOURCEA(101)));
}

// The flag is compared too, so that a string key and a numeric key never count as equal through
// their unused fields.
bool SameKey(const ov::resources::ResourceKey& a, const ov::resources::ResourceKey& b) {
    return a.isString == b.isString && a.id == b.id && a.name == b.name;
}

// Every cut of a valid file, and random damage to one, is read without
// harm: each entry found lies inside the bytes read (Parse checks it), a cut
// finds no resource the whole file lacks, and the whole file finds all three.
TEST(Reader, CutAndDamagedFilesNeverReadOutside) {
    std::vector<fixture::Resource> resources = TwoResources();
    fixture::Resource version;
    version.typeId = 16;
    version.nameId = 1;
    version.data = fixture::VersionBlock(0x10000, 0, "FileVersion", "1.0");
    resources.push_back(version);
    for (bool pe : {true, false}) {
        Bytes tree = fixture::BuildTree(resources, pe ? fixture::kSectionRva : 0);
        Bytes file = pe ? fixture::WrapInPe(tree) : fixture::WrapInElf(tree);
        ResourceImage whole;
        ASSERT_TRUE(Parse(file, &whole)) << (pe ? "PE" : "ELF");
        ASSERT_EQ(whole.entries.size(), 3u) << (pe ? "PE" : "ELF");
        // Starts with an empty file and goes on in steps of 3 bytes, so the cuts also fall inside
        // fields of 2, 4 and 8 bytes.
        for (size_t cut = 0; cut < file.size(); cut += 3) {
            ResourceImage image;
            // The result is ignored on purpose: a cut file may load or be refused. What counts is
            // that the entries it yields match the whole file in type, name, language, size and
            // content.
            Parse(Bytes(file.begin(), file.begin() + static_cast<ptrdiff_t>(cut)), &image);
            for (const ov::resources::ResourceEntry& entry : image.entries)
                EXPECT_TRUE(std::any_of(whole.entries.begin(), whole.entries.end(),
                                        [&](const ov::resources::ResourceEntry& known) {
                                            return SameKey(known.type, entry.type) && SameKey(known.name, entry.name) &&
                                                   known.language == entry.language && known.size == entry.size &&
                                                   std::equal(image.Data(entry), image.Data(entry) + entry.size,
                                                              whole.Data(known));
                                        }))
                    << "cut at " << cut << " found a resource the whole file lacks";
        }
        // Fixed seeds, one for each format, so that a failing round comes up again on the next
        // run.
        std::mt19937 random(pe ? 1 : 2);
        for (int round = 0; round < 2000; ++round) {
            Bytes damaged = file;
            // Up to 8 bytes change per round, fewer when a position is drawn twice. Damage may
            // alter names and data in ways that are still valid, so nothing is compared with the
            // whole file here.
            for (int k = 0; k < 8; ++k) damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
            ResourceImage image;
            Parse(damaged, &image);
        }
    }
}

// Version blocks whose lengths lie, handed to VerQueryValueA directly.
struct VersionCase {
    const char* name;
    void (*breakIt)(Bytes* block);
    bool rootReadable;
    bool stringReadable;
};

// Offsets inside fixture::VersionBlock: the root's fixed info is at 40; the
// StringFileInfo node starts right after it at 92.
constexpr size_t kStringFileInfo = 92;

// A node starts with its length at 0, its value length at 2 and its type at 4. Damage to the root
// makes both queries fail, while damage to the StringFileInfo child costs only the string. The
// root length of 36 stops exactly where the key's terminator begins: 6 bytes of header and 15
// characters of 2 bytes.
const VersionCase kVersionCases[] = {
    {"Intact", [](Bytes*) {}, true, true},
    {"RootLengthZero", [](Bytes* b) { fixture::Put16(b, 0, 0); }, false, false},
    {"RootValueLengthPastTheRoot", [](Bytes* b) { fixture::Put16(b, 2, 0xFFF0); }, false, false},
    {"RootKeyWithoutTerminator", [](Bytes* b) { fixture::Put16(b, 0, 36); }, false, false},
    {"FixedInfoSignatureWrong", [](Bytes* b) { fixture::Put32(b, 40, 0xFEEF04BC); }, false, false},
    {"ChildLengthZero", [](Bytes* b) { fixture::Put16(b, kStringFileInfo, 0); }, true, false},
    {"ChildLongerThanItsParent", [](Bytes* b) { fixture::Put16(b, kStringFileInfo, 0x7000); }, true, false},
    {"ChildValueLengthPastTheChild", [](Bytes* b) { fixture::Put16(b, kStringFileInfo + 2, 0x4000); }, true, false},
    {"ChildTypeUnknown", [](Bytes* b) { fixture::Put16(b, kStringFileInfo + 4, 7); }, true, false},
};

class BrokenVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(BrokenVersion, OnlyWellFormedPartsAreAnswered) {
    const VersionCase& c = GetParam();
    Bytes resource = fixture::VersionBlock(0x00010000, 0x00090000, "FileVersion", "1.0.9.0");
    // Through a file first: the size call refuses what the root makes
    // unusable.
    Bytes broken = resource;
    c.breakIt(&broken);
    fixture::Resource r;
    r.typeId = 16;
    r.nameId = 1;
    r.data = broken;
    ovtest::TempDir dir;
    Bytes file = fixture::WrapInPe(fixture::BuildTree({r}, fixture::kSectionRva));
    ovtest::WriteFile(dir.file("v.dll"), std::string(file.begin(), file.end()));
    DWORD size = GetFileVersionInfoSizeA(dir.file("v.dll").c_str(), nullptr);
    EXPECT_EQ(size != 0, c.rootReadable);
    // VerQueryValueA gets a bare pointer and no size. When the size call has refused the file, the
    // broken block is copied by hand into a zeroed buffer four times as large, and the queries
    // have to turn it down on their own.
    std::vector<uint8_t> block(size ? size : resource.size() * 4, 0);
    if (size) {
        ASSERT_TRUE(GetFileVersionInfoA(dir.file("v.dll").c_str(), 0, size, block.data()));
    } else {
        std::copy(broken.begin(), broken.end(), block.begin());
    }
    LPVOID value = nullptr;
    UINT len = 0;
    // The path of a single backslash asks for the root's fixed info, the next one for a string
    // three levels further down.
    EXPECT_EQ(VerQueryValueA(block.data(), "\\", &value, &len) != 0, c.rootReadable);
    EXPECT_EQ(VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\FileVersion", &value, &len) != 0,
              c.stringReadable);
}

INSTANTIATE_TEST_SUITE_P(Reader, BrokenVersion, ::testing::ValuesIn(kVersionCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
