// Building the picture list: the one file of the command line, or every
// picture of the program's folder in name order.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "shell/viewer.h"

PictureListRecord PictureList = {NULL, 0, -1, 0};

static const char* const PicturePatterns[] = {"*.jps", "*.bmp", "*.mpo"};
#define PATTERN_COUNT 3

static char* CopyName(const char* name) {
    size_t length = strlen(name);
    char* copy = (char*)malloc(length + 1);
    if (copy != NULL) memcpy(copy, name, length + 1);
    return copy;
}

static void ResetPictureList(void) {
    PictureList.entries = NULL;
    PictureList.count = 0;
    PictureList.current = -1;
    PictureList.capacity = 0;
}

void FreePictureList(void) {
    for (int i = 0; i < PictureList.count; i++) free(PictureList.entries[i]);
    free(PictureList.entries);
    ResetPictureList();
}

void BuildSingleFileList(const char* picturePath) {
    FreePictureList();
    if (picturePath == NULL) return;

    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(picturePath, &found);
    if (search == INVALID_HANDLE_VALUE) return;
    FindClose(search);

    char** entries = (char**)malloc(sizeof(char*));
    char* entry = CopyName(picturePath);
    if (entries == NULL || entry == NULL) {
        free(entries);
        free(entry);
        return;
    }
    entries[0] = entry;
    PictureList.entries = entries;
    PictureList.capacity = 1;
    PictureList.count = 1;
    PictureList.current = 0;
}

static int FormatPattern(char* buffer, size_t size, const char* directory, const char* pattern) {
    int length = snprintf(buffer, size, "%s\\%s", directory, pattern);
    return length > 0 && (size_t)length < size;
}

// A bare name of the folder listing is always opened beside the program. A
// name that a path would read as a folder or a drive (a file system that
// allows '\' or ':' in names) would be opened, and deleted, somewhere else,
// and a folder is no picture: none of them is listed.
static int IsListableMatch(const WIN32_FIND_DATAA* found) {
    if (found->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
    return strpbrk(found->cFileName, "\\/:") == NULL;
}

// Calls visit for every listable match of the picture patterns, one
// search per pattern: the count pass and the fill pass search alike.
static void VisitFolderPictures(const char* programDirectory, void (*visit)(const char* name, void* context),
                                void* context) {
    for (int p = 0; p < PATTERN_COUNT; p++) {
        char pattern[STARTUP_PATH_SIZE + 16];
        if (!FormatPattern(pattern, sizeof pattern, programDirectory, PicturePatterns[p])) continue;
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(pattern, &found);
        if (search == INVALID_HANDLE_VALUE) continue;
        do {
            if (IsListableMatch(&found)) visit(found.cFileName, context);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
}

static void CountName(const char* name, void* context) {
    (void)name;
    (*(int*)context)++;
}

int CountFolderPictures(const char* programDirectory) {
    if (programDirectory == NULL) return 0;
    int count = 0;
    VisitFolderPictures(programDirectory, CountName, &count);
    return count;
}

static int AppendEntry(const char* name) {
    if (PictureList.count == PictureList.capacity) {
        int capacity = PictureList.capacity > 0 ? PictureList.capacity * 2 : 8;
        char** grown = (char**)realloc(PictureList.entries, (size_t)capacity * sizeof(char*));
        if (grown == NULL) return 0;
        PictureList.entries = grown;
        PictureList.capacity = capacity;
    }
    char* entry = CopyName(name);
    if (entry == NULL) return 0;
    PictureList.entries[PictureList.count++] = entry;
    return 1;
}

static void AppendName(const char* name, void* context) {
    (void)context;
    AppendEntry(name);
}

void FillFolderPictures(const char* programDirectory, int capacity) {
    if (programDirectory == NULL) return;
    if (capacity > PictureList.capacity) {
        char** entries = (char**)realloc(PictureList.entries, (size_t)capacity * sizeof(char*));
        if (entries == NULL) return;
        PictureList.entries = entries;
        PictureList.capacity = capacity;
    }
    VisitFolderPictures(programDirectory, AppendName, NULL);
}

static int FoldLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

int ComparePictureNames(const char* a, const char* b) {
    const unsigned char* x = (const unsigned char*)a;
    const unsigned char* y = (const unsigned char*)b;
    for (;; x++, y++) {
        // Most bytes match as they are; only differing ones need folding.
        if (*x == *y) {
            if (*x == '\0') return 0;
            continue;
        }
        int difference = FoldLetter(*x) - FoldLetter(*y);
        if (difference != 0) return difference;
    }
}

static int CompareEntries(const void* a, const void* b) {
    return ComparePictureNames(*(const char* const*)a, *(const char* const*)b);
}

void SortPictureList(void) {
    if (PictureList.count > 1) qsort(PictureList.entries, (size_t)PictureList.count, sizeof(char*), CompareEntries);
}

void BuildFolderList(const char* programDirectory) {
    FreePictureList();
    int expected = CountFolderPictures(programDirectory);
    FillFolderPictures(programDirectory, expected);
    if (PictureList.count > 0) {
        SortPictureList();
        PictureList.current = 0;
    }
}
