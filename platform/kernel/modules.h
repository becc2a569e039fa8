// The module table: the program itself and the resource modules that
// LoadLibraryA maps.
#ifndef PLATFORM_KERNEL_MODULES_H
#define PLATFORM_KERNEL_MODULES_H

#include <memory>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace ov {

// Set once by main() from argv[0]: made absolute when it holds a '/', else
// looked up in PATH as the shell did, else /proc/self/exe; links are not
// resolved, so a link's folder is the program folder.
void SetProgramPath(const char* argv0);

HMODULE ProgramInstance();

// The module's file as a POSIX path; empty for an unknown handle.
std::string ModulePosixPath(HMODULE module);

// Adds a loaded module; `image` is whatever the loader keeps for it. A path
// that is already in the table (the program's own among them) gives its
// handle again with one more reference, and `image` is dropped, as loading a
// module twice does.
HMODULE AddModule(const std::string& posixPath, std::shared_ptr<void> image);
// Drops one reference; true when the handle was known.
bool ReleaseModule(HMODULE module);
std::shared_ptr<void> ModuleImage(HMODULE module);
// Attaches the loader's image to a module already in the table (the program's
// own resources are read on first use); false for an unknown handle.
bool SetModuleImage(HMODULE module, std::shared_ptr<void> image);
// Every handle in the table, the program's first.
std::vector<HMODULE> LoadedModules();

}  // namespace ov

#endif
