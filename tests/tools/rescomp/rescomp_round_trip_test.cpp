// Scripts compiled by rescomp and read back through the layer's resource
// reader: every feature of the script subset, in both packings.
#include <cstring>
#include <map>

#include <gtest/gtest.h>

#include "packing.h"
#include "platform/resources/dialog_template.h"
#include "platform/resources/resource_lookup.h"
#include "platform/win32.h"
#include "script_model.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Shifting the value takes the low byte first on any host, so 0x12345678 is stored as 78 56 34 12.
void Put32(std::string* s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s->push_back(static_cast<char>(v >> (8 * i)));
}
void Put16(std::string* s, uint16_t v) {
    for (int i = 0; i < 2; ++i) s->push_back(static_cast<char>(v >> (8 * i)));
}

// A w x h 24-bit DIB (header and rows) of one colour.
std::string Dib(int w, int h, int heightField, unsigned char blue) {
    std::string d;
    // Rows are rounded up to a multiple of four bytes: a width of 5 needs 15 bytes and gets 16,
    // while 360 needs 1080 and gets no padding.
    int row = (w * 3 + 3) & ~3;
    Put32(&d, 40);
    Put32(&d, static_cast<uint32_t>(w));
    // The stated height is passed apart from h because an icon image states twice its real height,
    // counting the mask rows that follow the colour rows.
    Put32(&d, static_cast<uint32_t>(heightField));
    Put16(&d, 1);
    Put16(&d, 24);
    // Six zero fields complete the header: 4 + 4 + 4 + 2 + 2 + 24 gives the 40 bytes announced in
    // its first field.
    for (int i = 0; i < 6; ++i) Put32(&d, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < row; ++x) d.push_back(static_cast<char>(x < w * 3 && x % 3 == 0 ? blue : 0));
    return d;
}

// The file header takes 14 bytes, two for BM and three 32-bit fields, so the pixels start at 14 +
// 40 = 54. That is the value written last, before the DIB.
std::string BmpFile(int w, int h) {
    std::string dib = Dib(w, h, h, 200);
    std::string f = "BM";
    Put32(&f, static_cast<uint32_t>(14 + dib.size()));
    Put32(&f, 0);
    Put32(&f, 54);
    return f + dib;
}

// Two images follow a 6-byte header and two 16-byte entries, so the first starts at 38. It takes
// 40 + 48 * 16 + 64 = 872 bytes, which puts the second at 910.
std::string IcoFile() {
    // Each image ends in a one-bit mask whose rows are padded to 32 bits. Rows of 16 and of 32
    // pixels therefore both take 4 bytes, which gives 64 and 128 bytes of mask.
    std::string a = Dib(16, 16, 32, 10) + std::string(16 * 4, '\0');
    std::string b = Dib(32, 32, 64, 20) + std::string(32 * 4, '\0');
    std::string f;
    Put16(&f, 0);
    Put16(&f, 1);
    Put16(&f, 2);
    uint32_t offset = 6 + 32;
    for (auto [size, image] : {std::pair<int, const std::string*>{16, &a}, {32, &b}}) {
        f.push_back(static_cast<char>(size));
        f.push_back(static_cast<char>(size));
        f.push_back(0);
        f.push_back(0);
        Put16(&f, 1);
        Put16(&f, 24);
        Put32(&f, static_cast<uint32_t>(image->size()));
        Put32(&f, offset);
        offset += static_cast<uint32_t>(image->size());
    }
    return f + a + b;
}

// Files the scripts name, served from memory.
struct Files {
    std::map<std::string, std::string> contents;
    rescomp::ParseOptions Options() const {
        rescomp::ParseOptions o;
        // The callback holds a pointer to this object, so the Files must outlive any options made
        // from it. A path that is not in the map returns false and leaves the output untouched,
        // which lets a search go on to its next candidate.
        o.load = [this](const std::string& path, std::string* out) {
            auto it = contents.find(path);
            if (it == contents.end()) return false;
            *out = it->second;
            return true;
        };
        // The icon is stored only under art, so the ICON statement cannot be compiled without this
        // directory.
        o.includeDirs = {"art"};
        return o;
    }
};

// The tests below depend on the exact numbers, names and strings in this script, so a change here
// needs a matching change there. The caption mixes both ways to write a quote, doubled and
// escaped, and the include of windows.h names a file the loader does not have, which the angled
// form tolerates.
const char kScript[] = R"(// every feature of the subset
#include "ids.h"
#include <windows.h>

