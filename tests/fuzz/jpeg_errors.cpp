// For the JPEG target only: the library's fatal errors become a return to
// the harness instead of the end of the process, so that one bad input does
// not stop the run. The viewer's own objects are linked unchanged; the
// linker routes their calls to jpeg_std_error, jpeg_stdio_src,
// jpeg_start_decompress and CreateDibSink through the wrappers below
// (-Wl,--wrap=...).
#include "fuzz/jpeg_errors.h"

#include <setjmp.h>
#include <stdio.h>

#include <vector>

#include <jpeglib.h>

#include "fuzz/fuzz_entries.h"
#include "loading/dib_sink.h"
#include "loading/picture_limit.h"

extern "C" {
struct jpeg_error_mgr* __real_jpeg_std_error(struct jpeg_error_mgr* err);
void __real_jpeg_stdio_src(j_decompress_ptr cinfo, FILE* stream);
boolean __real_jpeg_start_decompress(j_decompress_ptr cinfo);
// CreateDibSink(j_decompress_ptr), by its C++ name.
DibSink* __real__Z13CreateDibSinkP22jpeg_decompress_struct(j_decompress_ptr cinfo);
}

namespace {

jmp_buf* escape = nullptr;
// The stream the decoder handed to the library: after a fatal error the
// decoder never reaches its fclose, so the harness closes it.
FILE* openStream = nullptr;
// The decoder's sink: a fatal error after the sink has built its block
// (while finishing the decompression) leaves the block to nobody.
DibSink* currentSink = nullptr;

[[noreturn]] void ReturnToHarness(j_common_ptr cinfo) {
    // The sink lives in the library's image pool, which jpeg_destroy frees.
    if (currentSink) FreePackedDib(currentSink->block);
    currentSink = nullptr;
    jpeg_destroy(cinfo);
    if (openStream) fclose(openStream);
    openStream = nullptr;
    longjmp(*escape, 1);
}

void Quiet(j_common_ptr) {}

}  // namespace

extern "C" struct jpeg_error_mgr* __wrap_jpeg_std_error(struct jpeg_error_mgr* err) {
    __real_jpeg_std_error(err);
    err->error_exit = ReturnToHarness;
    err->output_message = Quiet;
    return err;
}

// The library's stdio source answers every read past the end of a cut file
// with a new fread, and so a read system call: skipping a marker that claims
// 64 KiB in a file of a few hundred bytes makes some 30,000 of them. The
// harness reads the file whole and hands the library the same bytes from
// memory, where the end of the data costs nothing.
extern "C" void __wrap_jpeg_stdio_src(j_decompress_ptr cinfo, FILE* stream) {
    static std::vector<unsigned char> bytes;
    openStream = stream;
    bytes.clear();
    unsigned char chunk[4096];
    for (size_t got; (got = fread(chunk, 1, sizeof chunk, stream)) > 0;) bytes.insert(bytes.end(), chunk, chunk + got);
    if (bytes.empty()) {
        // An empty file is the stdio source's own fatal error.
        __real_jpeg_stdio_src(cinfo, stream);
        return;
    }
    jpeg_mem_src(cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
}

extern "C" DibSink* __wrap__Z13CreateDibSinkP22jpeg_decompress_struct(j_decompress_ptr cinfo) {
    currentSink = __real__Z13CreateDibSinkP22jpeg_decompress_struct(cinfo);
    return currentSink;
}

// A frame past the picture limit must have been refused by the decoder
// before decompression starts; below it, a tiny header can still ask for a
// large picture, which costs time, not coverage, and is treated like a
// fatal error.
extern "C" boolean __wrap_jpeg_start_decompress(j_decompress_ptr cinfo) {
    ovfuzz::Require(!PictureExceedsLimit(cinfo->image_width, cinfo->image_height));
    if (uint64_t(cinfo->image_width) * cinfo->image_height > ovfuzz::kMaxJpsPixels)
        ReturnToHarness((j_common_ptr)cinfo);
    return __real_jpeg_start_decompress(cinfo);
}

namespace ovfuzz {

int FeedJpsGuarded(const uint8_t* data, size_t size) {
    jmp_buf here;
    escape = &here;
    openStream = nullptr;
    currentSink = nullptr;
    if (setjmp(here) == 0) FeedJps(data, size);
    currentSink = nullptr;
    // The decoder closes the stream itself when it returns.
    openStream = nullptr;
    escape = nullptr;
    return 0;
}

}  // namespace ovfuzz
