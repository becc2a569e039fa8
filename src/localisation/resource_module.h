// The module the first-run dialogs come from: a language DLL beside the
// program, or the program itself.
#ifndef VIEWER_LOCALISATION_RESOURCE_MODULE_H
#define VIEWER_LOCALISATION_RESOURCE_MODULE_H

#include "platform/win32.h"
#include "viewer_shared.h"

// The language module's name is built in a buffer of this size; a name that
// does not fit is not looked for.
#define LANGUAGE_MODULE_PATH_SIZE 256

extern HMODULE LanguageModule;

BOOL GetModuleVersion(const char* fileName, DWORD* ms, DWORD* ls);

// The two-letter code of a language's module ("de", "zt"), or null when no
// module is looked for.
const char* LanguageModuleCode(LANGID language);
// The language module's full name for this program and language; zero when
// there is none to look for (no code, no program name, no room).
int BuildLanguageModulePath(HINSTANCE instance, const char* prefix, LANGID language, char* destination);

#endif
