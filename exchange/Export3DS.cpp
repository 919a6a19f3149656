#include "exchange/Export3DS.h"

#include <cmath>
#include <optional>
#include <vector>

#include "exchange/ExchangeMessages.h"
#include "exchange/FileFormats.h"
#include "geometry/mMatrix3D.h"

namespace zq {

// For example 0x00C08040 gives R 64, G 128, B 192; the top byte is dropped.
Rgb3 SplitColour(int32_t colour) {
    const uint32_t c = static_cast<uint32_t>(colour);
    return {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16)};
}

namespace {

// Texture tile length in control points; a repeat count above twice the point
// count would round it to 0, so it is never shorter than one point (as the
// terrain mesh draws it).
double UVDivisor(int32_t points, float repeats) {
    // 100 points with 8 repeats give 12.5, which rounds to the even 12 points per tile; with 300
    // repeats the quotient rounds to 0 and the result is 1.
    const int32_t d = RoundHalfEven(static_cast<double>(points) / repeats);
    return d < 1 ? 1.0 : d;
}

// Strictly rising or falling: no two of the values are equal (NaN never is
// equal, and is taken as out of order).
bool StrictlyOrdered(const std::vector<float>& v) {
    bool up = true, down = true;
    for (std::size_t i = 1; i < v.size(); ++i) {
        up = up && v[i] > v[i - 1];
        down = down && v[i] < v[i - 1];
    }
    return up || down;
}

// Whether no two places of the snapshot's grid share a position: its X
// depends on the column only and its Z on the row only.
bool AllPlacesDiffer(const Export3DSSnapshot& s) {
    const auto P = static_cast<std::size_t>(s.PointsX), Q = static_cast<std::size_t>(s.PointsZ);
    if (P == 0 || Q == 0) return true;
    std::vector<float> xs(P), zs(Q);
    for (std::size_t col = 0; col < P; ++col) xs[col] = s.Grid[col].x;
    for (std::size_t row = 0; row < Q; ++row) zs[row] = s.Grid[row * P].z;
    return StrictlyOrdered(xs) && StrictlyOrdered(zs);
}

}  // namespace

Export3DSSnapshot Take3DSSnapshot(const Terrain& terrain, bool trackLoaded, const TrackTrace& trace,
                                  const Export3DSOptions& options) {
    Export3DSSnapshot s;
    const int32_t P = GridCoversCounts(terrain) ? terrain.PointsX : 0;
    const int32_t Q = GridCoversCounts(terrain) ? terrain.PointsZ : 0;
    s.PointsX = P;
    s.PointsZ = Q;
    const std::size_t n = static_cast<std::size_t>(P) * static_cast<std::size_t>(Q);
    s.Grid.resize(n);
    s.UVs.assign(n, UV3DS{});
    const float oX = static_cast<float>(static_cast<double>(terrain.SpacingX) * (1.0 - P) * 0.5);
    const float oZ = static_cast<float>(static_cast<double>(terrain.SpacingZ) * (1.0 - Q) * 0.5);
    const double dX = UVDivisor(P, terrain.GroundRepeats);
    const double dZ = UVDivisor(Q, terrain.GroundRepeats);
    // X and U depend on the column only, Z and V on the row.
    std::vector<float> xs(static_cast<std::size_t>(P)), us(static_cast<std::size_t>(P));
    for (int32_t col = 0; col < P; ++col) {
        xs[static_cast<std::size_t>(col)] = Round6(static_cast<double>(terrain.SpacingX) * col + oX);
        us[static_cast<std::size_t>(col)] = static_cast<float>(col / dX);
    }
    for (int32_t row = 0; row < Q; ++row) {
        const float z = Round6(static_cast<double>(terrain.SpacingZ) * row + oZ);
        const float v = static_cast<float>(row / dZ);
        const float* heights = terrain.Heights.Row(static_cast<std::size_t>(row));
        Vector3D* grid = s.Grid.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(P);
        UV3DS* uvs = s.UVs.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(P);
        for (int32_t col = 0; col < P; ++col) {
            // A height that is not a number is written as 0: no reader takes it.
            grid[col] = {xs[static_cast<std::size_t>(col)], std::isfinite(heights[col]) ? heights[col] : 0.0f, z};
            if (options.ExportUVs) uvs[col] = {us[static_cast<std::size_t>(col)], v};
        }
    }
    s.WithWater = options.WaterPlane && terrain.WaterEnabled && P > 1 && Q > 1;
    s.WithTrack = trackLoaded && options.ExportTrack;
    if (s.WithTrack) {
        static const Vector3D corners[4] = {
            {0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}};
        for (const TracedSegment& seg : trace.Segments) {
            std::vector<std::array<Vector3D, 4>> rings(seg.Points.size());
            for (std::size_t k = 0; k < seg.Points.size(); ++k)
                for (int c = 0; c < 4; ++c) TransformPoint(rings[k][c], seg.Points[k].Transform, corners[c]);
            s.Rings.push_back(std::move(rings));
        }
    }
    return s;
}