LANGUAGE LANG_GERMAN, SUBLANG_GERMAN

IDD_PROMPT DIALOG DISCARDABLE 10, 20, 271, 98
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
EXSTYLE WS_EX_TOPMOST
CAPTION "Gr""u""\xdf \"quoted\""
FONT 8, "MS Sans Serif"
BEGIN
    DEFPUSHBUTTON   "OK", IDOK, 64, 79, 50, 14
    PUSHBUTTON      "Abbrechen", IDCANCEL, 157, 79, 50, 14, WS_DISABLED
    CONTROL         "IDB_OCULLOGO", -1, "Static", SS_BITMAP | SS_SUNKEN | SS_REALSIZEIMAGE | WS_BORDER, 14, 7, 243, 36
    LTEXT           "one\ntwo\tthree", IDC_TEXT, 14, 53, 243, 8, NOT WS_GROUP
    CTEXT           "centred", -1, 7, 49, 257, 29
    CONTROL         "custom", IDC_TEXT + 1, "OculBox", NOT WS_VISIBLE | 0x4, -3, 2, 30, 10, WS_EX_CLIENTEDGE
    CONTROL         42, 7, BUTTON, BS_GROUPBOX, 1, 1, 5, 5
END

/* a block
   comment over lines */
LANGUAGE 0, 0
"IDD_EXTENDED" DIALOGEX 0, 0, 100, 50, 77
STYLE WS_POPUP | WS_CAPTION
CAPTION "Ex"
FONT 9, "Tahoma", 700, 1, 0
BEGIN
    PUSHBUTTON "Go", 70000, 1, 2, 3, 4, 0, WS_EX_STATICEDGE, 99
END

IDB_OCULLOGO BITMAP "logo.bmp"
IDI_MAINICON ICON "icon.ico"

1 VERSIONINFO
 FILEVERSION 1,0,12,7
 PRODUCTVERSION 2,3
 FILEFLAGSMASK VS_FFI_FILEFLAGSMASK
 FILEFLAGS VS_FF_PRERELEASE
 FILEOS VOS_NT_WINDOWS32
 FILETYPE VFT_DLL
 FILESUBTYPE 0x0L
BEGIN
    BLOCK "StringFileInfo"
    BEGIN
        BLOCK "040704b0"
        BEGIN
            VALUE "FileVersion", "1.0.12.7"
            VALUE "Comments", "Stra\xdf" "e"
        END
    END
    BLOCK "VarFileInfo"
    BEGIN
        VALUE "Translation", 0x407, 1200
    END
END
)";

Files ScriptFiles() {
    Files f;
    // The header sits beside the script, which is compiled as dir/test.rc, so the quoted include
    // finds it in the script's own folder. Its symbols supply the dialog number 101 and the
    // control ids 1000 and 1001.
    f.contents["dir/ids.h"] = "#ifndef IDS_H\n#define IDS_H\n#define IDD_PROMPT 101\n#define IDC_TEXT 1000\n#endif\n";
    f.contents["dir/logo.bmp"] = BmpFile(360, 54);
    f.contents["art/icon.ico"] = IcoFile();
    return f;
}

std::vector<rescomp::Resource> Compile(const std::string& script, const Files& files) {
    std::vector<rescomp::Resource> resources;
    rescomp::Diagnostic error;
    // A failed parse is reported with its file and line but does not end the test, so callers get
    // whatever had been collected by then.
    EXPECT_TRUE(rescomp::ParseResourceScript(script, "dir/test.rc", files.Options(), &resources, &error))
        << error.Format();
    return resources;
}

