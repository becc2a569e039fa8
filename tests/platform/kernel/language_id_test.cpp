/*
 * Checks how the user's language number is worked out from the environment. A hexadecimal override
 * is looked at first, then three locale variables in order of rank, and US English is the answer
 * when none of them helps. Each test has to clear or set whatever ranks above the variable it is
 * about, or the settings of the machine would decide.
 */
#include <gtest/gtest.h>

#include "platform/kernel/scoped_env.h"
#include "platform/win32.h"

namespace {

// The text is a locale name in the first test and the value of the override in the last.
struct LocaleCase {
    const char* locale;
    LANGID id;
};

TEST(LanguageId, FromLangTable) {
    // The low ten bits hold the language and the bits above them the regional variant: de_AT is
    // variant 3 of language 7, so 3 * 0x400 + 7 = 0x0C07.
    const LocaleCase cases[] = {
        {"de_DE.UTF-8", 0x0407}, {"de_CH.UTF-8", 0x0807},
        {"de_AT", 0x0C07},       {"de", 0x0407},
        {"de_BE.UTF-8", 0x0407},  // territory unknown to the table: the language still counts
        {"zh_TW.UTF-8", 0x0404}, {"zh_CN.UTF-8", 0x0804},
        {"zh_HK", 0x0C04},       {"zh_SG.GB2312", 0x1004},
        {"sr_RS", 0x0C1A},       {"sr_RS@latin", 0x081A},
        {"hr_HR.UTF-8", 0x041A}, {"fr_CH", 0x100C},
        {"it_CH", 0x0810},       {"fr_FR@euro", 0x040C},
        {"en_US.UTF-8", 0x0409}, {"en_GB", 0x0809},
        {"bg_BG", 0x0402},       {"cs_CZ", 0x0405},
        {"da_DK", 0x0406},       {"el_GR", 0x0408},
        {"es_ES", 0x0C0A},       {"fi_FI", 0x040B},
        {"hu_HU", 0x040E},       {"is_IS", 0x040F},
        {"ja_JP.UTF-8", 0x0411}, {"ko_KR", 0x0412},
        {"nl_NL", 0x0413},       {"nb_NO", 0x0414},
        {"pl_PL", 0x0415},       {"pt_BR", 0x0416},
        {"pt_PT", 0x0816},       {"ro_RO", 0x0418},
        {"ru_RU", 0x0419},       {"sk_SK", 0x041B},
        {"sv_SE", 0x041D},       {"tr_TR", 0x041F},
        {"sl_SI", 0x0424},       {"C", 0x0409},
        {"POSIX", 0x0409},       {"C.UTF-8", 0x0409},
        {"xx_YY", 0x0409},       {"", 0x0409},
    };
    for (const LocaleCase& c : cases) {
        ovtest::ScopedEnv env;
        env.unset("LC_ALL").unset("LC_MESSAGES").unset("OCULVIEW_LANGID").set("LANG", c.locale);
        EXPECT_EQ(GetUserDefaultLangID(), c.id) << c.locale;
    }
}

TEST(LanguageId, LcAllThenLcMessagesThenLang) {
    ovtest::ScopedEnv env;
    // Each variable names a different language, so the number shows which one was used.
    env.unset("OCULVIEW_LANGID").set("LANG", "fr_FR").set("LC_MESSAGES", "de_DE").set("LC_ALL", "ja_JP");
    EXPECT_EQ(GetUserDefaultLangID(), 0x0411);
    env.set("LC_ALL", "");  // empty counts as unset
    EXPECT_EQ(GetUserDefaultLangID(), 0x0407);
    env.unset("LC_MESSAGES");
    EXPECT_EQ(GetUserDefaultLangID(), 0x040C);
    env.unset("LANG");
    EXPECT_EQ(GetUserDefaultLangID(), 0x0409);
}

TEST(LanguageId, HexOverrideWins) {
    ovtest::ScopedEnv env;
    env.set("LC_ALL", "de_DE");
    // The prefix is optional and may be in either case. Zero is a valid override and does not
    // count as unset.
    const LocaleCase cases[] = {{"0x0000", 0x0000}, {"0x0C04", 0x0C04}, {"407", 0x0407}, {"0X1004", 0x1004}};
    for (const LocaleCase& c : cases) {
        env.set("OCULVIEW_LANGID", c.locale);
        EXPECT_EQ(GetUserDefaultLangID(), c.id) << c.locale;
    }
    // Not a 16-bit hex number: the locale decides.
    for (const char* bad : {"German", "0x10000", "12z", ""}) {
        // The value 0x10000 needs 17 bits, and "12z" is refused whole instead of being read as
        // 0x12.
        env.set("OCULVIEW_LANGID", bad);
        EXPECT_EQ(GetUserDefaultLangID(), 0x0407) << bad;
    }
}

}  // namespace
