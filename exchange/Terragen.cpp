#include "exchange/Terragen.h"

#include <cstring>

#include "exchange/ExchangeMessages.h"
#include "exchange/FileFormats.h"
#include "exchange/HeightData.h"
#include "scene/ByteIO.h"
#include "scene/FileSystem.h"
#include "scene/MemoryGuard.h"
#include "scene/World.h"

namespace zq {

const std::string kTerragenNotValid = "The file does not appear to be a valid Terragen Terrain file";

namespace {

// Tags are four bytes without a terminating zero, so string comparison would run past the end.
bool Is(const char tag[4], const char* name) { return std::memcmp(tag, name, 4) == 0; }

Status Fail(std::string text) { return Status::FileFailure(std::move(text)); }

// A chunk tag as it may be shown: anything unprintable as '?'.
std::string Printable(const char tag[4]) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += tag[i] >= 0x20 && tag[i] < 0x7F ? tag[i] : '?';
    return s;
}

}  // namespace

Status ReadTerragenBytes(const std::vector<uint8_t>& bytes, ImportGrid& grid, TerragenUnits* units) {
    LittleEndianReader r(bytes);
    const uint8_t* header = r.Take(16);
    if (!header || std::memcmp(header, "TERRAGENTERRAIN", 15) != 0)
        return Fail("it does not begin with TERRAGENTERRAIN");

    // The published format fixes only SIZE and the final ALTW; the point
    // counts default to a square of SIZE + 1, and the planet chunks are often
    // left out, so chunks are taken by their tags rather than by position.
    int32_t size = -1, pointsX = 0, pointsZ = 0;
    bool haveX = false, haveZ = false;
    TerragenUnits scale;
    for (;;) {
        const uint8_t* p = r.Take(4);
        if (!p) return Fail("it ends before its ALTW chunk");
        char tag[4];
        std::memcpy(tag, p, 4);
        if (Is(tag, "ALTW")) break;
        if (Is(tag, "SIZE")) {
            size = r.I16();
            r.Skip(2);
        } else if (Is(tag, "XPTS")) {
            pointsX = r.I32();
            haveX = true;
        } else if (Is(tag, "YPTS")) {
            pointsZ = r.I32();
            haveZ = true;
        } else if (Is(tag, "SCAL")) {
            r.Skip(8);
            scale.ScaleZ = r.F32();
        } else if (Is(tag, "CRAD") || Is(tag, "CRVM")) {
            r.Skip(4);
        } else {
            // An unknown chunk has no length to skip by (EOF included).
            return Fail("it has a chunk this reader does not know (\"" + Printable(tag) + "\")");
        }
        if (!r.Ok()) return Fail("it ends inside its " + Printable(tag) + " chunk");
    }
    if (!haveX) pointsX = size + 1;
    if (!haveZ) pointsZ = size + 1;
    if (pointsX < 1 || pointsZ < 1) return Fail("its grid has no points");

    // The raw grid keeps Terragen units; the height scale and base height
    // say what they are in metres.
    scale.HeightScale = r.I16();
    scale.BaseHeight = r.I16();
    const int64_t samples = static_cast<int64_t>(pointsX) * pointsZ;
    const std::string heights =
        "it ends before its " + std::to_string(pointsX) + " x " + std::to_string(pointsZ) + " heights";
    if (!r.CanHold(samples, 2)) return Fail(heights);

    ImportGrid read;
    read.ImportPointsX = pointsX;
    read.ImportPointsZ = pointsZ;
    read.ImportHeights.Allocate(pointsX, pointsZ);
    // The first row of samples is the last row of the grid.
    for (int32_t row = pointsZ - 1; row >= 0; --row) {
        float* out = read.ImportHeights.Row(static_cast<std::size_t>(row));
        for (int32_t col = 0; col < pointsX; ++col) out[col] = static_cast<float>(r.I16() / 256.0 + 128.0);
    }
    if (!r.Ok()) return Fail(heights);
    grid = std::move(read);
    if (units) *units = scale;
    return {};
}

bool HasTerragenWorldMark(const std::vector<uint8_t>& bytes) {
    const std::size_t n = kTerragenWorldMark.size();
    return bytes.size() >= n && std::memcmp(bytes.data() + bytes.size() - n, kTerragenWorldMark.data(), n) == 0;
}

Status ReadTerragenFile(const std::string& path, ImportGrid& grid) {
    return ReadWithinMemory([&]() -> Status {
               std::vector<uint8_t> bytes;
               if (const Status read = ReadWholeFile(path, bytes); !read)
                   return Status::FileFailure("The file cannot be read (" + read.Message() + ").", path);
               const Status read = ReadTerragenBytes(bytes, grid);
               if (!read) return Status::FileFailure(kTerragenNotValid + (": " + read.Message() + "."), path);
               FitImportGrid(grid);
               return {};
           })
        .About(path);
}

bool AskAndReadTerragen(ImportGrid& grid, Platform& platform, std::string* chosen) {
    FileDialogOptions o;
    o.title = "Import Terragen File...";
    o.filter = DialogFilter({".ter"});
    o.defaultExtension = "ter";
    o.fileMustExist = true;
    const std::string path = platform.ShowOpenDialog(o);
    if (path.empty()) return false;
    const Status read = ReadTerragenFile(path, grid);
    if (read) {
        if (chosen) *chosen = path;
        return true;
    }
    ShowExchangeError(platform, ReadFailureText("Error Loading Terragen File.", read));
    return false;
}

// Uses the same row order as TerragenToTerrain, so both agree on which side is the top.
void TerragenPreview(const ImportGrid& grid, bool water, int32_t waterHeight, PreviewImage& out) {
    out.Reset(grid.ImportPointsX, grid.ImportPointsZ);
    uint8_t rgb[3];
    for (int32_t row = 0; row < grid.ImportPointsZ; ++row) {
        const float* raw = grid.ImportHeights.Row(static_cast<std::size_t>(row));
        for (int32_t col = 0; col < grid.ImportPointsX; ++col) {
            PreviewColour(raw[col], water, waterHeight, rgb);
            out.Set(col, row, rgb[0], rgb[1], rgb[2]);
        }
    }
}

// Copies point for point without resampling. The grid must hold at least one point per side, as a
// successful read ensures, because the counts divide the spacing.
void TerragenToTerrain(const ImportGrid& grid, bool water, int32_t waterHeight, Terrain& terrain) {
    terrain.PointsX = grid.ImportPointsX;
    terrain.PointsZ = grid.ImportPointsZ;
    terrain.SpacingX = static_cast<float>(kTerrainSize / terrain.PointsX);
    terrain.SpacingZ = static_cast<float>(kTerrainSize / terrain.PointsZ);
    terrain.Heights.Allocate(terrain.PointsX, terrain.PointsZ);
    terrain.WaterEnabled = water;
    const double w = water ? waterHeight : 0;
    for (int32_t row = 0; row < terrain.PointsZ; ++row) {
        const float* raw = grid.ImportHeights.Row(static_cast<std::size_t>(row));
        float* h = terrain.Heights.Row(static_cast<std::size_t>(row));
        for (int32_t col = 0; col < terrain.PointsX; ++col) h[col] = RawToTerrainHeight(raw[col], w);
    }
}

}  // namespace zq
