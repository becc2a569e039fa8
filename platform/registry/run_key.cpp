// The registry as far as the viewer and its installer use it: the Run key of
// the machine and of the user, each an XDG autostart folder in which the value
// NAME is the file NAME.desktop. Every other key does not exist.
//
// A session starts the entry of a name from the user's folder where it is
// there, else from the system's. So deleting a machine value is done for the
// session that asks: the user's entry of that name goes too, and a system
// entry that this user cannot remove is turned off for them by a Hidden
// entry of the same name in the user's folder.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/kernel/last_error.h"
#include "platform/registry/autostart_folders.h"
#include "platform/registry/desktop_entry.h"
#include "platform/trace/trace.h"
#include "platform/win32.h"

namespace {

constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kDesktopSuffix = ".desktop";
// Access rights that change the key: setting and deleting values, making
// subkeys, and the standard DELETE, WRITE_DAC and WRITE_OWNER rights.
constexpr REGSAM kWriteRights = 0x0002 | 0x0004 | 0x00010000 | 0x00040000 | 0x00080000;

struct OpenKey {
    std::string path;    // e.g. HKEY_LOCAL_MACHINE\Software\...\Run
    std::string folder;  // the autostart folder
    bool machine = false;
    bool writable = false;
};

constexpr const char* kUserRoot = "HKEY_CURRENT_USER";
constexpr const char* kMachineRoot = "HKEY_LOCAL_MACHINE";

struct KeyTable {
    std::mutex lock;
    std::unordered_map<HKEY, std::unique_ptr<OpenKey>> keys;
};

KeyTable& Table() {
    static KeyTable table;
    return table;
}

bool IsPredefined(HKEY key) {
    return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_USERS;
}

bool IsDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A folder that does not exist yet can still receive values when the nearest
// folder above it that does exist lets us create it.
bool CanWriteValues(const std::string& folder) {
    std::string path = folder;
    for (;;) {
        if (IsDirectory(path)) return access(path.c_str(), W_OK) == 0;
        struct stat info;
        if (lstat(path.c_str(), &info) == 0 || errno != ENOENT) return false;  // in the way, or unreadable
        size_t slash = path.find_last_of('/');
        if (slash == std::string::npos || path == "/") return false;
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
}

// A value name becomes a file name; one that cannot (the unnamed default
// value, or one holding a '/') names no file, and cannot reach outside the
// folder.
bool ValueNameIsFileName(LPCSTR name) { return name && *name && !std::strchr(name, '/'); }

// Value names are compared without regard to case, like key names; the file
// spelled exactly as asked is preferred. Empty when there is no such value.
std::string FindValueFile(const std::string& folder, const std::string& name) {
    std::string exact = folder + "/" + name + kDesktopSuffix;
    struct stat info;
    if (lstat(exact.c_str(), &info) == 0) return exact;
    DIR* listing = opendir(folder.c_str());
    if (!listing) return std::string();
    std::string wanted = name + kDesktopSuffix;
    std::string found;
    size_t suffixLength = std::strlen(kDesktopSuffix);
    while (struct dirent* entry = readdir(listing)) {
        size_t length = std::strlen(entry->d_name);
        if (length <= suffixLength || std::strcmp(entry->d_name + length - suffixLength, kDesktopSuffix) != 0) continue;
        if (length == wanted.size() && lstrcmpiA(entry->d_name, wanted.c_str()) == 0) {
            found = folder + "/" + entry->d_name;
            break;
        }
    }
    closedir(listing);
    return found;
}

bool MakeFolders(const std::string& folder) {
    if (IsDirectory(folder)) return true;
    size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash))) return false;
    return mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST;
}

// Written beside the target and renamed over it, so that a reader sees the
// old entry or the new one, never half of one.
LSTATUS WriteFileAtomically(const std::string& path, const std::string& text) {
    std::string temporary = path + ".XXXXXX";
    int fd = mkstemp(&temporary[0]);
    if (fd < 0) return LSTATUS(ov::ErrorFromErrno(errno));
    size_t done = 0;
    int error = 0;
    while (done < text.size()) {
        ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        done += size_t(written);
    }
    if (!error && fchmod(fd, 0644) != 0) error = errno;
    if (close(fd) != 0 && !error) error = errno;
    if (!error && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error) {
        unlink(temporary.c_str());
        return LSTATUS(ov::ErrorFromErrno(error));
    }
    return ERROR_SUCCESS;
}

// An entry is a small file; one that is not a regular file, or cannot be
// read, counts as not hidden.
bool IsHiddenEntry(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    std::string text;
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= 65536) {
        char buffer[4096];
        ssize_t got;
        while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(got));
    }
    close(fd);
    return ov::DesktopEntryIsHidden(text);
}

std::string RunKeyPath(const char* root) { return std::string(root) + "\\" + kRunKey; }

LSTATUS RemoveEntry(const std::string& file, const char* root, LPCSTR valueName) {
    if (unlink(file.c_str()) != 0) return LSTATUS(ov::ErrorFromErrno(errno));
    ov::TraceEvent("registry-value-deleted").Str("key", RunKeyPath(root)).Str("value", valueName);
    return ERROR_SUCCESS;
}

