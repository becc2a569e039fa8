// The module the first-run dialogs come from: a language DLL beside the
// program, or the program itself.
#ifndef VIEWER_LOCALISATION_RESOURCE_MODULE_H
#define VIEWER_LOCALISATION_RESOURCE_MODULE_H

#include "platform/win32.h"

extern HINSTANCE ResourceModule;
extern HMODULE LanguageModule;

void LoadResourceModule(HINSTANCE instance, const char* prefix);
void FreeResourceModule(void);
BOOL GetModuleVersion(const char* fileName, DWORD* ms, DWORD* ls);

#endif
