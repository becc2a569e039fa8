#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/resources/executable_formats.h"
#include "platform/resources/utf16.h"

namespace ov::resources {

namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

DWORD ErrorFromErrno(int e) {
    switch (e) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_BAD_EXE_FORMAT;
    }
}

// A name written "#123" stands for the id 123.
bool KeyMatches(const ResourceKey& key, LPCSTR wanted) {
    if (IS_INTRESOURCE(wanted)) return !key.isString && key.id == static_cast<uint16_t>(reinterpret_cast<uintptr_t>(wanted));
    if (wanted[0] == '#') {
        char* end = nullptr;
        unsigned long id = std::strtoul(wanted + 1, &end, 10);
        if (end != wanted + 1 && *end == '\0' && id <= 0xFFFF) return !key.isString && key.id == id;
    }
    return key.isString && EqualsIgnoringAsciiCase(key.name, wanted);
}

}  // namespace

bool ParseModuleImage(std::vector<uint8_t> fileBytes, ResourceImage* image, DWORD* error) {
    image->bytes = std::move(fileBytes);
    image->entries.clear();
    bool ok;
    if (IsPeFile(image->bytes)) {
        ok = ReadPeResources(image, error);
    } else if (IsElfFile(image->bytes)) {
        ok = ReadElfResources(image, error);
    } else {
        *error = ERROR_BAD_EXE_FORMAT;
        ok = false;
    }
    if (!ok) {
        image->bytes.clear();
        image->entries.clear();
    }
    return ok;
}

std::shared_ptr<ResourceImage> LoadModuleImage(const std::string& posixPath, DWORD* error) {
    Fd fd(open(posixPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        *error = ErrorFromErrno(errno);
        return nullptr;
    }
    struct stat st;
    if (fstat(fd.get(), &st) != 0) {
        *error = ErrorFromErrno(errno);
        return nullptr;
    }
    if (S_ISDIR(st.st_mode)) {
        *error = ERROR_ACCESS_DENIED;
        return nullptr;
    }
    if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > kMaxModuleFileSize) {
        *error = ERROR_BAD_EXE_FORMAT;
        return nullptr;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = read(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The file shrank under us or could not be read: use what there is.
            if (n < 0) {
                *error = ErrorFromErrno(errno);
                return nullptr;
            }
            bytes.resize(done);
            break;
        }
        done += static_cast<size_t>(n);
    }
    auto image = std::make_shared<ResourceImage>();
    if (!ParseModuleImage(std::move(bytes), image.get(), error)) return nullptr;
    return image;
}

const ResourceEntry* FindEntry(const ResourceImage& image, LPCSTR type, LPCSTR name, uint16_t language) {
    if (type == nullptr || name == nullptr) return nullptr;
    const ResourceEntry* best = nullptr;
    int bestRank = 0;
    for (const ResourceEntry& e : image.entries) {
        if (!KeyMatches(e.type, type) || !KeyMatches(e.name, name)) continue;
        int rank = 1;
        if (e.language == language)
            rank = 5;
        else if (PRIMARYLANGID(e.language) == PRIMARYLANGID(language))
            rank = 4;
        else if (e.language == 0)
            rank = 3;
        else if (e.language == 0x0409)
            rank = 2;
        if (rank > bestRank) {
            best = &e;
            bestRank = rank;
        }
    }
    return best;
}

bool HasType(const ResourceImage& image, LPCSTR type) {
    if (type == nullptr) return false;
    for (const ResourceEntry& e : image.entries)
        if (KeyMatches(e.type, type)) return true;
    return false;
}

}  // namespace ov::resources
