#include <string.h>

#include "loading/mpo_decoder.h"

int IsMpoName(const char* name) {
    if (name == NULL || name[0] == '\0') return 0;
    // As for a JPS name: a dot in the last position starts no extension.
    const char* extension = name;
    for (const char* p = name + strlen(name) - 1; p > name;) {
        p--;
        if (*p == '.') {
            extension = p + 1;
            break;
        }
    }
    return lstrcmpiA(extension, "MPO") == 0;
}