// The compiled resources packed one way or the other, written to a file and
// loaded with LoadLibraryA.
class Packed : public ::testing::TestWithParam<bool> {
protected:
    // Runs before each test, so every test compiles, writes and loads a module of its own. The
    // parameter picks the packing: true builds a DLL, false a bare section inside an ELF file.
    void SetUp() override {
        Files files = ScriptFiles();
        std::vector<rescomp::Resource> resources = Compile(kScript, files);
        Bytes bytes;
        if (GetParam()) {
            bytes = rescomp::BuildResourceDll(resources);
        } else {
            // A section added to an ELF file, the way the build adds it to
            // the viewer: wrapped here in a minimal ELF of our own.
            bytes = WrapInElf(rescomp::BuildResourceSection(resources, 0));
        }
        path_ = dir_.file("module.dll");
        ovtest::WriteFile(path_, std::string(bytes.begin(), bytes.end()));
        module_ = LoadLibraryA(path_.c_str());
        // When this fails the test body is skipped, but TearDown still runs, which is why it
        // checks the handle first.
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override {
        if (module_) FreeLibrary(module_);
    }

    // Builds a 64-bit little-endian ELF file with three section headers: the empty one, the name
    // table and .rsrc. Header fields that are not set here stay zero. The parts are appended first
    // and the offsets filled in once they are known.
    static Bytes WrapInElf(const Bytes& section) {
        Bytes f(64, 0);
        const uint8_t ident[] = {0x7F, 'E', 'L', 'F', 2, 1, 1};
        std::memcpy(f.data(), ident, sizeof ident);
        auto put = [&f](size_t at, uint64_t v, int n) {
            for (int i = 0; i < n; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        put(52, 64, 2);
        put(58, 64, 2);
        put(60, 3, 2);
        put(62, 1, 2);
        // Section headers refer to names by offset into this table: .shstrtab starts at 1 and
        // .rsrc at 1 + 9 + 1 = 11. The array's size of 17 includes the closing zero, which belongs
        // to the table.
        static const char names[] = "\0.shstrtab\0.rsrc";
        size_t namesAt = f.size();
        for (char c : names) f.push_back(static_cast<uint8_t>(c));
        while (f.size() % 8) f.push_back(0);
        size_t rsrcAt = f.size();
        f.insert(f.end(), section.begin(), section.end());
        while (f.size() % 8) f.push_back(0);
        // The first of the three 64-byte headers is left all zero, as ELF reserves index 0, so the
        // name table's header is at table + 64 and that of .rsrc at table + 128.
        size_t table = f.size();
        f.resize(table + 3 * 64, 0);
        put(table + 64 + 0, 1, 4);
        put(table + 64 + 4, 3, 4);
        put(table + 64 + 24, namesAt, 8);
        put(table + 64 + 32, sizeof names, 8);
        put(table + 128 + 0, 11, 4);
        put(table + 128 + 4, 1, 4);
        put(table + 128 + 24, rsrcAt, 8);
        put(table + 128 + 32, section.size(), 8);
        // The file header must point at the section headers, whose place is known only after the
        // padded section has been added.
        put(40, table, 8);
        return f;
    }

    Bytes Find(LPCSTR type, LPCSTR name) {
        Bytes b;
        // An ASSERT cannot be used in a function that returns a value, so a miss is recorded here
        // and the caller goes on with the bytes as they are.
        EXPECT_TRUE(ov::resources::FindResourceBytes(module_, type, name, &b));
        return b;
    }

    ovtest::TempDir dir_;
    std::string path_;
    HMODULE module_ = nullptr;
};

TEST_P(Packed, DialogComesBackWithEveryField) {
    Bytes data = Find(RT_DIALOG, MAKEINTRESOURCEA(101));
    ov::resources::DialogTemplate t;
    ASSERT_TRUE(ov::resources::ParseDialogTemplate(data.data(), data.size(), &t));
    // The script's STYLE line does not mention DS_SETFONT; the FONT statement has to add it, or a
    // reader would not expect the font fields.
    EXPECT_EQ(t.style, static_cast<uint32_t>(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT));
    EXPECT_EQ(t.exStyle, static_cast<uint32_t>(WS_EX_TOPMOST));
    EXPECT_EQ(t.x, 10);
    EXPECT_EQ(t.y, 20);
    EXPECT_EQ(t.cx, 271);
    EXPECT_EQ(t.cy, 98);
    EXPECT_EQ(t.caption, "Gr\"u\"\xc3\x9f \"quoted\"");
    EXPECT_TRUE(t.hasFont);
    EXPECT_EQ(t.pointSize, 8);
    EXPECT_EQ(t.fontFace, "MS Sans Serif");
    // This must stop the test on a mismatch, because the loop below indexes seven items.
    ASSERT_EQ(t.items.size(), 7u);

    // A class is given either as an atom with an empty className or as a name with atom 0. In the
    // same way textId is -1 when the text is a string.
    struct Expected {
        uint32_t style;
        uint32_t exStyle;
        int x, y, cx, cy, id, atom;
        const char* className;
        const char* text;
        int textId;
    };
    // The base style of a control. Push buttons add WS_TABSTOP, CTEXT adds WS_GROUP, and LTEXT
    // shows NOT taking that same default away. The custom control loses WS_VISIBLE through NOT, so
    // its row starts from WS_CHILD alone.
    const uint32_t child = WS_CHILD | WS_VISIBLE;
    const Expected expected[] = {
        {child | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 64, 79, 50, 14, 1, 0x80, "", "OK", -1},
        {child | WS_TABSTOP | WS_DISABLED, 0, 157, 79, 50, 14, 2, 0x80, "", "Abbrechen", -1},
        {child | SS_BITMAP | SS_SUNKEN | SS_REALSIZEIMAGE | WS_BORDER, 0, 14, 7, 243, 36, -1, 0x82, "", "IDB_OCULLOGO",
         -1},
        {child | SS_LEFT, 0, 14, 53, 243, 8, 1000, 0x82, "", "one\ntwo\tthree", -1},
        {child | WS_GROUP | SS_CENTER, 0, 7, 49, 257, 29, -1, 0x82, "", "centred", -1},
        {WS_CHILD | 0x4, WS_EX_CLIENTEDGE, -3, 2, 30, 10, 1001, 0, "OculBox", "custom", -1},
        {child | 0x7, 0, 1, 1, 5, 5, 7, 0x80, "", "", 42},
    };
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const auto& item = t.items[i];
        const Expected& e = expected[i];
        EXPECT_EQ(item.style, e.style);
        EXPECT_EQ(item.exStyle, e.exStyle);
        EXPECT_EQ(item.x, e.x);
        EXPECT_EQ(item.y, e.y);
        EXPECT_EQ(item.cx, e.cx);
        EXPECT_EQ(item.cy, e.cy);
        EXPECT_EQ(item.id, e.id);
        EXPECT_EQ(item.classAtom, e.atom);
        EXPECT_EQ(item.className, e.className);
        EXPECT_EQ(item.text, e.text);
        EXPECT_EQ(item.textId, e.textId);
    }
}

TEST_P(Packed, ExtendedDialogKeepsWeightItalicAndWideIds) {
    // The script spells this name in capitals, so the lookup has to ignore case.
    Bytes data = Find(RT_DIALOG, "idd_extended");
    ov::resources::DialogTemplate t;
    ASSERT_TRUE(ov::resources::ParseDialogTemplate(data.data(), data.size(), &t));
    EXPECT_EQ(t.style, static_cast<uint32_t>(WS_POPUP | WS_CAPTION | DS_SETFONT));
    EXPECT_EQ(t.caption, "Ex");
    EXPECT_EQ(t.pointSize, 9);
    EXPECT_EQ(t.weight, 700);
    EXPECT_TRUE(t.italic);
    EXPECT_EQ(t.fontFace, "Tahoma");
    ASSERT_EQ(t.items.size(), 1u);
    // The id exceeds 16 bits and survives only in the extended form; cut to 16 bits it would read
    // 70000 - 65536 = 4464.
    EXPECT_EQ(t.items[0].id, 70000);
    EXPECT_EQ(t.items[0].exStyle, static_cast<uint32_t>(WS_EX_STATICEDGE));
    EXPECT_EQ(t.items[0].text, "Go");
}

TEST_P(Packed, BitmapIsTheFileWithoutItsFileHeader) {
    std::string file = BmpFile(360, 54);
    Bytes data = Find(RT_BITMAP, "IDB_OCULLOGO");
    EXPECT_EQ(std::string(data.begin(), data.end()), file.substr(14));
}

TEST_P(Packed, IconBecomesImagesAndAGroupNamingThem) {
    Bytes group = Find(RT_GROUP_ICON, "IDI_MAINICON");
    // A group entry takes 14 bytes where the file's entry takes 16, because a 2-byte resource id
    // replaces the 4-byte file offset.
    ASSERT_EQ(group.size(), 6u + 2 * 14);
    EXPECT_EQ(group[2], 1);  // icons, not cursors
    EXPECT_EQ(group[4], 2);
    std::string ico = IcoFile();
    for (int i = 0; i < 2; ++i) {
        const uint8_t* e = group.data() + 6 + 14 * i;
        EXPECT_EQ(e[0], i == 0 ? 16 : 32);
        EXPECT_EQ(e[6] | e[7] << 8, 24);
        uint32_t size = e[8] | e[9] << 8 | e[10] << 16 | static_cast<uint32_t>(e[11]) << 24;
        // The compiler chooses the image ids, so the test follows the id in the group entry
        // instead of expecting a fixed one.
        uint16_t id = static_cast<uint16_t>(e[12] | e[13] << 8);
        Bytes image = Find(RT_ICON, MAKEINTRESOURCEA(id));
        EXPECT_EQ(image.size(), size);
        // Two bytes are enough for the offsets 38 and 910. The casts matter for 910, which is
        // 0x038E: its low byte would be negative where char is signed.
        uint32_t offset = static_cast<uint8_t>(ico[6 + 16 * i + 12]) | static_cast<uint8_t>(ico[6 + 16 * i + 13]) << 8;
        EXPECT_EQ(std::string(image.begin(), image.end()), ico.substr(offset, size));
    }
}

TEST_P(Packed, VersionNumbersAndStringsComeBack) {
    // The version calls take the file's path and not the loaded module, which is why the fixture
    // keeps path_.
    DWORD size = GetFileVersionInfoSizeA(path_.c_str(), nullptr);
    ASSERT_GT(size, 0u);
    std::vector<uint8_t> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(path_.c_str(), 0, size, block.data()));
    VS_FIXEDFILEINFO* info = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&info), &len));
    EXPECT_EQ(info->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(info->dwStrucVersion, 0x00010000u);
    // Each field packs two numbers, high word first: 1,0,12,7 becomes 0x00010000 and 0x000C0007.
    // The product version names only two numbers, so its low half must be zero.
    EXPECT_EQ(info->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(info->dwFileVersionLS, 0x000C0007u);
    EXPECT_EQ(info->dwProductVersionMS, 0x00020003u);
    EXPECT_EQ(info->dwProductVersionLS, 0u);
    EXPECT_EQ(info->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(info->dwFileFlags, 2u);
    EXPECT_EQ(info->dwFileOS, 0x40004u);
    EXPECT_EQ(info->dwFileType, 2u);
    char* text = nullptr;
    // The block name joins language 0407 and code page 04b0 in hex, the same pair that Translation
    // gives as 0x407 and 1200.
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040704b0\\FileVersion",
                               reinterpret_cast<LPVOID*>(&text), &len));
    EXPECT_STREQ(text, "1.0.12.7");
    ASSERT_TRUE(
        VerQueryValueA(block.data(), "\\StringFileInfo\\040704b0\\Comments", reinterpret_cast<LPVOID*>(&text), &len));
    // The literal is split because a hex escape would swallow the e after it. The script splits
    // its string for the same reason: \xdfe would read as the single code 0xDFE.
    EXPECT_STREQ(text,
                 "Stra\xc3\x9f"
                 "e");
    WORD* translation = nullptr;
    ASSERT_TRUE(
        VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&translation), &len));
    // The translation is one pair of 16-bit values, language first.
    ASSERT_EQ(len, 4u);
    EXPECT_EQ(translation[0], 0x407);
    EXPECT_EQ(translation[1], 1200);
}

