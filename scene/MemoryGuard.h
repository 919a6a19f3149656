#pragma once

// A reader of outside files sizes what it allocates by what the file says,
// within caps; the machine may still have less to give. Such a file is
// refused like a damaged one, with a sentence the user reads, instead of
// ending the program with std::bad_alloc: every reader's public door runs
// its work inside ReadWithinMemory, so no exception leaves the library.

#include <new>
#include <utility>

#include "scene/Status.h"

namespace zq {

inline constexpr const char* kNotEnoughMemory = "there is not enough memory to read it";

// Runs `read` (returning a Status or a Result) and turns a failed allocation
// into a File failure.
template <class Read>
auto ReadWithinMemory(Read&& read) -> decltype(read()) {
    try {
        return std::forward<Read>(read)();
    } catch (const std::bad_alloc&) {
        return Status::FileFailure(kNotEnoughMemory);
    }
}

}  // namespace zq
