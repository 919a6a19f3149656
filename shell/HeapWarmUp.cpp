#include "shell/HeapWarmUp.h"

#include <unistd.h>

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zq {

void HeapWarmUp::Start(std::size_t bytes) {
#if defined(__GLIBC__)
    if (block_ || bytes == 0) return;
    // Blocks of this size from the heap, not from mmap (which would hand
    // fresh pages out every time), and the freed block kept.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    block_ = static_cast<char*>(std::malloc(bytes));
    if (!block_) return;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    thread_ = std::thread([block = block_, bytes, page] {
        // Plain writes: a fault takes only its own mapping's lock, while the
        // main thread maps libraries meanwhile.
        volatile char* p = block;
        for (std::size_t i = 0; i < bytes; i += page) p[i] = 0;
    });
#else
    (void)bytes;
#endif
}

void HeapWarmUp::Finish() {
    if (thread_.joinable()) thread_.join();
    std::free(block_);
    block_ = nullptr;
}

}  // namespace zq
