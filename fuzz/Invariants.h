#pragma once

// Checks that must hold for anything a reader accepted. A failure aborts, so
// the fuzzer reports it like a crash.

#include <cstdio>
#include <cstdlib>

#include "scene/SceneModel.h"

namespace zq::fuzz {

inline void Require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

inline void CheckTerrain(const TerrainChunk& t) {
    if (!t.Present) return;
    Require(t.PointsX >= 1 && t.PointsZ >= 1, "a present terrain has points");
    Require(t.Heights.StorageCols() == static_cast<std::size_t>(t.PointsX) + 1, "grid columns cover PointsX");
    Require(t.Heights.StorageRows() == static_cast<std::size_t>(t.PointsZ) + 1, "grid rows cover PointsZ");
}

}  // namespace zq::fuzz
