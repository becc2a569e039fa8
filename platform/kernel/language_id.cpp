// GetUserDefaultLangID from the POSIX locale. Only the language and the
// territory of a locale name count ("de_CH.UTF-8" is de_CH); the identifiers
// are those Windows gives the same language and country.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32.h"

namespace {

constexpr LANGID kEnglishUS = 0x0409;

struct LocaleLanguage {
    const char* locale;  // "xx" alone: the language's main identifier
    LANGID id;
};

// Where a territory is missing or not listed, the entry for the bare language
// stands in, so de_BE still reads as German.
// One line a language, its territories beside it.
// clang-format off
const LocaleLanguage kLanguages[] = {
    {"bg", 0x0402},
    {"zh", 0x0804}, {"zh_CN", 0x0804}, {"zh_TW", 0x0404}, {"zh_HK", 0x0C04}, {"zh_SG", 0x1004},
    {"zh_MO", 0x1404},
    {"cs", 0x0405},
    {"da", 0x0406},
    {"de", 0x0407}, {"de_DE", 0x0407}, {"de_CH", 0x0807}, {"de_AT", 0x0C07}, {"de_LU", 0x1007},
    {"de_LI", 0x1407},
    {"el", 0x0408},
    {"en", 0x0409}, {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009},
    {"en_NZ", 0x1409}, {"en_IE", 0x1809}, {"en_ZA", 0x1C09},
    {"es", 0x0C0A}, {"es_ES", 0x0C0A}, {"es_MX", 0x080A}, {"es_AR", 0x2C0A}, {"es_CL", 0x340A},
    {"es_CO", 0x240A},
    {"fi", 0x040B},
    {"fr", 0x040C}, {"fr_FR", 0x040C}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C},
    {"fr_LU", 0x140C},
    {"hu", 0x040E},
    {"is", 0x040F},
    {"it", 0x0410}, {"it_IT", 0x0410}, {"it_CH", 0x0810},
    {"ja", 0x0411},
    {"ko", 0x0412},
    {"nl", 0x0413}, {"nl_NL", 0x0413}, {"nl_BE", 0x0813},
    {"no", 0x0414}, {"nb", 0x0414}, {"nn", 0x0814},
    {"pl", 0x0415},
    {"pt", 0x0816}, {"pt_PT", 0x0816}, {"pt_BR", 0x0416},
    {"rm", 0x0417},
    {"ro", 0x0418},
    {"ru", 0x0419},
    {"hr", 0x041A}, {"hr_HR", 0x041A}, {"hr_BA", 0x101A},
    {"sr", 0x0C1A}, {"sr_RS", 0x0C1A}, {"sr_ME", 0x301A}, {"sr_BA", 0x1C1A},
    {"sr@latin", 0x081A}, {"sr_RS@latin", 0x081A}, {"sr_ME@latin", 0x2C1A}, {"sr_BA@latin", 0x181A},
    {"bs", 0x141A},
    {"sk", 0x041B},
    {"sv", 0x041D}, {"sv_SE", 0x041D}, {"sv_FI", 0x081D},
    {"tr", 0x041F},
    {"sl", 0x0424},
};
// clang-format on

const char* LocaleName() {
    // An empty variable counts as unset, as it does for setlocale.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return nullptr;
}

bool Lookup(const std::string& key, LANGID* id) {
    for (const LocaleLanguage& entry : kLanguages) {
        if (key == entry.locale) {
            *id = entry.id;
            return true;
        }
    }
    return false;
}

LANGID FromLocale(const char* name) {
    if (!name) return kEnglishUS;
    // language[_territory][.codeset][@modifier]
    std::string text(name);
    std::string modifier;
    size_t at = text.find('@');
    if (at != std::string::npos) {
        modifier = text.substr(at);
        text.erase(at);
    }
    size_t dot = text.find('.');
    if (dot != std::string::npos) text.erase(dot);
    size_t underscore = text.find('_');
    std::string language = text.substr(0, underscore);
    LANGID id = kEnglishUS;
    if (!modifier.empty() && Lookup(text + modifier, &id)) return id;
    if (!modifier.empty() && Lookup(language + modifier, &id)) return id;
    if (Lookup(text, &id)) return id;
    if (Lookup(language, &id)) return id;
    return kEnglishUS;  // C, POSIX and languages the viewer has no name for
}

bool FromOverride(LANGID* id) {
    const char* value = std::getenv("OCULVIEW_LANGID");
    if (!value || !*value) return false;
    char* end = nullptr;
    unsigned long number = std::strtoul(value, &end, 16);
    if (end == value || *end != '\0' || number > 0xFFFF) return false;
    *id = LANGID(number);
    return true;
}

}  // namespace

extern "C" LANGID GetUserDefaultLangID(void) {
    LANGID id;
    if (FromOverride(&id)) return id;
    return FromLocale(LocaleName());
}
