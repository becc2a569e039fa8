#include "platform/device/png_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/device/png_library.h"

namespace ov {
namespace {

using namespace png;

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// libpng reports errors by longjmp; the message is kept for the caller.
void OnPngError(png_structp png, png_const_charp message) {
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text) *text = message ? message : "libpng error";
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Everything that touches libpng lives here, with no object of automatic
// storage that has a destructor, so that its longjmp skips nothing.
bool Encode(FILE* file, int width, int height, const uint8_t* rgb, std::string* pngError) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, pngError, OnPngError, OnPngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(*png_set_longjmp_fn(png, std::longjmp, sizeof(std::jmp_buf)))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Captures are written often by tests: fast compression and one fixed
    // filter (trying every filter on every row costs three times as much).
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    const size_t stride = size_t(width) * 3;
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(rgb + size_t(y) * stride));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The temporary file beside the target: never through a link, never
// waiting on a FIFO, and only ever a regular file.
FILE* OpenTemporary(const std::string& temp, std::string* why) {
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        *why = std::strerror(errno);
        return nullptr;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        *why = temp + " is not a regular file";
        return nullptr;
    }
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        *why = std::strerror(errno);
        ::close(fd);
    }
    return file;
}

}  // namespace

bool CaptureTargetAllowed(const std::string& path, std::string* error) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return true;  // absent: the write tells
    const char* kind = S_ISLNK(info.st_mode)    ? "a symbolic link"
                       : S_ISDIR(info.st_mode)  ? "a folder"
                       : S_ISFIFO(info.st_mode) ? "a FIFO"
                       : S_ISSOCK(info.st_mode) ? "a socket"
                                                : "a device";
    SetError(error, "will not replace " + path + ": it is " + kind + ", not a regular file");
    return false;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, std::string* error) {
    if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) * 3 != rgb.size()) {
        SetError(error, "bad picture size for " + path);
        return false;
    }
    // Written beside the target and renamed, so that a reader never sees a
    // half-written capture and a failure leaves no broken file.
    if (!png::Library().loaded()) {
        SetError(error, "cannot write " + path + ": " + png::Library().error());
        return false;
    }
    if (!CaptureTargetAllowed(path, error)) return false;
    const std::string temp = path + ".part";
    std::string why;
    std::unique_ptr<FILE, FileCloser> file(OpenTemporary(temp, &why));
    if (!file) {
        SetError(error, "cannot write " + path + ": " + why);
        return false;
    }
    std::string pngError;
    bool ok = Encode(file.get(), width, height, rgb.data(), &pngError);
    int closed = std::fclose(file.release());
    if (!ok || closed != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
        int saved = errno;
        std::remove(temp.c_str());
        SetError(error, "cannot write " + path + ": " + (!ok ? pngError : std::string(std::strerror(saved))));
        return false;
    }
    return true;
}

}  // namespace ov
