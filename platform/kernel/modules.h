// The module table: the program itself and the resource modules that
// LoadLibraryA maps.
#ifndef PLATFORM_KERNEL_MODULES_H
#define PLATFORM_KERNEL_MODULES_H

#include <memory>
#include <string>

#include "platform/win32.h"

namespace ov {

// Set once by main() from argv[0]: made absolute when it holds a '/', else
// /proc/self/exe; links are not resolved.
void SetProgramPath(const char* argv0);

HMODULE ProgramInstance();

// The module's file as a POSIX path; empty for an unknown handle.
std::string ModulePosixPath(HMODULE module);

// Adds a loaded module; `image` is whatever the loader keeps for it.
HMODULE AddModule(const std::string& posixPath, std::shared_ptr<void> image);
// Drops one reference; true when the handle was known.
bool ReleaseModule(HMODULE module);
std::shared_ptr<void> ModuleImage(HMODULE module);

}  // namespace ov

#endif