void Build3DSModel(const Export3DSSnapshot& s, const Export3DSOptions& options, Model3DS& model,
                   const ProgressFn& progress) {
    const int32_t P = s.PointsX, Q = s.PointsZ;
    double total = P > 1 && Q > 1 ? 2.0 * (P - 1) * (Q - 1) : 0.0;
    for (const auto& rings : s.Rings) total += 8.0 * static_cast<double>(rings.size());
    const auto report = [&] {
        if (progress) progress(total > 0 ? static_cast<float>(model.TrianglesAdded / total * 100.0) : 100.0f);
    };

    Reset3DSModel(model);
    model.TrianglesAdded = 0;
    const uint16_t terrainMaterial =
        AddMaterial(model, options.TerrainAmbient, options.TerrainDiffuse, options.TerrainSpecular, 25, 5, 0);
    uint16_t trackMaterial = 0;
    if (s.WithTrack)
        trackMaterial = AddMaterial(model, options.TrackAmbient, options.TrackDiffuse, options.TrackSpecular, 25, 5, 0);

    BeginObjectGroup(model, "TERA", terrainMaterial, options.ExportUVs, false);
    const auto at = [&](int32_t col, int32_t row) {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(P) + static_cast<std::size_t>(col);
    };
    // Where every position differs (no two columns or rows at one place once
    // rounded), a corner is found by its place in the grid; otherwise, and
    // for the reference scan, by its position.
    std::optional<GridCorners> corners;
    if (!model.LinearPoolSearch && AllPlacesDiffer(s)) corners.emplace(s.Grid.size());
    for (int32_t row = 1; row < Q; ++row) {
        for (int32_t col = 0; col + 1 < P; ++col) {
            const std::size_t a = at(col, row - 1), b = at(col, row), c = at(col + 1, row), d = at(col + 1, row - 1);
            if (corners) {
                AddGridTriangle(model, *corners, {a, b, c}, s.Grid.data(), s.UVs.data());
                AddGridTriangle(model, *corners, {c, d, a}, s.Grid.data(), s.UVs.data());
                continue;
            }
            AddTriangle(model, s.Grid[a], s.Grid[b], s.Grid[c], s.UVs[a], s.UVs[b], s.UVs[c]);
            AddTriangle(model, s.Grid[c], s.Grid[d], s.Grid[a], s.UVs[c], s.UVs[d], s.UVs[a]);
        }
        report();
    }
    FlushObjectGroup(model);

    if (s.WithTrack) {
        BeginObjectGroup(model, "TRCK", trackMaterial, false, false);
        const UV3DS none{};
        const std::array<Vector3D, 4>* prev = nullptr;
        for (const auto& rings : s.Rings) {
            for (const auto& ring : rings) {
                if (prev) {
                    const std::array<Vector3D, 4>& p = *prev;
                    for (int i = 0; i < 4; ++i) {
                        const int j = (i + 1) % 4;
                        AddTriangle(model, ring[i], ring[j], p[j], none, none, none);
                        AddTriangle(model, p[j], p[i], ring[i], none, none, none);
                    }
                }
                prev = &ring;
            }
            report();
        }
        FlushObjectGroup(model);
    }
    if (s.WithWater) {
        const uint16_t water = AddMaterial(model, {0, 32, 96}, {32, 96, 192}, {128, 160, 255}, 25, 5, 30);
        BeginObjectGroup(model, "WATR", water, false, false);
        const auto flat = [&](int32_t col, int32_t row) {
            Vector3D v = s.Grid[at(col, row)];
            v.y = 0.0f;
            return v;
        };
        // Wound as the terrain's cells are, so it faces up with them.
        const Vector3D nw = flat(0, 0), sw = flat(0, Q - 1), se = flat(P - 1, Q - 1), ne = flat(P - 1, 0);
        const UV3DS none{};
        AddTriangle(model, nw, sw, se, none, none, none);
        AddTriangle(model, se, ne, nw, none, none, none);
        FlushObjectGroup(model);
    }
    if (progress) progress(100.0f);
}

Status Export3DSToFile(const Terrain& terrain, bool trackLoaded, const TrackTrace& trace,
                       const Export3DSOptions& options, const std::string& path, Model3DS& model,
                       const ProgressFn& progress) {
    const Export3DSSnapshot snap = Take3DSSnapshot(terrain, trackLoaded, trace, options);
    Stream3DSFile file(path);
    if (!file.Ok()) return file.Finish(model);
    // Each finished object goes to the disk while the next one is built.
    struct Hook {
        Model3DS& model;
        ~Hook() { model.ObjectFlushed = nullptr; }
    } hook{model};
    model.ObjectFlushed = [&file, &model](const Object3DS& o) { file.Add(model, o); };
    Build3DSModel(snap, options, model, progress);
    model.ObjectFlushed = nullptr;
    return file.Finish(model);
}

bool Export3DS(const Terrain& terrain, const DocumentState& doc, const TrackTrace& trace,
               const Export3DSOptions& options, Model3DS& model, Platform& platform, const ProgressFn& progress) {
    if (!doc.TerrainPresent) return false;
    FileDialogOptions dlg;
    dlg.title = "Export 3DStudioMax...";
    dlg.filter = DialogFilter({".3ds"});
    dlg.defaultExtension = "3ds";
    dlg.promptOverwrite = true;
    const std::string path = platform.ShowSaveDialog(dlg);
    if (path.empty()) return false;
    const Status written = Export3DSToFile(terrain, doc.TrackLoaded, trace, options, path, model, progress);
    if (written) return true;
    ReportWriteFailure(platform, written);
    return false;
}

}  // namespace zq