TEST_P(Packed, ResourcesCarryTheirScriptLanguage) {
    // FindResourceA takes the name before the type, the reverse of Find above. No language is
    // passed, so the dialog compiled under LANG_GERMAN has to be found without one.
    HRSRC german = FindResourceA(module_, MAKEINTRESOURCEA(101), RT_DIALOG);
    ASSERT_NE(german, nullptr);
    EXPECT_GT(SizeofResource(module_, german), 0u);
    EXPECT_NE(LockResource(LoadResource(module_, german)), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Rescomp, Packed, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "dll" : "section"); });

// The directory tree as the format requires it: named entries before ids,
// names in ascending order, ids ascending.
TEST(ResourceSection, EntriesAreSortedNamesFirst) {
    // The input is deliberately out of order: ids 9 and 3 and names ZETA and ALPHA under type 2,
    // with the named type last.
    std::vector<rescomp::Resource> resources = {
        {rescomp::Key::Id(2), rescomp::Key::Id(9), 0, {1}},
        {rescomp::Key::Id(2), rescomp::Key::Name(u"ZETA"), 0, {2}},
        {rescomp::Key::Id(2), rescomp::Key::Id(3), 0, {3}},
        {rescomp::Key::Id(2), rescomp::Key::Name(u"ALPHA"), 0, {4}},
        {rescomp::Key::Name(u"CUSTOM"), rescomp::Key::Id(1), 0, {5}},
    };
    Bytes s = rescomp::BuildResourceSection(resources, 0);
    auto u16 = [&s](size_t at) { return static_cast<uint16_t>(s[at] | s[at + 1] << 8); };
    auto u32 = [&u16](size_t at) { return static_cast<uint32_t>(u16(at) | u16(at + 2) << 16); };
    // A directory is 16 bytes, with the count of named entries at 12 and of id entries at 14. Its
    // 8-byte entries follow, so the root's two start at 16 and 24.
    EXPECT_EQ(u16(12), 1);  // root: one named type
    EXPECT_EQ(u16(14), 1);  // and one id type
    // The top bit of an entry's first word marks the rest as the offset of a name. In the second
    // word it marks a subdirectory, so it is masked off before the offset is used.
    EXPECT_NE(u32(16) & 0x80000000u, 0u);
    EXPECT_EQ(u32(24), 2u);
    size_t bitmaps = u32(28) & 0x7FFFFFFF;
    EXPECT_EQ(u16(bitmaps + 12), 2);
    EXPECT_EQ(u16(bitmaps + 14), 2);
    // A name is stored as a 16-bit length followed by its characters, without a closing zero.
    auto name = [&](size_t entry) {
        size_t at = u32(entry) & 0x7FFFFFFF;
        std::string n;
        for (uint16_t i = 0; i < u16(at); ++i) n.push_back(static_cast<char>(u16(at + 2 + 2 * i)));
        return n;
    };
    EXPECT_EQ(name(bitmaps + 16), "ALPHA");
    EXPECT_EQ(name(bitmaps + 24), "ZETA");
    EXPECT_EQ(u32(bitmaps + 32), 3u);
    EXPECT_EQ(u32(bitmaps + 40), 9u);
}

}  // namespace

