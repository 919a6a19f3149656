#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "TerrainBuilder.h"
#include "mesh/TerrainMesh.h"

namespace zq {
namespace {

// A terrain laid out as the terrain settings make it: 1024 / points spacing.
Terrain Grid(int32_t cols, int32_t rows, float groundRepeats = 1.0f, float waterRepeats = 1.0f) {
    Terrain t = test::SpanningTerrain(cols, rows);
    t.GroundRepeats = groundRepeats;
    t.WaterRepeats = waterRepeats;
    return t;
}

TEST(TriangleNormal, UnitLengthUpwardAndZeroWhenDegenerate) {
    Vector3D n;
    // Triangle A of a flat cell: V(x, z), V(x-1, z), V(x, z+1).
    TriangleNormal(n, {1, 0, 0}, {0, 0, 0}, {1, 0, 1});
    EXPECT_EQ(n, (Vector3D{0, 1, 0}));
    // A slope rising 1 per metre eastward leans its normal west.
    TriangleNormal(n, {1, 1, 0}, {0, 0, 0}, {1, 1, 1});
    EXPECT_FLOAT_EQ(n.x, -1.0f / std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(n.y, 1.0f / std::sqrt(2.0f));
    EXPECT_EQ(n.z, 0.0f);
    TriangleNormal(n, {1, 2, 3}, {2, 4, 6}, {3, 6, 9});
    EXPECT_EQ(n, (Vector3D{0, 0, 0}));
}

TEST(BuildTerrainMesh, PlacesVerticesAtCellCentresAndSizesFollowTheGrid) {
    Terrain t = Grid(4, 8);
    t.Heights(5, 3) = 7.5f;
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    EXPECT_EQ(mesh.PointsX, 4);
    EXPECT_EQ(mesh.PointsZ, 8);
    EXPECT_EQ(mesh.TerrainVertices.size(), 5u * 9u);
    EXPECT_EQ(mesh.TerrainNormals.size(), 9u * 9u);
    const float xs[] = {-384, -128, 128, 384};
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(mesh.Vertex(x, 0).x, xs[x]);
    EXPECT_EQ(mesh.Vertex(0, 0).z, -448.0f);
    EXPECT_EQ(mesh.Vertex(0, 7).z, 448.0f);
    EXPECT_EQ(mesh.Vertex(3, 5), (Vector3D{384, 7.5f, 192}));
    EXPECT_EQ(mesh.Vertex(4, 8), (Vector3D{}));  // the spare column and row stay zero
}

TEST(BuildTerrainMesh, FlatTerrainHasUpwardNormalsOnEveryDrawnCell) {
    Terrain t = Grid(5, 3);
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    for (int32_t z = 0; z <= 1; ++z)
        for (int32_t x = 1; x <= 4; ++x)
            for (int32_t tri = 0; tri < 2; ++tri) EXPECT_EQ(mesh.Normal(x, z, tri), (Vector3D{0, 1, 0}));
    EXPECT_EQ(mesh.Normal(0, 0, 0), (Vector3D{}));  // column 0 starts no cell
}

TEST(BuildTerrainMesh, TrianglesFollowTheDrawingOrder) {
    Terrain t = Grid(3, 3);
    t.Heights(0, 1) = 2.0f;  // raises corner (x, z) of cell (1, 0): only triangle A has it
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    Vector3D a;
    TriangleNormal(a, mesh.Vertex(1, 0), mesh.Vertex(0, 0), mesh.Vertex(1, 1));
    EXPECT_EQ(mesh.Normal(1, 0, 0), a);
    EXPECT_EQ(mesh.Normal(1, 0, 1), (Vector3D{0, 1, 0}));
    EXPECT_NE(a, (Vector3D{0, 1, 0}));
}

TEST(BuildTerrainMesh, EveryCellsNormalsAreThoseOfItsCorners) {
    // Rough heights, flat patches, cells squashed to nothing and a NaN: the
    // cell walk must give the same bits as the normal of each triangle alone.
    Terrain t = Grid(37, 29);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> h(-10.0f, 150.0f);
    for (int32_t z = 0; z < 29; ++z)
        for (int32_t x = 0; x < 37; ++x) t.Heights(z, x) = z > 20 ? 3.0f : h(rng);
    t.Heights(4, 4) = NAN;
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    for (int32_t x = 10; x < 37; ++x) mesh.Vertex(x, 12) = mesh.Vertex(x, 13);  // zero-area cells
    UpdateTerrainNormals(mesh, 20, 12, 15);
    for (int32_t z = 0; z + 1 < 29; ++z)
        for (int32_t x = 1; x < 37; ++x) {
            Vector3D a, b;
            TriangleNormal(a, mesh.Vertex(x, z), mesh.Vertex(x - 1, z), mesh.Vertex(x, z + 1));
            TriangleNormal(b, mesh.Vertex(x - 1, z), mesh.Vertex(x - 1, z + 1), mesh.Vertex(x, z + 1));
            ASSERT_EQ(std::memcmp(&mesh.Normal(x, z, 0), &a, sizeof a), 0) << x << "," << z;
            ASSERT_EQ(std::memcmp(&mesh.Normal(x, z, 1), &b, sizeof b), 0) << x << "," << z;
        }
    EXPECT_EQ(mesh.Normal(15, 12, 1), (Vector3D{}));  // squashed: (0, 0, 0)
    EXPECT_TRUE(std::isnan(mesh.Normal(4, 4, 0).x));
}

TEST(BuildTerrainMesh, GroundTextureRunsAgainstZAndWaterAlongIt) {
    Terrain t = Grid(8, 4, 2.0f, 4.0f);  // ground tiles 4 x 2 points, water 2 x 1
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    for (int32_t z = 0; z < 4; ++z)
        for (int32_t x = 0; x < 8; ++x) {
            EXPECT_EQ(mesh.Ground(x, 3 - z).s, static_cast<float>(x / 4.0));
            EXPECT_EQ(mesh.Ground(x, 3 - z).t, static_cast<float>(z / 2.0));
            EXPECT_EQ(mesh.Water(x, z).s, static_cast<float>(x / 2.0));
            EXPECT_EQ(mesh.Water(x, z).t, static_cast<float>(z / 1.0));
        }
}

TEST(BuildTerrainMesh, HugeRepeatCountsGiveTilesOfOnePoint) {
    Terrain t = Grid(32, 32, 255.0f, 0.0f);
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    for (int32_t z = 0; z < 32; ++z)
        for (int32_t x = 0; x < 32; ++x) {
            ASSERT_TRUE(std::isfinite(mesh.Ground(x, z).s) && std::isfinite(mesh.Ground(x, z).t));
            ASSERT_TRUE(std::isfinite(mesh.Water(x, z).s) && std::isfinite(mesh.Water(x, z).t));
        }
    EXPECT_EQ(mesh.Ground(5, 0).s, 5.0f);
}

TEST(UpdateTerrainNormals, RefreshesExactlyTheCellsAroundTheWindow) {
    struct Case {
        int32_t cx, cz, size;
        int32_t x0, x1, z0, z1;  // expected cell range
    } cases[] = {{3, 0, 1, 1, 5, 0, 2}, {0, 6, 0, 1, 1, 5, 6}, {8, 3, 2, 5, 8, 0, 6}, {4, 4, 20, 1, 8, 0, 6}};
    for (const Case& c : cases) {
        Terrain t = Grid(9, 8);
        for (int32_t z = 0; z < 8; ++z)
            for (int32_t x = 0; x < 9; ++x) t.Heights(z, x) = static_cast<float>(x * x + z);
        TerrainMesh mesh;
        BuildTerrainMesh(t, mesh);
        const TerrainMesh good = mesh;
        const Vector3D junk{5, 5, 5};
        for (Vector3D& n : mesh.TerrainNormals) n = junk;
        UpdateTerrainNormals(mesh, c.cx, c.cz, c.size);
        for (int32_t z = 0; z <= 7; ++z)
            for (int32_t x = 0; x <= 8; ++x) {
                const bool inside = x >= c.x0 && x <= c.x1 && z >= c.z0 && z <= c.z1;
                for (int32_t tri = 0; tri < 2; ++tri)
                    EXPECT_EQ(mesh.Normal(x, z, tri), inside ? good.Normal(x, z, tri) : junk)
                        << c.cx << "," << c.cz << " cell " << x << "," << z;
            }
    }
}

TEST(EffectAreaWindow, ClampsTheCentreAsEachCallerNeeds) {
    Terrain t = Grid(8, 4);  // spacing 128 x 256
    const float eastOfGrid = 700.0f;
    const EffectWindow last = EffectAreaWindow(t, eastOfGrid, -512.0f, 1, CentreClamp::LastPoint);
    EXPECT_EQ(last.Cx, 7);
    EXPECT_EQ(last.Left, 6);
    EXPECT_EQ(last.Right, 7);
    EXPECT_EQ(last.Top, 0);
    EXPECT_EQ(last.Bottom, 1);
    const EffectWindow count = EffectAreaWindow(t, eastOfGrid, -512.0f, 1, CentreClamp::PointCount);
    EXPECT_EQ(count.Cx, 8);
    EXPECT_EQ(count.Left, 7);
    EXPECT_EQ(count.Right, 7);
    // World 0 is round(512 / 128) = column 4, round(512 / 256) = row 2.
    const EffectWindow mid = EffectAreaWindow(t, 0.0f, 0.0f, 0);
    EXPECT_EQ(mid.Cx, 4);
    EXPECT_EQ(mid.Cz, 2);
    EXPECT_EQ(mid.Left, mid.Right);
}

TEST(DrawnCellRange, WholeGridOrTheCentralSceneArea) {
    const CellRange all = DrawnCellRange(Grid(5, 4), false);
    EXPECT_EQ(all.FirstX, 1);
    EXPECT_EQ(all.LastX, 4);
    EXPECT_EQ(all.FirstZ, 0);
    EXPECT_EQ(all.LastZ, 2);
    // 512 points: spacing 2, 220 points across the scene area, from 146.
    const CellRange clipped = DrawnCellRange(Grid(512, 512), true);
    EXPECT_EQ(clipped.FirstX, 146);
    EXPECT_EQ(clipped.LastX, 365);
    EXPECT_EQ(clipped.FirstZ, 146);
    EXPECT_EQ(clipped.LastZ, 364);
    // Spacings that ask for more than the grid holds are cut to its cells.
    Terrain odd = Grid(5, 4);
    odd.SpacingX = 1.0f;
    odd.SpacingZ = 1.0f;
    const CellRange cut = DrawnCellRange(odd, true);
    EXPECT_EQ(cut.FirstX, 1);
    EXPECT_EQ(cut.LastX, 4);
    EXPECT_EQ(cut.FirstZ, 0);
    EXPECT_EQ(cut.LastZ, 2);
}

// The passes draw the terrain's cells, but never more than the mesh holds: a
// mesh still of a smaller grid (or none) cuts the range; one as large or
// larger leaves it as the terrain says.
TEST(MeshCellRange, TheTerrainsCellsCutToTheMesh) {
    const Terrain terrain = Grid(8, 6);
    const struct {
        int32_t meshX, meshZ;
        int32_t lastX, lastZ;
    } cases[] = {{8, 6, 7, 4}, {5, 4, 4, 2}, {12, 12, 7, 4}, {0, 0, -1, -2}};
    for (const auto& c : cases) {
        TerrainMesh mesh;
        if (c.meshX > 0) BuildTerrainMesh(Grid(c.meshX, c.meshZ), mesh);
        for (const bool clip : {false, true}) {
            const CellRange r = MeshCellRange(terrain, mesh, clip);
            const CellRange drawn = DrawnCellRange(terrain, clip);
            EXPECT_EQ(r.FirstX, drawn.FirstX) << c.meshX;
            EXPECT_EQ(r.FirstZ, drawn.FirstZ) << c.meshX;
            EXPECT_EQ(r.LastX, std::min(drawn.LastX, c.lastX)) << c.meshX << " clip " << clip;
            EXPECT_EQ(r.LastZ, std::min(drawn.LastZ, c.lastZ)) << c.meshX << " clip " << clip;
        }
    }
}

}  // namespace
}  // namespace zq
