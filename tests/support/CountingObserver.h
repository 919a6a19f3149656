#pragma once

// A document observer that counts what it is told, for the forms' tests.

#include <cstdint>

#include "document/DocumentChanges.h"

namespace zq::fixture {

struct CountingObserver final : DocumentObserver {
    int changes = 0;
    uint32_t last = 0;
    uint32_t all = 0;
    void DocumentChanged(uint32_t what) override {
        ++changes;
        last = what;
        all |= what;
    }
};

}  // namespace zq::fixture
