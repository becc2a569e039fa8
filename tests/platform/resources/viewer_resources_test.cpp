// The resources the build puts into the viewer's executable and into the
// German language module, read back through the layer.
#include <gtest/gtest.h>

#include "platform/resources/dialog_template.h"
#include "platform/resources/resource_lookup.h"
#include "platform/win32.h"
#include "support/paths.h"
#include "support/temp_dir.h"

namespace {

std::string GermanModule() { return ovtest::BinaryDir() + "/src/OCULV_de.dll"; }

// The path is a function, so it is worked out in SetUp when the test runs and not while the table
// is initialised.
struct ModuleTexts {
    const char* name;
    std::string (*path)();
    const char* cancel;
    const char* question;
    const char* hint;
};

// Texts are UTF-8. A hex escape takes in every hex digit after it, so the literal must be broken
// between \xb6 and "chten"; otherwise the c would become part of the escape.
const ModuleTexts kModules[] = {
    {"viewer", ovtest::ViewerBinary, "Cancel", "Do you want to test the Tavrel 3D GLIMMERON right away? (Recommended)",
     "Further settings for the Tavrel 3D GLIMMERON can be made under \n'Display Properties'.\n  While playing a game, "
     "use the * key to call up even more setup options."},
    {"german", GermanModule, "Abbrechen",
     "M\xc3\xb6"
     "chten Sie die Tavrel 3D GLIMMERON gleich jetzt testen? (Empfohlen)",
     "Weitere Einstellungen f\xc3\xbc"
     "r die Tavrel 3D GLIMMERON k\xc3\xb6nnen unter \n'Eigenschaften von Anzeige' "
     "vorgenommen werden.\n  Dr\xc3\xbc"
     "cken Sie w\xc3\xa4hrend eines Spiels die Taste *, um noch mehr "
     "Einstellungen aufzurufen."},
};

// Styles are compared as whole values, so an additional bit in a template fails the test just as a
// missing one does.
constexpr uint32_t kFrame = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
constexpr uint32_t kLogoStyle = WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_SUNKEN | SS_REALSIZEIMAGE | WS_BORDER;
constexpr uint32_t kDefault = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr uint32_t kPush = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr uint32_t kText = WS_CHILD | WS_VISIBLE | WS_GROUP;

// The fields stand in the order of the brace lists passed to ExpectDialog. Atom 0x80 is the button
// class and 0x82 the static class; for a bitmap control the text is the name of the bitmap
// resource.
struct Item {
    uint32_t style;
    int id, atom, x, y, cx, cy;
    std::string text;
};

class ViewerModule : public ::testing::TestWithParam<ModuleTexts> {
protected:
    // A failed assertion here skips the test body but not TearDown, which is why TearDown checks
    // the handle.
    void SetUp() override {
        path_ = GetParam().path();
        ASSERT_TRUE(ovtest::FileExists(path_)) << path_;
        module_ = LoadLibraryA(path_.c_str());
        ASSERT_NE(module_, nullptr) << GetLastError();
    }
    void TearDown() override {
        if (module_) FreeLibrary(module_);
    }

    // Finds the dialog, parses it and compares it with the expected layout, items in template
    // order. A fatal failure leaves only this helper, so a test that calls it twice still checks
    // the second dialog.
    void ExpectDialog(int id, int height, const std::vector<Item>& items) {
        SCOPED_TRACE(id);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ov::resources::FindResourceBytes(module_, RT_DIALOG, MAKEINTRESOURCEA(id), &bytes));
        ov::resources::DialogTemplate t;
        ASSERT_TRUE(ov::resources::ParseDialogTemplate(bytes.data(), bytes.size(), &t));
        EXPECT_EQ(t.style, kFrame);
        EXPECT_EQ(t.cx, 271);
        EXPECT_EQ(t.cy, height);
        EXPECT_EQ(t.caption, "Binovue Viewer");
        EXPECT_EQ(t.pointSize, 8);
        EXPECT_EQ(t.fontFace, "MS Sans Serif");
        // Must be fatal, since the loop indexes both lists with the same counter.
        ASSERT_EQ(t.items.size(), items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(t.items[i].style, items[i].style);
            EXPECT_EQ(t.items[i].id, items[i].id);
            EXPECT_EQ(t.items[i].classAtom, items[i].atom);
            EXPECT_EQ(t.items[i].x, items[i].x);
            EXPECT_EQ(t.items[i].y, items[i].y);
            EXPECT_EQ(t.items[i].cx, items[i].cx);
            EXPECT_EQ(t.items[i].cy, items[i].cy);
            EXPECT_EQ(t.items[i].text, items[i].text);
        }
    }

    std::string path_;
    HMODULE module_ = nullptr;
};

TEST_P(ViewerModule, FirstRunDialogsAreAsDesigned) {
    const ModuleTexts& m = GetParam();
    // Button ids 1 and 2 are the standard OK and Cancel ids; the static controls share -1. The
    // second dialog has no Cancel button.
    ExpectDialog(101, 98,
                 {{kDefault, 1, 0x80, 64, 79, 50, 14, "OK"},
                  {kPush, 2, 0x80, 157, 79, 50, 14, m.cancel},
                  {kLogoStyle, -1, 0x82, 14, 7, 243, 36, "IDB_OCULLOGO"},
                  {kText | SS_LEFT, -1, 0x82, 14, 53, 243, 8, m.question}});
    ExpectDialog(103, 111,
                 {{kDefault, 1, 0x80, 111, 90, 50, 14, "OK"},
                  {kLogoStyle, -1, 0x82, 14, 7, 243, 36, "IDB_OCULLOGO"},
                  {kText | SS_CENTER, -1, 0x82, 7, 49, 257, 29, m.hint}});
}

