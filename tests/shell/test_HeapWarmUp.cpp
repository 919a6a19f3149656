// What the main thread allocates after the heap warm-up comes from pages
// already in place: writing it takes next to no page faults, where the same
// block without the warm-up takes one a page. Each case runs in a process of
// its own, so that the allocator starts as a program's does.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "shell/HeapWarmUp.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZQ_SANITIZED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZQ_SANITIZED_HEAP 1
#endif
#endif

namespace zq {
namespace {

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Exits 0 when writing a fresh 8 MB block takes fewer faults than `most`
// (or, with `least`, at least that many).
[[noreturn]] void WriteABlockAndExit(bool warm, long least, long most) {
    HeapWarmUp heap;
    if (warm) {
        heap.Start(16 << 20);
        heap.Finish();
    }
    constexpr std::size_t kBlock = 8 << 20;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const long before = MinorFaults();
    // Written through a volatile pointer: a block written and freed unread
    // may be left out altogether.
    auto* block = static_cast<volatile char*>(std::malloc(kBlock));
    for (std::size_t i = 0; i < kBlock; i += page) block[i] = 1;
    const long faults = MinorFaults() - before;
    std::free(const_cast<char*>(block));
    const bool ok = faults >= least && faults < most;
    if (!ok) std::fprintf(stderr, "%ld page faults\n", faults);
    std::_Exit(ok ? 0 : 1);
}

TEST(HeapWarmUp, LaterBlocksComeFromPagesAlreadyInPlace) {
#ifdef ZQ_SANITIZED_HEAP
    GTEST_SKIP() << "the sanitizers' allocator keeps a heap of its own";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const long pages = static_cast<long>((8 << 20) / ::sysconf(_SC_PAGESIZE));
    // Without the warm-up every page faults once (the check that faults are counted at all).
    EXPECT_EXIT(WriteABlockAndExit(false, pages / 2, pages * 4), ::testing::ExitedWithCode(0), "");
    // With it, hardly any do.
    EXPECT_EXIT(WriteABlockAndExit(true, 0, pages / 16), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zq