namespace {

// Conditional blocks pick which resources exist; only the chosen branch of
// each is compiled, and dead branches may hold anything.
TEST(Preprocessor, ConditionalBlocksChooseTheCompiledBranch) {
    // LEVEL is 2 and FEATURE is defined, so 10 is compiled and the text under #else is never split
    // into tokens. Next, #ifndef fails and (2 * 3 - 1) / 5 equals 1, which selects 13. The
    // malformed #if inside #if 0 is only counted for nesting, and its #else brings 14.
    const std::string script = R"(#define LEVEL 2
#define FEATURE
#if LEVEL >= 2 && defined(FEATURE)
10 DIALOG 0, 0, 1, 1
BEGIN
END
#elif LEVEL == 1
11 DIALOG 0, 0, 1, 1
BEGIN
END
#else
this is not a script !
#endif
#ifndef FEATURE
12 DIALOG 0, 0, 1, 1
BEGIN
END
#elif !defined UNKNOWN && (LEVEL * 3 - 1) / 5 == 1
13 DIALOG 0, 0, 1, 1
BEGIN
END
#endif
#if 0
#if garbage (((
#endif
#else
14 DIALOG 0, 0, 1, 1
BEGIN
END
#endif
)";
    Files none;
    std::vector<rescomp::Resource> resources = Compile(script, none);
    std::vector<int> ids;
    for (const auto& r : resources) ids.push_back(r.name.id);
    EXPECT_EQ(ids, (std::vector<int>{10, 13, 14}));

    rescomp::Diagnostic error;
    // An operator without a right side, a missing #endif and an #else without #if must each fail,
    // and the first must name the line of its directive.
    EXPECT_FALSE(rescomp::ParseResourceScript("#if 1 +\n#endif\n", "x.rc", none.Options(), &resources, &error));
    EXPECT_EQ(error.line, 1);
    EXPECT_FALSE(rescomp::ParseResourceScript("#if 1\n", "x.rc", none.Options(), &resources, &error));
    EXPECT_FALSE(rescomp::ParseResourceScript("#else\n", "x.rc", none.Options(), &resources, &error));
}

}  // namespace
