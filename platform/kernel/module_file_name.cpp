// GetModuleFileNameA and GetModuleHandleA over the module table.
#include <cstring>
#include <string>

#include "platform/kernel/modules.h"
#include "platform/kernel/paths.h"
#include "platform/win32.h"

namespace {

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

std::string BaseName(const std::string& windowsPath) {
    size_t slash = windowsPath.find_last_of('\\');
    return slash == std::string::npos ? windowsPath : windowsPath.substr(slash + 1);
}

}  // namespace

extern "C" DWORD GetModuleFileNameA(HMODULE module, LPSTR filename, DWORD size) {
    if (!module) module = ov::ProgramInstance();
    std::string posixPath = ov::ModulePosixPath(module);
    if (posixPath.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!filename && size > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string path = ov::ToWindowsPath(posixPath);
    if (path.size() < size) {
        std::memcpy(filename, path.c_str(), path.size() + 1);
        return DWORD(path.size());
    }
    // Too long: as much as fits with the terminator, and the full size back.
    if (size > 0) {
        std::memcpy(filename, path.data(), size - 1);
        filename[size - 1] = '\0';
    }
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

extern "C" HMODULE GetModuleHandleA(LPCSTR moduleName) {
    if (!moduleName) return ov::ProgramInstance();
    // A name is either a full path or a bare file name; both are compared
    // without regard to case, as module names are.
    std::string wanted = ov::ToWindowsPath(ov::ToPosixPath(moduleName));
    bool bare = wanted.find('\\') == std::string::npos;
    // A name without an extension means a DLL, unless it names the program.
    std::string withDll = BaseName(wanted).find('.') == std::string::npos ? wanted + ".dll" : wanted;
    for (HMODULE candidate : ov::LoadedModules()) {
        std::string path = ov::ToWindowsPath(ov::ModulePosixPath(candidate));
        std::string name = bare ? BaseName(path) : path;
        if (SameTextIgnoringCase(name, wanted) || SameTextIgnoringCase(name, withDll)) return candidate;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}
