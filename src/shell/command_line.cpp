// The command line: an optional first-run switch, a file name and a number
// of seconds after which the viewer closes itself.
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "shell/viewer.h"

static const char* SkipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t') p++;
    return p;
}

// The leading number of the text in the manner of "%d", without the
// undefined behaviour of a number too large for an int: it is held at the
// nearest bound instead.
static int ReadSeconds(const char* text) {
    char* end = NULL;
    long value = strtol(text, &end, 10);
    if (end == text) return 0;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return (int)value;
}

static void FormatPicturePath(const char* name, size_t nameLength) {
    PicturePath[0] = '\0';
    PicturePathKnown = 0;
    if (!ProgramDirectoryKnown) return;
    size_t directoryLength = strlen(ProgramDirectory);
    if (directoryLength + 1 + nameLength >= sizeof PicturePath) return;
    memcpy(PicturePath, ProgramDirectory, directoryLength);
    PicturePath[directoryLength] = '\\';
    memcpy(PicturePath + directoryLength + 1, name, nameLength);
    PicturePath[directoryLength + 1 + nameLength] = '\0';
    PicturePathKnown = 1;
}

int ParseCommandLine(LPSTR commandLine) {
    const char* p = SkipBlanks(commandLine);

    if (p[0] == '-' && p[1] == 'R') {
        ViewerFlags.firstRun = 1;
        if (RunFirstRunPrompt() == IDCANCEL) return 1;
        p += 2;
    }
    p = SkipBlanks(p);

    const char* name;
    const char* nameEnd;
    if (*p == '"') {
        name = p + 1;
        nameEnd = strchr(name, '"');
        if (nameEnd == NULL) {
            nameEnd = name + strlen(name);
            p = nameEnd;
        } else {
            p = nameEnd + 1;
        }
    } else {
        name = p;
        nameEnd = p + strcspn(p, " \t");
        p = nameEnd;
    }

    p = SkipBlanks(p);
    if (*p != '\0') ViewerFlags.autoCloseSeconds = ReadSeconds(p);

    FormatPicturePath(name, (size_t)(nameEnd - name));
    return 0;
}
