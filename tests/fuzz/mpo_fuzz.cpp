// Multi-picture files through the MP index reader and the MPO loader. The
// loader recovers from the library's fatal errors by itself; the target
// only keeps the pictures it decodes small (their cost is time, not
// coverage) and the library's messages quiet. The linker routes the
// loader's calls to jpeg_std_error and jpeg_start_decompress through the
// wrappers below (-Wl,--wrap=...).
#include <stdio.h>

#include <jpeglib.h>
#include <jerror.h>

#include <cstdint>

#include "fuzz/fuzz_setup.h"
#include "fuzz/mpo_entry.h"

namespace {

constexpr uint64_t kMaxEyePixels = uint64_t(1) << 12;

void Quiet(j_common_ptr) {}

}  // namespace

extern "C" {
struct jpeg_error_mgr* __real_jpeg_std_error(struct jpeg_error_mgr* err);
boolean __real_jpeg_start_decompress(j_decompress_ptr cinfo);

struct jpeg_error_mgr* __wrap_jpeg_std_error(struct jpeg_error_mgr* err) {
    __real_jpeg_std_error(err);
    err->output_message = Quiet;
    return err;
}

// Refused the way the loader refuses any image the library gives up on.
boolean __wrap_jpeg_start_decompress(j_decompress_ptr cinfo) {
    if (uint64_t(cinfo->image_width) * cinfo->image_height > kMaxEyePixels) {
        cinfo->err->msg_code = JERR_IMAGE_TOO_BIG;
        (*cinfo->err->error_exit)((j_common_ptr)cinfo);
    }
    return __real_jpeg_start_decompress(cinfo);
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ovfuzz::SetUpLayer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return ovfuzz::FeedMpo(data, size); }
