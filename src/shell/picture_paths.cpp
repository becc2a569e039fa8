// How a list entry becomes the path it is opened and deleted under.
#include <string.h>

#include "shell/viewer.h"

static int IsPathSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

static int Refuse(char* destination) {
    destination[0] = '\0';
    return 0;
}

int GetDirectoryPart(char* destination, const char* path) {
    size_t end = strcspn(path, ";");
    size_t nameStart = end;
    while (nameStart > 0 && !IsPathSeparator(path[nameStart - 1])) nameStart--;

    int dotsOnly = 1;
    for (size_t i = nameStart; i < end; i++) {
        if (path[i] != '.') {
            dotsOnly = 0;
            break;
        }
    }
    size_t length = dotsOnly ? end : nameStart;
    if (length == 0) {
        strcpy(destination, ".");
        return 1;
    }
    // One byte more than the part itself: a drive gets "." appended.
    if (length + 2 > MAX_PATH) return Refuse(destination);

    memcpy(destination, path, length);
    destination[length] = '\0';
    char last = destination[length - 1];
    if (last == ':') {
        destination[length] = '.';
        destination[length + 1] = '\0';
    } else if (length > 1 && (last == '/' || last == '\\') && !IsPathSeparator(destination[length - 2])) {
        destination[length - 1] = '\0';
    }
    return 1;
}

// The program's file name cut after its last backslash. Module names are
// absolute and use backslashes only, so this is the directory part with a
// backslash appended; it does not stop at a ';', which would put a program
// folder such as "pics;old" one level up and point every bare name, and
// its deletion, at a file of the parent folder.
int GetProgramDirectory(char* destination) {
    char module[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, module, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return Refuse(destination);
    module[length] = '\0';
    char* lastSeparator = strrchr(module, '\\');
    if (lastSeparator == NULL) return Refuse(destination);
    lastSeparator[1] = '\0';
    strcpy(destination, module);
    return 1;
}

// The folder listing never lists a name that holds a separator, so a name
// without one is a bare name of the listing: it means the file beside the
// program whatever else it holds. Its directory part alone would not tell:
// "..;x.bmp" ends its path at the ';' and reads as the folder "..".
static int IsBareName(const char* name) { return strpbrk(name, "/\\:") == NULL; }

int ResolvePicturePath(const char* name, char* destination) {
    char directory[MAX_PATH];
    if (!GetDirectoryPart(directory, name)) return Refuse(destination);

    size_t nameLength = strlen(name);
    if (!IsBareName(name) && ComparePictureNames(directory, ".") != 0) {
        if (nameLength >= MAX_PATH) return Refuse(destination);
        memcpy(destination, name, nameLength + 1);
        return 1;
    }

    char program[MAX_PATH];
    if (!GetProgramDirectory(program)) return Refuse(destination);
    size_t programLength = strlen(program);
    if (programLength + nameLength >= MAX_PATH) return Refuse(destination);
    memcpy(destination, program, programLength);
    memcpy(destination + programLength, name, nameLength + 1);
    return 1;
}