// A bitmap resource starts straight with its 40-byte info header, without the header of a bitmap
// file.
TEST_P(ViewerModule, LogoIsA360By54TrueColourBitmap) {
    std::vector<uint8_t> dib;
    ASSERT_TRUE(ov::resources::FindResourceBytes(module_, RT_BITMAP, "IDB_OCULLOGO", &dib));
    ASSERT_GE(dib.size(), 40u);
    auto u32 = [&dib](size_t at) {
        return static_cast<uint32_t>(dib[at] | dib[at + 1] << 8 | dib[at + 2] << 16 | dib[at + 3] << 24);
    };
    EXPECT_EQ(u32(0), 40u);
    EXPECT_EQ(u32(4), 360u);
    EXPECT_EQ(u32(8), 54u);
    EXPECT_EQ(dib[14], 24);
    // A row takes 360 * 3 = 1080 bytes, already a multiple of 4, so no row padding enters the sum:
    // 40 + 1080 * 54 = 58360.
    EXPECT_EQ(dib.size(), 40u + 360 * 3 * 54);
}

TEST_P(ViewerModule, FileVersionIs1_0_9_0) {
    DWORD size = GetFileVersionInfoSizeA(path_.c_str(), nullptr);
    ASSERT_GT(size, 0u);
    std::vector<uint8_t> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(path_.c_str(), 0, size, block.data()));
    // Points into `block` after the query, so the block must outlive its use.
    VS_FIXEDFILEINFO* info = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&info), &len));
    // Each half packs two 16-bit numbers, the more significant one on top: 1 and 0 here, 9 and 0
    // below.
    EXPECT_EQ(info->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(info->dwFileVersionLS, 0x00090000u);
}

// The module name becomes part of the test's name, so it must be unique and use only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Built, ViewerModule, ::testing::ValuesIn(kModules),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ViewerExecutable, CarriesItsIcon) {
    HMODULE module = LoadLibraryA(ovtest::ViewerBinary().c_str());
    ASSERT_NE(module, nullptr);
    std::vector<uint8_t> group;
    ASSERT_TRUE(ov::resources::FindResourceBytes(module, RT_GROUP_ICON, "IDI_MAINICON", &group));
    // Room for the 6-byte group header and at least one 14-byte entry, checked before any byte is
    // read.
    ASSERT_GE(group.size(), 6u + 14);
    // Reads only the low byte of the 16-bit count. The exact size check below fails if the group
    // holds more entries than that byte says.
    int count = group[4];
    EXPECT_GE(count, 1);
    ASSERT_EQ(group.size(), 6u + 14 * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // In an entry, bytes 8 to 11 give the image size and bytes 12 and 13 the id of the RT_ICON
        // resource. The size is read from three bytes, which covers images below 16 MB.
        const uint8_t* e = group.data() + 6 + 14 * i;
        std::vector<uint8_t> image;
        EXPECT_TRUE(ov::resources::FindResourceBytes(module, RT_ICON, MAKEINTRESOURCEA(e[12] | e[13] << 8), &image));
        EXPECT_EQ(image.size(), static_cast<size_t>(e[8] | e[9] << 8 | e[10] << 16));
    }
    FreeLibrary(module);
}

// A resource-only DLL: one .rsrc section, no entry point, no imports or
// exports.
TEST(GermanModule, IsAResourceOnlyPeDll) {
    std::string f = ovtest::ReadFile(GermanModule());
    ASSERT_GT(f.size(), 0x200u);
    // Bytes go through uint8_t because char may be signed, and a byte such as 0xE0 would otherwise
    // spread ones over the upper bits.
    auto u16 = [&f](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(f[at]) | static_cast<uint8_t>(f[at + 1]) << 8);
    };
    auto u32 = [&u16](size_t at) { return u16(at) | u16(at + 2) << 16; };
    EXPECT_EQ(f.substr(0, 2), "MZ");
    // The field at 0x3C holds the offset of the PE signature. The 20-byte COFF header follows the
    // signature, so the optional header starts 24 bytes after it.
    size_t pe = u32(0x3C);
    EXPECT_EQ(f.substr(pe, 4), std::string("PE\0\0", 4));
    EXPECT_EQ(u16(pe + 6), 1u);             // one section
    EXPECT_NE(u16(pe + 22) & 0x2000u, 0u);  // a DLL
    size_t opt = pe + 24;
    EXPECT_EQ(u16(opt), 0x10Bu);    // PE32
    EXPECT_EQ(u32(opt + 16), 0u);   // no entry point
    // Data directories start at 96 in a PE32 optional header and take 8 bytes each: exports at 96,
    // imports at 104, resources at 112.
    EXPECT_EQ(u32(opt + 96), 0u);   // no exports
    EXPECT_EQ(u32(opt + 104), 0u);  // no imports
    EXPECT_NE(u32(opt + 112), 0u);  // resources
    // The section header comes after the optional header, whose size is read from the file. The
    // explicit length keeps the NUL in the comparison, so a longer name that starts with .rsrc
    // does not match.
    EXPECT_EQ(f.substr(opt + u16(pe + 20), 6), std::string(".rsrc\0", 6));
}

}  // namespace