// The machine's value, as the user's session sees it: gone from both
// folders, or turned off where the system's entry has to stay.
LSTATUS DeleteMachineValue(const OpenKey& key, LPCSTR valueName) {
    std::string system = FindValueFile(key.folder, valueName);
    std::string userFolder = ov::UserAutostartFolder();
    std::string user = FindValueFile(userFolder, valueName);
    bool userStarts = !user.empty() && !IsHiddenEntry(user);
    bool changed = false;
    if (!system.empty()) {
        if (unlink(system.c_str()) == 0) {
            changed = true;
            ov::TraceEvent("registry-value-deleted").Str("key", key.path).Str("value", valueName);
        } else if (errno != ENOENT) {
            int why = errno;
            std::string hidden = userFolder + system.substr(system.find_last_of('/'));
            if (hidden == user && !userStarts) return ERROR_FILE_NOT_FOUND;  // turned off here already
            if (!MakeFolders(userFolder) ||
                WriteFileAtomically(hidden, ov::HiddenDesktopEntryText(valueName)) != ERROR_SUCCESS)
                return LSTATUS(ov::ErrorFromErrno(why));
            ov::TraceEvent("registry-value-hidden").Str("key", key.path).Str("value", valueName).Str("file", hidden);
            if (user == hidden) return ERROR_SUCCESS;  // the user's own entry was replaced
            changed = true;
        }
    }
    if (userStarts) return RemoveEntry(user, kUserRoot, valueName);
    return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

// Looks up a key opened by RegOpenKeyExA; the predefined roots hold no values.
LSTATUS FindKey(KeyTable& table, HKEY key, OpenKey** found) {
    auto it = table.keys.find(key);
    if (it == table.keys.end()) return IsPredefined(key) ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
    *found = it->second.get();
    return ERROR_SUCCESS;
}

}  // namespace

extern "C" LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD /*options*/, REGSAM desired, HKEY* result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    auto opened = std::make_unique<OpenKey>();
    if (key == HKEY_LOCAL_MACHINE) {
        opened->path = kMachineRoot;
        opened->folder = ov::SystemAutostartFolder();
        opened->machine = true;
    } else if (key == HKEY_CURRENT_USER) {
        opened->path = kUserRoot;
        opened->folder = ov::UserAutostartFolder();
    } else if (IsPredefined(key)) {
        return ERROR_FILE_NOT_FOUND;
    } else {
        KeyTable& table = Table();
        std::lock_guard<std::mutex> guard(table.lock);
        return table.keys.count(key) ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;  // the Run key has no subkeys
    }
    if (!subKey || lstrcmpiA(subKey, kRunKey) != 0) return ERROR_FILE_NOT_FOUND;
    opened->path += std::string("\\") + kRunKey;
    if (desired & kWriteRights) {
        // A machine value this user may not remove can still be turned off
        // for them in their own folder.
        bool canChange = CanWriteValues(opened->folder) || (opened->machine && CanWriteValues(ov::UserAutostartFolder()));
        if (!canChange) return ERROR_ACCESS_DENIED;
        opened->writable = true;
    }
    HKEY handle = reinterpret_cast<HKEY>(opened.get());
    KeyTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.keys[handle] = std::move(opened);
    *result = handle;
    return ERROR_SUCCESS;
}

extern "C" LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName) {
    KeyTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    OpenKey* opened = nullptr;
    if (LSTATUS status = FindKey(table, key, &opened)) return status;
    if (!opened->writable) return ERROR_ACCESS_DENIED;
    if (!ValueNameIsFileName(valueName)) return ERROR_FILE_NOT_FOUND;
    if (opened->machine) return DeleteMachineValue(*opened, valueName);
    std::string file = FindValueFile(opened->folder, valueName);
    if (file.empty()) return ERROR_FILE_NOT_FOUND;
    return RemoveEntry(file, kUserRoot, valueName);
}

extern "C" LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD /*reserved*/, DWORD type, const BYTE* data,
                                  DWORD size) {
    KeyTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    OpenKey* opened = nullptr;
    if (LSTATUS status = FindKey(table, key, &opened)) return status;
    if (!opened->writable) return ERROR_ACCESS_DENIED;
    // An autostart entry can only hold a command line.
    if (type != REG_SZ || !ValueNameIsFileName(valueName) || (!data && size > 0)) return ERROR_INVALID_PARAMETER;
    const char* text = reinterpret_cast<const char*>(data);
    std::string command = size ? std::string(text, strnlen(text, size)) : std::string();
    if (!MakeFolders(opened->folder)) return LSTATUS(ov::ErrorFromErrno(errno));
    std::string file = FindValueFile(opened->folder, valueName);
    if (file.empty()) file = opened->folder + "/" + valueName + kDesktopSuffix;
    return WriteFileAtomically(file, ov::DesktopEntryText(valueName, command));
}

extern "C" LSTATUS RegCloseKey(HKEY key) {
    if (IsPredefined(key)) return ERROR_SUCCESS;
    std::unique_ptr<OpenKey> closed;
    KeyTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.keys.find(key);
    if (it == table.keys.end()) return ERROR_INVALID_HANDLE;
    closed = std::move(it->second);
    table.keys.erase(it);
    return ERROR_SUCCESS;
}
