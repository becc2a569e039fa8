/*
 * Keeps one process-wide table from module handles to a file path, an image and a reference count.
 * The exported functions that use the table lock it for the whole call, while the helper that
 * fills in the program's entry relies on its caller's lock. That entry gets its path from
 * SetProgramPath, or from /proc/self/exe when another call needs it first. Other modules enter
 * through AddModule and leave when ReleaseModule drops their last reference.
 */
#include "platform/kernel/modules.h"

#include <limits.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/kernel/paths.h"

namespace ov {
namespace {

// Handles look like the load addresses a Windows program sees: the program at
// the customary image base, each module 64 KiB further on. None is ever null.
constexpr uintptr_t kProgramHandle = 0x400000;
constexpr uintptr_t kHandleStep = 0x10000;

struct Module {
    std::string posixPath;
    std::shared_ptr<void> image;
    // Starts at 1 for the handle AddModule returns; the program's own count is never changed.
    long references = 1;
};

struct ModuleTable {
    std::mutex lock;
    // Tells whether the program's path has been worked out, so that the fallback runs at most once
    // and never replaces a path from SetProgramPath.
    bool programKnown = false;
    // Only ever goes up: the first module gets 0x410000, the next 0x420000. A released handle is
    // not given out again, so a stale one is simply not found.
    uintptr_t nextHandle = kProgramHandle + kHandleStep;
    std::map<uintptr_t, Module> modules;
};

ModuleTable& Table() {
    static ModuleTable table;
    return table;
}

std::string ReadProcSelfExe() {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return std::string();
        // readlink cuts a long target short without an error and adds no terminator. A result that
        // fills the buffer may therefore be incomplete, and is read again into one twice the size.
        if (size_t(length) < buffer.size()) return std::string(buffer.data(), size_t(length));
        buffer.resize(buffer.size() * 2);
    }
}

// Compares device and inode. stat follows links, so a link matches the program it leads to; a path
// that cannot be read matches nothing.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat first, second;
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// The file the shell ran for a bare name: the folders of PATH in order (an
// empty entry is the current folder), each executable regular file of that
// name taken only where it is this program. A launcher may set any argv[0],
// and a PATH may list another program of the name before this one. The name
// as found, not what a link points to.
std::string SearchPath(const char* name) {
    const char* variable = std::getenv("PATH");
    std::string folders;
    if (variable) {
        folders = variable;
    } else {
        // The size confstr reports includes the terminating null, so the buffer can be read as a C
        // string.
        size_t size = confstr(_CS_PATH, nullptr, 0);
        if (size == 0) return std::string();
        std::vector<char> defaultPath(size);
        confstr(_CS_PATH, defaultPath.data(), size);
        folders = defaultPath.data();
    }
    const std::string self = ReadProcSelfExe();
    size_t start = 0;
    for (;;) {
        size_t end = folders.find(':', start);
        std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // With "/bin::/usr/bin" and the name "ov" the candidates are "/bin/ov", "ov" and
        // "/usr/bin/ov". A PATH that is set but empty gives just "ov".
        std::string candidate = folder.empty() ? name : folder + "/" + name;
        struct stat info;
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0 &&
            (self.empty() || SameFile(candidate, self)))
            return AbsolutePosixPath(candidate);
        if (end == std::string::npos) return std::string();
        start = end + 1;
    }
}

std::string ProgramPathFromArgv0(const char* argv0) {
    if (argv0 && std::strchr(argv0, '/')) return AbsolutePosixPath(argv0);
    // A null or empty argv[0], or a name the search does not find, falls through to
    // /proc/self/exe, where links are already resolved.
    if (argv0 && *argv0) {
        std::string found = SearchPath(argv0);
        if (!found.empty()) return found;
    }
    return ReadProcSelfExe();
}

// Called with the table locked.
Module& ProgramModule(ModuleTable& table) {
    if (!table.programKnown) {
        Module& program = table.modules[kProgramHandle];
        program.posixPath = ProgramPathFromArgv0(nullptr);
        table.programKnown = true;
    }
    return table.modules[kProgramHandle];
}

uintptr_t Key(HMODULE module) { return reinterpret_cast<uintptr_t>(module); }

}  // namespace

void SetProgramPath(const char* argv0) {
    ModuleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    Module& program = table.modules[kProgramHandle];
    program.posixPath = ProgramPathFromArgv0(argv0);
    table.programKnown = true;
}

HMODULE ProgramInstance() { return reinterpret_cast<HMODULE>(kProgramHandle); }

std::string ModulePosixPath(HMODULE module) {
    ModuleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    // The path is returned as a copy, since the entry may be erased once the lock is let go.
    if (Key(module) == kProgramHandle) return ProgramModule(table).posixPath;
    auto it = table.modules.find(Key(module));
    return it == table.modules.end() ? std::string() : it->second.posixPath;
}

HMODULE AddModule(const std::string& posixPath, std::shared_ptr<void> image) {
    ModuleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    // The program's path must be known before the scan, or loading the program's own file would
    // give it a second handle.
    ProgramModule(table);
    for (auto& [handle, module] : table.modules) {
        if (module.posixPath == posixPath) {
            if (handle != kProgramHandle) ++module.references;
            return reinterpret_cast<HMODULE>(handle);
        }
    }
    uintptr_t handle = table.nextHandle;
    table.nextHandle += kHandleStep;
    Module& module = table.modules[handle];
    module.posixPath = posixPath;
    module.image = std::move(image);
    return reinterpret_cast<HMODULE>(handle);
}

bool ReleaseModule(HMODULE module) {
    ModuleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    // The program stays mapped for as long as it runs.
    if (Key(module) == kProgramHandle) return true;
    auto it = table.modules.find(Key(module));
    if (it == table.modules.end()) return false;
    // Erasing the entry drops the table's share of the image while the lock is held. If that share
    // is the last, the image's deleter runs here and must not call back into this table, whose
    // mutex is not recursive.
    if (--it->second.references == 0) table.modules.erase(it);
    return true;
}

std::shared_ptr<void> ModuleImage(HMODULE module) {
    ModuleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    if (Key(module) == kProgramHandle) return ProgramModule(table).image;
    auto it = table.modules.find(Key(module));
    // The caller gets a share of its own, which keeps the image alive even if the module is
    // released meanwhile.
    return it == table.modules.end() ? nullptr : it->second.image;
}

bool SetModuleImage(HMODULE module, std::shared_ptr<void> image) {
    ModuleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    if (Key(module) == kProgramHandle) {
        ProgramModule(table).image = std::move(image);
        return true;
    }
    auto it = table.modules.find(Key(module));
    if (it == table.modules.end()) return false;
    it->second.image = std::move(image);
    return true;
}

std::vector<HMODULE> LoadedModules() {
    ModuleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    ProgramModule(table);
    std::vector<HMODULE> handles;
    // The map is ordered by handle and the program's is the lowest, which puts it first.
    for (const auto& entry : table.modules) handles.push_back(reinterpret_cast<HMODULE>(entry.first));
    return handles;
}

}  // namespace ov
