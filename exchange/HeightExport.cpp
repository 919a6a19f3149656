#include "exchange/HeightExport.h"

#include <cpl_conv.h>
#include <cpl_vsi.h>
#include <gdal.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "exchange/GdalSource.h"
#include "exchange/Terragen.h"
#include "picture/PngWrite.h"
#include "scene/ByteIO.h"
#include "scene/FileSystem.h"
#include "scene/World.h"

namespace zq {
namespace {

// One 16-bit step is 160 / 65535 m, about 2.4 mm.
constexpr double kSampleSpan = static_cast<double>(kHeightCeiling) - kHeightFloorWater;  // 160 m

float Finite(float h) { return std::isfinite(h) ? h : 0.0f; }

Status Fail(const std::string& path, std::string text) { return Status::FileFailure(std::move(text), path); }

Status HasGrid(const std::string& path, const Terrain& t) {
    if (t.PointsX < 2 || t.PointsZ < 2 || !GridCoversCounts(t)) return Fail(path, "the terrain has no grid to write");
    return {};
}

Status WriteAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    return WriteFileAtomic(path, bytes);
}

}  // namespace

Terrain ResampledForExport(const Terrain& terrain, int32_t points) {
    const int32_t P = terrain.PointsX, Q = terrain.PointsZ;
    if (points <= 0 || (points == P && points == Q) || P < 2 || Q < 2 || !GridCoversCounts(terrain)) return terrain;
    const int32_t N = std::clamp(points, kMinExportPoints, kMaxExportPoints);
    Terrain out;
    CopyTerrainFields(terrain, out);
    out.PointsX = out.PointsZ = N;
    out.SpacingX = static_cast<float>(static_cast<double>(terrain.SpacingX) * (P - 1) / (N - 1));
    out.SpacingZ = static_cast<float>(static_cast<double>(terrain.SpacingZ) * (Q - 1) / (N - 1));
    out.Heights.Allocate(N, N);
    // Each output point's place on the source grid, and its two neighbours'
    // weights, once per column.
    std::vector<int32_t> c0(static_cast<std::size_t>(N));
    std::vector<double> fc(static_cast<std::size_t>(N));
    for (int32_t col = 0; col < N; ++col) {
        const double x = static_cast<double>(col) * (P - 1) / (N - 1);
        c0[static_cast<std::size_t>(col)] = std::min(static_cast<int32_t>(x), P - 2);
        fc[static_cast<std::size_t>(col)] = x - c0[static_cast<std::size_t>(col)];
    }
    for (int32_t row = 0; row < N; ++row) {
        const double y = static_cast<double>(row) * (Q - 1) / (N - 1);
        const int32_t r0 = std::min(static_cast<int32_t>(y), Q - 2);
        const double fr = y - r0;
        const float* a = terrain.Heights.Row(static_cast<std::size_t>(r0));
        const float* b = terrain.Heights.Row(static_cast<std::size_t>(r0 + 1));
        float* h = out.Heights.Row(static_cast<std::size_t>(row));
        for (int32_t col = 0; col < N; ++col) {
            const int32_t c = c0[static_cast<std::size_t>(col)];
            const double f = fc[static_cast<std::size_t>(col)];
            const double top = Finite(a[c]) * (1.0 - f) + Finite(a[c + 1]) * f;
            const double bottom = Finite(b[c]) * (1.0 - f) + Finite(b[c + 1]) * f;
            h[col] = static_cast<float>(top * (1.0 - fr) + bottom * fr);
        }
    }
    return out;
}

// Only counts, so a caller can warn about heights the writers will replace while leaving the
// terrain alone. A terrain whose grid does not cover its counts gives 0, since its rows cannot be
// walked.
int64_t CountNonFiniteHeights(const Terrain& terrain) {
    if (!GridCoversCounts(terrain)) return 0;
    int64_t n = 0;
    for (int32_t row = 0; row < terrain.PointsZ; ++row) {
        const float* h = terrain.Heights.Row(static_cast<std::size_t>(row));
        for (int32_t col = 0; col < terrain.PointsX; ++col) n += std::isfinite(h[col]) ? 0 : 1;
    }
    return n;
}

// Changes the terrain itself, unlike the writers, which substitute 0 on the way out. A second call
// therefore returns 0.
int64_t ZeroNonFiniteHeights(Terrain& terrain) {
    if (!GridCoversCounts(terrain)) return 0;
    int64_t n = 0;
    for (int32_t row = 0; row < terrain.PointsZ; ++row) {
        float* h = terrain.Heights.Row(static_cast<std::size_t>(row));
        for (int32_t col = 0; col < terrain.PointsX; ++col)
            if (!std::isfinite(h[col])) {
                h[col] = 0.0f;
                ++n;
            }
    }
    return n;
}

