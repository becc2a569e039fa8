// Picking, checking and unloading the language module.
#include <string.h>

#include "localisation/resource_module.h"

HINSTANCE ResourceModule = NULL;
HMODULE LanguageModule = NULL;

// The name buffers of the version check hold one byte less than the
// module's own path buffer.
#define VERSION_NAME_SIZE 255

int BuildLanguageModulePath(HINSTANCE instance, const char* prefix, LANGID language, char* destination) {
    destination[0] = '\0';
    const char* code = LanguageModuleCode(language);
    if (code == NULL) return 0;

    // Only beside the program: never the search path or the current folder.
    // A name that filled the buffer may have been cut and is not used.
    DWORD length = GetModuleFileNameA(instance, destination, LANGUAGE_MODULE_PATH_SIZE);
    if (length == 0 || length >= LANGUAGE_MODULE_PATH_SIZE) {
        destination[0] = '\0';
        return 0;
    }
    destination[length] = '\0';
    char* lastSeparator = strrchr(destination, '\\');
    if (lastSeparator == NULL) {
        destination[0] = '\0';
        return 0;
    }
    size_t used = (size_t)(lastSeparator + 1 - destination);
    size_t prefixLength = strlen(prefix);
    const char* separator = prefixLength <= 5 ? "_" : "";
    size_t needed = used + prefixLength + strlen(separator) + strlen(code) + strlen(".dll") + 1;
    if (needed > LANGUAGE_MODULE_PATH_SIZE) {
        destination[0] = '\0';
        return 0;
    }
    destination[used] = '\0';
    strcat(destination, prefix);
    strcat(destination, separator);
    strcat(destination, code);
    strcat(destination, ".dll");
    return 1;
}

BOOL GetModuleVersion(const char* fileName, DWORD* ms, DWORD* ls) {
    *ms = 0;
    *ls = 0;
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(fileName, &handle);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (block == NULL) return FALSE;

    BOOL result = FALSE;
    void* data = GlobalLock(block);
    if (data != NULL) {
        VS_FIXEDFILEINFO* info = NULL;
        UINT infoLength = 0;
        if (GetFileVersionInfoA(fileName, 0, (DWORD)GlobalSize(block), data) &&
            VerQueryValueA(data, "\\", (LPVOID*)&info, &infoLength) && info != NULL &&
            infoLength >= sizeof(VS_FIXEDFILEINFO)) {
            *ms = info->dwFileVersionMS;
            *ls = info->dwFileVersionLS;
            result = TRUE;
        }
        GlobalUnlock(block);
    }
    GlobalFree(block);
    return result;
}

static BOOL ReadModuleVersion(HMODULE module, DWORD* ms, DWORD* ls) {
    char fileName[VERSION_NAME_SIZE];
    *ms = 0;
    *ls = 0;
    DWORD length = GetModuleFileNameA(module, fileName, sizeof fileName);
    if (length == 0 || length >= sizeof fileName) return FALSE;
    fileName[length] = '\0';
    return GetModuleVersion(fileName, ms, ls);
}

void LoadResourceModule(HINSTANCE instance, const char* prefix) {
    ResourceModule = instance;

    char path[LANGUAGE_MODULE_PATH_SIZE];
    if (!BuildLanguageModulePath(instance, prefix, GetUserDefaultLangID(), path)) return;

    LanguageModule = LoadLibraryA(path);
    if (LanguageModule == NULL) return;

    DWORD programMs, programLs, moduleMs, moduleLs;
    BOOL programRead = ReadModuleVersion(instance, &programMs, &programLs);
    BOOL moduleRead = ReadModuleVersion(LanguageModule, &moduleMs, &moduleLs);
    // Two unreadable versions are both 0 and would match: a module is only
    // taken on a version actually read from it and from the program.
    if (programRead && moduleRead && programMs == moduleMs) {
        ResourceModule = LanguageModule;
        return;
    }
    FreeLibrary(LanguageModule);
    LanguageModule = NULL;
}

void FreeResourceModule(void) {
    if (LanguageModule == NULL) return;
    FreeLibrary(LanguageModule);
    LanguageModule = NULL;
    ResourceModule = NULL;
}
