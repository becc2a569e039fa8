/*
 * Loads the resources of a module file and looks entries up in them. LoadModuleImage opens the
 * file and checks its first bytes: an ELF file is read in pieces through a callback, while
 * anything else is read whole and passed to ParseModuleImage, which also accepts either format
 * from memory. Both end in a ResourceImage whose entries FindEntry and HasType then scan in order,
 * sharing KeyMatches so that ids and names are compared the same way.
 */
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel/read_files.h"
#include "platform/resources/executable_formats.h"
#include "platform/resources/utf16.h"

namespace ov::resources {

namespace {

// Owns one descriptor and closes it on each return path. Copying is disabled because two owners
// would close the same number twice.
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

// ENOTDIR counts as not found, since a path that runs through a plain file names nothing.
// LoadLibraryA turns that code into ERROR_MOD_NOT_FOUND.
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
    // Must come first: such a value is a 16-bit id carried in the pointer itself, and reading
    // wanted[0] would dereference it.
    if (IS_INTRESOURCE(wanted))
        return !key.isString && key.id == static_cast<uint16_t>(reinterpret_cast<uintptr_t>(wanted));
    if (wanted[0] == '#') {
        char* end = nullptr;
        unsigned long id = std::strtoul(wanted + 1, &end, 10);
        // The whole rest has to be a decimal number up to 65535. "#12a", "#70000" and a bare "#"
        // fall through and are compared as ordinary names.
        if (end != wanted + 1 && *end == '\0' && id <= 0xFFFF) return !key.isString && key.id == id;
    }
    return key.isString && EqualsIgnoringAsciiCase(key.name, wanted);
}

}  // namespace

bool ParseModuleImage(std::vector<uint8_t> fileBytes, ResourceImage* image, DWORD* error) {
    image->bytes.clear();
    image->entries.clear();
    bool ok;
    if (IsPeFile(fileBytes)) {
        image->bytes = std::move(fileBytes);
        ok = ReadPeResources(image, error);
    } else if (IsElfFile(fileBytes)) {
        // Serves ReadElfResources from memory and keeps its own range check, since the iterators
        // below must not pass the end of fileBytes.
        auto read = [&fileBytes](uint64_t offset, uint64_t size, std::vector<uint8_t>* out) {
            if (offset > fileBytes.size() || size > fileBytes.size() - offset) return false;
            out->assign(fileBytes.begin() + static_cast<ptrdiff_t>(offset),
                        fileBytes.begin() + static_cast<ptrdiff_t>(offset + size));
            return true;
        };
        ok = ReadElfResources(fileBytes.size(), read, image, error);
    } else {
        *error = ERROR_BAD_EXE_FORMAT;
        ok = false;
    }
    // The readers may fail after filling the image in part, so it is emptied and a failed parse
    // leaves no bytes or entries behind.
    if (!ok) {
        image->bytes.clear();
        image->entries.clear();
    }
    return ok;
}

std::shared_ptr<ResourceImage> LoadModuleImage(const std::string& posixPath, DWORD* error) {
    Fd fd(ov::OpenFileForReading(posixPath, O_RDONLY));
    if (fd.get() < 0) {
        *error = ErrorFromErrno(errno);
        return nullptr;
    }
    struct stat st;
    if (fstat(fd.get(), &st) != 0) {
        *error = ErrorFromErrno(errno);
        return nullptr;
    }
    uint64_t fileSize = static_cast<uint64_t>(st.st_size);
    auto read = [&fd, fileSize](uint64_t offset, uint64_t size, std::vector<uint8_t>* out) {
        if (offset > fileSize || size > fileSize - offset) return false;
        out->resize(static_cast<size_t>(size));
        size_t done = 0;
        // pread may return fewer bytes than asked for, so the loop goes on from where it stopped.
        // It takes an explicit offset, which lets the ELF reader jump about without seeking.
        while (done < out->size()) {
            ssize_t n = pread(fd.get(), out->data() + done, out->size() - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;  // an error, or the file shrank under us
            done += static_cast<size_t>(n);
        }
        return true;
    };
    std::vector<uint8_t> magic;
    // A file under 4 bytes yields a shorter buffer, which IsElfFile rejects by its size.
    if (!read(0, fileSize < 4 ? fileSize : 4, &magic)) {
        *error = ERROR_BAD_EXE_FORMAT;
        return nullptr;
    }
    auto image = std::make_shared<ResourceImage>();
    bool ok;
    if (IsElfFile(magic)) {
        ok = ReadElfResources(fileSize, read, image.get(), error);
    } else {
        // PE modules are read whole: their resource data may lie in any
        // section, and resource DLLs are small.
        std::vector<uint8_t> bytes;
        if (fileSize > kMaxModuleFileSize || !read(0, fileSize, &bytes)) {
            *error = ERROR_BAD_EXE_FORMAT;
            return nullptr;
        }
        ok = ParseModuleImage(std::move(bytes), image.get(), error);
    }
    if (!ok) return nullptr;
    return image;
}

// The result points into image.entries, so it is valid only while the image lives and its entries
// are unchanged. Null when nothing matches.
const ResourceEntry* FindEntry(const ResourceImage& image, LPCSTR type, LPCSTR name, uint16_t language) {
    if (type == nullptr || name == nullptr) return nullptr;
    const ResourceEntry* best = nullptr;
    int bestRank = 0;
    for (const ResourceEntry& e : image.entries) {
        if (!KeyMatches(e.type, type) || !KeyMatches(e.name, name)) continue;
        // Any match beats none; the language decides between several. Asked for 0x0C07 with
        // 0x0409, 0 and 0x0407 present, the ranks are 2, 3 and 4, so 0x0407 wins by its equal
        // primary language.
        int rank = 1;
        if (e.language == language)
            rank = 5;
        else if (PRIMARYLANGID(e.language) == PRIMARYLANGID(language))
            rank = 4;
        else if (e.language == 0)
            rank = 3;
        else if (e.language == 0x0409)
            rank = 2;
        // Strictly greater, so among entries of equal rank the first one in the image is kept.
        if (rank > bestRank) {
            best = &e;
            bestRank = rank;
        }
    }
    return best;
}

bool HasType(const ResourceImage& image, LPCSTR type) {
    // Without this test a null type would pass for the integer id 0 in KeyMatches.
    if (type == nullptr) return false;
    for (const ResourceEntry& e : image.entries)
        if (KeyMatches(e.type, type)) return true;
    return false;
}

}  // namespace ov::resources