std::string NonFiniteWarning(int64_t count) {
    if (count <= 0) return "";
    return std::to_string(count) + (count == 1 ? " height that was not a number" : " heights that were not numbers") +
           " written as 0";
}

// 0 m gives 10 / 160 * 65535 = 4095.94, so 4096, and that is also what a non-finite height
// becomes, not sample 0. The clamp must precede the cast, because converting an out-of-range
// double to uint16_t is undefined.
uint16_t HeightToSample16(float height) {
    const double v = std::nearbyint((static_cast<double>(Finite(height)) - kHeightFloorWater) / kSampleSpan * 65535.0);
    return static_cast<uint16_t>(std::clamp(v, 0.0, 65535.0));
}

// Inverse of HeightToSample16 up to rounding: 4096 comes back as about 0.00015 m.
double Sample16ToHeight(uint16_t sample) { return sample / 65535.0 * kSampleSpan + kHeightFloorWater; }

std::vector<uint16_t> HeightSamples16(const Terrain& terrain) {
    std::vector<uint16_t> out;
    if (!GridCoversCounts(terrain)) return out;
    out.reserve(static_cast<std::size_t>(terrain.PointsX) * static_cast<std::size_t>(terrain.PointsZ));
    for (int32_t row = 0; row < terrain.PointsZ; ++row) {
        const float* h = terrain.Heights.Row(static_cast<std::size_t>(row));
        for (int32_t col = 0; col < terrain.PointsX; ++col) out.push_back(HeightToSample16(h[col]));
    }
    return out;
}

Status WriteHeightPng(const std::string& path, const Terrain& terrain) {
    if (Status grid = HasGrid(path, terrain); !grid) return grid;
    const std::vector<uint16_t> samples = HeightSamples16(terrain);
    return WritePng(path, PngPicture::Grey16(terrain.PointsX, terrain.PointsZ, samples));
}

Status WriteRaw16(const std::string& path, const Terrain& terrain) {
    if (Status grid = HasGrid(path, terrain); !grid) return grid;
    std::vector<uint8_t> bytes;
    LittleEndianWriter w(bytes);
    for (uint16_t s : HeightSamples16(terrain)) w.U16(s);
    return WriteAtomically(path, bytes);
}

// ------------------------------------------------------------ Terragen

std::vector<uint8_t> TerragenBytes(const Terrain& terrain) {
    std::vector<uint8_t> bytes;
    if (!GridCoversCounts(terrain) || terrain.PointsX < 2 || terrain.PointsZ < 2) return bytes;
    const int32_t P = terrain.PointsX, Q = terrain.PointsZ;
    // One scale for every axis: GDAL takes the ground and the elevation unit
    // from the same SCAL value, and the editor's spacing is square or near it.
    const double scale = terrain.SpacingX > 0.0f && std::isfinite(terrain.SpacingX) ? terrain.SpacingX : 1.0;

    double lo = 0.0, hi = 0.0;
    bool first = true;
    for (int32_t row = 0; row < Q; ++row) {
        const float* h = terrain.Heights.Row(static_cast<std::size_t>(row));
        for (int32_t col = 0; col < P; ++col) {
            const double u = Finite(h[col]) / scale;
            lo = first ? u : std::min(lo, u);
            hi = first ? u : std::max(hi, u);
            first = false;
        }
    }
    // Elevation units = base + sample x heightScale / 65536 with samples in
    // -32768..32767: the base sits in the middle, the scale just covers the
    // farther end.
    const double base = std::clamp(std::nearbyint((lo + hi) / 2.0), -32768.0, 32767.0);
    const double reach = std::max(hi - base, base - lo);
    const double heightScale = std::clamp(std::ceil(reach * 65536.0 / 32767.0), 1.0, 32767.0);

    LittleEndianWriter w(bytes);
    const auto tag = [&](const char* t) { w.Bytes(t, 4); };
    w.Bytes("TERRAGENTERRAIN ", 16);
    tag("SIZE");
    w.I16(static_cast<int16_t>(std::min(P, Q) - 1));
    w.I16(0);
    tag("XPTS");
    w.I16(static_cast<int16_t>(P));
    w.I16(0);
    tag("YPTS");
    w.I16(static_cast<int16_t>(Q));
    w.I16(0);
    tag("SCAL");
    for (int i = 0; i < 3; ++i) w.F32(static_cast<float>(scale));
    tag("ALTW");
    w.I16(static_cast<int16_t>(heightScale));
    w.I16(static_cast<int16_t>(base));
    for (int32_t row = Q - 1; row >= 0; --row) {
        const float* h = terrain.Heights.Row(static_cast<std::size_t>(row));
        for (int32_t col = 0; col < P; ++col) {
            const double s = std::nearbyint((Finite(h[col]) / scale - base) * 65536.0 / heightScale);
            w.I16(static_cast<int16_t>(std::clamp(s, -32768.0, 32767.0)));
        }
    }
    // Terragen pads the samples to a whole number of 4-byte words.
    if ((static_cast<int64_t>(P) * Q) % 2) w.I16(0);
    tag("EOF ");
    // Every reader stops at EOF; the mark after it says the elevations are
    // the world's heights, so this editor reads them back unshifted.
    w.Bytes(kTerragenWorldMark.data(), kTerragenWorldMark.size());
    return bytes;
}

