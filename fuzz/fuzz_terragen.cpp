// Terragen .ter bytes into the import grid.
#include <cstdint>
#include <vector>

#include "Invariants.h"
#include "exchange/ImportGrid.h"
#include "exchange/Terragen.h"

// Hands the bytes to the reader with a fresh grid and checks both outcomes: a refusal must leave
// the point counts at zero, an accepted file must give a grid consistent with its counts and with
// the input's length.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    zq::ImportGrid grid;
    if (!zq::ReadTerragenBytes(bytes, grid)) {
        zq::fuzz::Require(grid.ImportPointsX == 0 && grid.ImportPointsZ == 0, "a refused file leaves the grid");
        return 0;
    }
    zq::fuzz::Require(grid.ImportPointsX >= 1 && grid.ImportPointsZ >= 1, "an imported grid has points");
    // Strictly greater, because storage needs a spare row and column: 17 points take at least 18.
    zq::fuzz::Require(grid.ImportHeights.StorageCols() > static_cast<std::size_t>(grid.ImportPointsX) &&
                          grid.ImportHeights.StorageRows() > static_cast<std::size_t>(grid.ImportPointsZ),
                      "the grid covers its counts");
    // A 17 by 17 grid needs at least 578 bytes of input.
    zq::fuzz::Require(static_cast<uint64_t>(grid.ImportPointsX) * static_cast<uint64_t>(grid.ImportPointsZ) * 2 <= size,
                      "two bytes of the file per point");
    return 0;
}
