/*
 * Judges a picture's kind by its name alone, comparing what follows the last usable dot.
 */
#include <string.h>

#include "loading/picture.h"

int HasNameExtension(const char* name, const char* extension) {
    if (name == NULL || name[0] == '\0') return 0;

    // A dot in the last position starts no extension.
    const char* found = name;
    for (const char* p = name + strlen(name) - 1; p > name;) {
        p--;
        if (*p == '.') {
            found = p + 1;
            break;
        }
    }
    // With no dot found the whole name is compared.
    return lstrcmpiA(found, extension) == 0;
}

int IsJpsName(const char* name) { return HasNameExtension(name, "JPS"); }