Status WriteTerragen(const std::string& path, const Terrain& terrain) {
    if (Status grid = HasGrid(path, terrain); !grid) return grid;
    if (terrain.PointsX > 32767 || terrain.PointsZ > 32767) return Fail(path, "the terrain is too large for Terragen");
    return WriteAtomically(path, TerragenBytes(terrain));
}

// ------------------------------------------------------------ GeoTIFF

Status WriteGeoTiff(const std::string& path, const Terrain& terrain, const GeoReference* geo) {
    if (Status grid = HasGrid(path, terrain); !grid) return grid;
    static std::once_flag registered;
    std::call_once(registered, [] { GDALAllRegister(); });
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    if (!driver) return Fail(path, "GDAL has no GeoTIFF driver");

    // GDAL writes into memory; the file itself is then written atomically
    // like every other file the editor writes.
    static std::atomic<uint64_t> serial{0};
    const std::string scratch = "/vsimem/zq-heights-" + std::to_string(++serial) + ".tif";
    const int32_t P = terrain.PointsX, Q = terrain.PointsZ;
    CPLPushErrorHandler(CPLQuietErrorHandler);
    CPLErrorReset();
    const char* createOptions[] = {"COMPRESS=DEFLATE", "PREDICTOR=3", nullptr};
    GDALDatasetH ds = GDALCreate(driver, scratch.c_str(), P, Q, 1, GDT_Float32, const_cast<char**>(createOptions));
    if (!ds) {
        const std::string gdalWhy = CPLGetLastErrorMsg();
        CPLPopErrorHandler();
        return Fail(path, "GDAL could not create the GeoTIFF: " + gdalWhy);
    }

    // Pixel centres on the control points: the grid is centred on 0,0 with
    // row 0 at the top (north, +Y).
    const double sx = terrain.SpacingX, sz = terrain.SpacingZ;
    double transform[6] = {-sx * P / 2.0, sx, 0.0, sz * Q / 2.0, 0.0, -sz};
    if (geo && geo->Present) std::copy(geo->Transform, geo->Transform + 6, transform);
    bool ok = GDALSetGeoTransform(ds, transform) == CE_None;
    if (ok && geo && geo->Present && !geo->Crs.empty()) ok = GDALSetProjection(ds, geo->Crs.c_str()) == CE_None;
    GDALRasterBandH band = GDALGetRasterBand(ds, 1);
    std::vector<float> line(static_cast<std::size_t>(P));
    for (int32_t row = 0; ok && row < Q; ++row) {
        const float* h = terrain.Heights.Row(static_cast<std::size_t>(row));
        for (int32_t col = 0; col < P; ++col) line[static_cast<std::size_t>(col)] = Finite(h[col]);
        ok = GDALRasterIO(band, GF_Write, 0, row, P, 1, line.data(), P, 1, GDT_Float32, 0, 0) == CE_None;
    }
    GDALSetRasterUnitType(band, "m");
    // Read back by this editor as the world's heights, unshifted and whole.
    GDALSetMetadataItem(ds, kWorldHeightsKey, kWorldHeightsValue, nullptr);
    GDALClose(ds);
    if (CPLGetLastErrorType() == CE_Failure) ok = false;
    const std::string gdalWhy = ok ? "" : CPLGetLastErrorMsg();
    CPLPopErrorHandler();

    vsi_l_offset length = 0;
    GByte* data = VSIGetMemFileBuffer(scratch.c_str(), &length, FALSE);
    std::vector<uint8_t> bytes;
    if (ok && data) bytes.assign(data, data + length);
    VSIUnlink(scratch.c_str());
    if (!ok || bytes.empty()) return Fail(path, "GDAL could not write the GeoTIFF: " + gdalWhy);
    return WriteAtomically(path, bytes);
}

}  // namespace zq
