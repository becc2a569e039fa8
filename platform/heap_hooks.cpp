// The C library's allocator, as the viewer's executable links it: every
// large block goes to the page worker (kernel/page_prefault) as it is
// handed out, and is taken back from it before it is freed or moved. Only
// the executable carries this, not the layer's library: test programs keep
// the allocator as it is, and the sanitizers bring their own.
#include <cstddef>

#include "platform/kernel/page_prefault.h"

extern "C" {

// The C library's own entry points, which these forward to.
void* __libc_malloc(size_t bytes);
void __libc_free(void* block);
void* __libc_realloc(void* block, size_t bytes);

void* malloc(size_t bytes) {
    void* block = __libc_malloc(bytes);
    if (bytes >= ov::kPrefaultMinBytes) ov::PrefaultInBackground(block, bytes);
    return block;
}

void free(void* block) {
    ov::ForgetPrefault(block);
    __libc_free(block);
}

void* realloc(void* block, size_t bytes) {
    ov::ForgetPrefault(block);
    return __libc_realloc(block, bytes);
}

}  // extern "C"
