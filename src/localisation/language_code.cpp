// Which language module a user language asks for. Only the primary
// language counts, except for Chinese, whose traditional script has a
// module of its own.
#include <stddef.h>

#include "localisation/resource_module.h"

static const char* const CodesByPrimaryLanguage[] = {
    "en",  // 0 neutral
    NULL,  // 1
    "bg",  // 2
    NULL,  // 3
    "zh",  // 4, the traditional sub-language aside
    "cs",  // 5
    "da",  // 6
    "de",  // 7
    "el",  // 8
    NULL,  // 9 English: the built-in dialogs
    "es",  // 10
    "fi",  // 11
    "fr",  // 12
    NULL,  // 13
    "hu",  // 14
    "is",  // 15
    "it",  // 16
    "ja",  // 17
    "ko",  // 18
    "nl",  // 19
    "no",  // 20
    "pl",  // 21
    "pt",  // 22
    NULL,  // 23
    "ro",  // 24
    "ru",  // 25
    "hr",  // 26, shared with Serbian
    "sk",  // 27
    NULL,  // 28
    "sv",  // 29
    NULL,  // 30
    "tr",  // 31
    NULL,  // 32
    NULL,  // 33
    NULL,  // 34
    NULL,  // 35
    "sl",  // 36
};

#define PRIMARY_CHINESE 4
#define SUBLANG_TRADITIONAL 1

const char* LanguageModuleCode(LANGID language) {
    unsigned primary = PRIMARYLANGID(language);
    if (primary == PRIMARY_CHINESE) return SUBLANGID(language) == SUBLANG_TRADITIONAL ? "zt" : "zh";
    if (primary >= sizeof CodesByPrimaryLanguage / sizeof CodesByPrimaryLanguage[0]) return NULL;
    return CodesByPrimaryLanguage[primary];
}
