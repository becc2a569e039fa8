// Which language module the viewer looks for, and where.
#include <string>

#include <gtest/gtest.h>

#include "localisation/resource_module.h"
#include "platform/faults/faults.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/paths.h"
#include "support/temp_dir.h"

namespace {

struct CodeCase {
    // A LANGID holds the primary language in its low ten bits and the sublanguage above them.
    // 0x0807 is therefore primary 0x07 with sublanguage 2 and expects the same "de" as 0x0407.
    // Chinese is split further: 0x0404 alone expects "zt", while the others with primary 0x04
    // expect "zh".
    LANGID language;
    const char* code;  // null: no module is looked for
};

TEST(LanguageModuleCode, FollowsThePrimaryLanguageAndTheChineseScript) {
    const CodeCase cases[] = {
        {0x0000, "en"},    {0x0400, "en"},                        // neutral
        {0x0409, nullptr}, {0x0809, nullptr}, {0x0009, nullptr},  // English: built in
        {0x0407, "de"},    {0x0807, "de"},    {0x0C07, "de"},    {0x0404, "zt"},    {0x0804, "zh"},
        {0x0C04, "zh"},    {0x1004, "zh"},    {0x1404, "zh"},    {0x0004, "zh"},    {0x041A, "hr"},
        {0x0C1A, "hr"},    {0x081A, "hr"},  // Serbian shares Croatian's
        {0x0402, "bg"},    {0x0405, "cs"},    {0x0406, "da"},    {0x0408, "el"},    {0x040A, "es"},
        {0x040B, "fi"},    {0x040C, "fr"},    {0x040E, "hu"},    {0x040F, "is"},    {0x0410, "it"},
        {0x0411, "ja"},    {0x0412, "ko"},    {0x0413, "nl"},    {0x0414, "no"},    {0x0415, "pl"},
        {0x0416, "pt"},    {0x0418, "ro"},    {0x0419, "ru"},    {0x041B, "sk"},    {0x041D, "sv"},
        {0x041F, "tr"},    {0x0424, "sl"},    {0x0401, nullptr}, {0x0403, nullptr}, {0x040D, nullptr},
        {0x0417, nullptr}, {0x041C, nullptr}, {0x041E, nullptr}, {0x0420, nullptr}, {0x0423, nullptr},
        {0x0425, nullptr}, {0x0436, nullptr}, {0x03FF, nullptr}, {0xFFFF, nullptr},
    };
    for (const CodeCase& c : cases) {
        const char* code = LanguageModuleCode(c.language);
        if (c.code == nullptr) {
            EXPECT_EQ(code, nullptr) << std::hex << c.language;
        } else {
            ASSERT_NE(code, nullptr) << std::hex << c.language;
            EXPECT_STREQ(code, c.code) << std::hex << c.language;
        }
    }
}

class LanguageModulePath : public ::testing::Test {
protected:
    // Build derives its result from the program path set here, so a test calls Place first.
    // Nothing creates the program file; only its name matters.
    void Place(const std::string& folder) {
        std::string program = folder + "/oculview";
        ov::SetProgramPath(program.c_str());
    }
    std::string Build(const char* prefix, LANGID language) {
        // The buffer starts non-empty so that a refusal which leaves it untouched fails the check
        // below.
        char path[LANGUAGE_MODULE_PATH_SIZE] = "unchanged";
        int built = BuildLanguageModulePath(ov::ProgramInstance(), prefix, language, path);
        // The return value and the buffer have to agree, which lets the tests read an empty string
        // as "no module path".
        EXPECT_EQ(built != 0, path[0] != '\0');
        return path;
    }
    ovtest::TempDir base_;
};

TEST_F(LanguageModulePath, SitsBesideTheProgramWithPrefixUnderscoreAndCode) {
    Place(base_.path());
    std::string folder = ov::ToWindowsPath(base_.path()) + "\\";
    EXPECT_EQ(Build("OCULV", 0x0407), folder + "OCULV_de.dll");
    EXPECT_EQ(Build("OCULV", 0x0404), folder + "OCULV_zt.dll");
    EXPECT_EQ(Build("OCULV", 0x0000), folder + "OCULV_en.dll");
    // The underscore only follows a prefix of at most five characters.
    EXPECT_EQ(Build("OCUL", 0x0407), folder + "OCUL_de.dll");
    EXPECT_EQ(Build("OCULVW", 0x0407), folder + "OCULVWde.dll");
    // English has no module code, so no path is built.
    EXPECT_EQ(Build("OCULV", 0x0409), "");
}

TEST_F(LanguageModulePath, IsNotLookedForWhenItDoesNotFitItsBuffer) {
    std::string prefixPart = "\\OCULV_de.dll";
    // Choose a folder whose Windows name leaves exactly no room, then one less.
    std::string windowsBase = ov::ToWindowsPath(base_.path());
    // Taken off in turn are the terminator, the base, the separator before the fill and the 13
    // characters of prefixPart. With a 40-character base, fill is the buffer size less 55. The sum
    // is unsigned, so the base must be short enough to leave a positive rest.
    size_t fill = LANGUAGE_MODULE_PATH_SIZE - 1 - windowsBase.size() - 1 - prefixPart.size();
    std::string fits = base_.path() + "/" + std::string(fill, 'f');
    Place(fits);
    // Together with its terminator this path takes up the whole buffer.
    EXPECT_EQ(Build("OCULV", 0x0407).size(), size_t(LANGUAGE_MODULE_PATH_SIZE - 1));

    // One more character must give no path at all, not a shortened one.
    std::string tooLong = base_.path() + "/" + std::string(fill + 1, 'f');
    Place(tooLong);
    EXPECT_EQ(Build("OCULV", 0x0407), "");

    // A program name that cannot be read whole names no module either.
    std::string nameTooLong = base_.path() + "/" + std::string(300, 'f');
    Place(nameTooLong);
    EXPECT_EQ(Build("OCULV", 0x0407), "");
}

TEST(GetModuleVersion, GivesZeroesAndFalseForAFileWithoutVersion) {
    ovtest::TempDir dir;
    ovtest::WriteFile(dir.file("plain.dll"), "not a module");
    // Starting from 7 proves that the zeroes were written by the call.
    DWORD ms = 7, ls = 7;
    EXPECT_FALSE(GetModuleVersion(ov::ToWindowsPath(dir.file("plain.dll")).c_str(), &ms, &ls));
    EXPECT_EQ(ms, 0u);
    EXPECT_EQ(ls, 0u);
    // The first call left zeroes, so both words are set again before the missing file is tried.
    ms = ls = 7;
    EXPECT_FALSE(GetModuleVersion(ov::ToWindowsPath(dir.file("missing.dll")).c_str(), &ms, &ls));
    EXPECT_EQ(ms, 0u);
    EXPECT_EQ(ls, 0u);
}

}  // namespace
