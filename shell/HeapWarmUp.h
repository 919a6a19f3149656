#pragma once

// On the way to the first frame the main thread writes some tens of MB
// that Qt and the GL driver allocate fresh: the view's framebuffer, the
// textures, the driver's buffers for the frame, the window's backing store.
// Every first write to a page of it is a page fault, a good part of the
// first frame's time. A thread takes those faults instead, while the
// QApplication is made: it writes to every page of one block taken from the
// heap, which is then given back to the allocator and kept by it, so that
// what the main thread allocates next comes from pages already in place.
//
// With glibc only (its mallopt); elsewhere nothing happens. The allocator
// then serves blocks under 32 MB from its heap, as its own adaptive
// threshold would after the first one was freed, and keeps up to 64 MB
// free at the heap's top instead of 128 kB.

#include <cstddef>
#include <thread>

namespace zq {

class HeapWarmUp {
public:
    static constexpr std::size_t kBytes = std::size_t{24} << 20;

    // First thing in main, before the QApplication.
    void Start(std::size_t bytes = kBytes);
    // Before the window is shown: waits for the thread (long done by then)
    // and frees the block.
    void Finish();
    ~HeapWarmUp() { Finish(); }

private:
    char* block_ = nullptr;
    std::thread thread_;
};

}  // namespace zq
