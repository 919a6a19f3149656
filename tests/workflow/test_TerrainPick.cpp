// The ground under the pointer: rays from the camera cast into the drawn triangles.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "TerrainBuilder.h"
#include "workflow/TerrainPick.h"

namespace zq {
namespace {

constexpr double kPi = 3.14159265358979323846;

CameraState Camera(float x, float y, float z, float yaw, float pitch, float roll = 0.0f) {
    CameraState c;
    c.CameraPos = {x, y, z};
    c.CameraYaw = yaw;
    c.CameraPitch = pitch;
    c.CameraRoll = roll;
    return c;
}

struct Ground {
    Terrain terrain;
    TerrainMesh mesh;
    Ground(int32_t points, const std::function<double(double, double)>& height) {
        terrain = test::SpanningTerrain(points, points);
        BuildTerrainMesh(terrain, mesh);
        // The heights by the vertices' own world positions, so the analytic
        // surface and the mesh agree at every corner.
        for (int32_t z = 0; z < points; ++z)
            for (int32_t x = 0; x < points; ++x) {
                const Vector3D& v = mesh.Vertex(x, z);
                terrain.Heights(z, x) = static_cast<float>(height(v.x, v.z));
            }
        BuildTerrainMesh(terrain, mesh);
    }
    CellRange All() const { return DrawnCellRange(terrain, false); }
};

// glRotatef's matrix for a unit axis, applied to v (the GL documentation's formula).
void GlRotate(double v[3], double degrees, double ax, double ay, double az) {
    const double a = degrees * kPi / 180.0, c = std::cos(a), s = std::sin(a), k = 1 - c;
    const double m[3][3] = {{ax * ax * k + c, ax * ay * k - az * s, ax * az * k + ay * s},
                            {ay * ax * k + az * s, ay * ay * k + c, ay * az * k - ax * s},
                            {ax * az * k - ay * s, ay * az * k + ax * s, az * az * k + c}};
    const double r[3] = {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
                         m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
                         m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
    for (int i = 0; i < 3; ++i) v[i] = r[i];
}

// Where the view draws world point p: the frame's transform (rotate by
// 360 - roll, pitch, yaw, translate by -position) and gluPerspective(45).
void Project(const CameraState& cam, const double p[3], double w, double h, double& px, double& py) {
    double v[3] = {p[0] - cam.CameraPos.x, p[1] - cam.CameraPos.y, p[2] - cam.CameraPos.z};
    GlRotate(v, 360.0 - cam.CameraYaw, 0, 1, 0);
    GlRotate(v, 360.0 - cam.CameraPitch, 1, 0, 0);
    GlRotate(v, 360.0 - cam.CameraRoll, 0, 0, 1);
    const double f = 1.0 / std::tan(22.5 * kPi / 180.0);
    const double ndcX = f / (w / h) * v[0] / -v[2], ndcY = f * v[1] / -v[2];
    px = (ndcX + 1.0) * 0.5 * w;
    py = (1.0 - ndcY) * 0.5 * h;
}

TEST(PointerRay, RunsThroughThePixelTheViewDrawsItsPointAt) {
    const CameraState cams[] = {Camera(0, 50, 0, 0, 0), Camera(10, 80, -30, 37, -25), Camera(-200, 20, 100, 250, 10),
                                Camera(5, 40, 5, 123, -80, 14)};
    const double pixels[][2] = {{400, 300}, {0.5, 0.5}, {799.5, 10}, {123, 577}};
    for (const CameraState& cam : cams)
        for (const auto& px : pixels) {
            const Ray r = PointerRay(cam, px[0], px[1], 800, 600);
            const double p[3] = {r.Origin[0] + 70 * r.Direction[0], r.Origin[1] + 70 * r.Direction[1],
                                 r.Origin[2] + 70 * r.Direction[2]};
            double qx = 0, qy = 0;
            Project(cam, p, 800, 600, qx, qy);
            EXPECT_NEAR(qx, px[0], 1e-6);
            EXPECT_NEAR(qy, px[1], 1e-6);
        }
    // The view's centre looks along the heading: at yaw 90 toward -X.
    const Ray r = PointerRay(Camera(0, 0, 0, 90, 0), 400, 300, 800, 600);
    EXPECT_NEAR(r.Direction[0], -1.0, 1e-9);
    EXPECT_NEAR(r.Direction[2], 0.0, 1e-9);
}

TEST(PickTerrain, HitsATiltedPlaneExactly) {
    Ground g(129, [](double x, double z) { return 20.0 + 0.1 * x - 0.05 * z; });
    int hits = 0;
    for (int k = 0; k < 200; ++k) {
        const CameraState cam =
            Camera(static_cast<float>(-300 + 3 * k), static_cast<float>(90 + k % 7), static_cast<float>(150 - 2 * k),
                   static_cast<float>(k * 37 % 360), static_cast<float>(-10 - k % 60));
        const Ray r = PointerRay(cam, 37 + (k * 53) % 700, 20 + (k * 29) % 560, 800, 600);
        const TerrainHit hit = PickTerrain(g.mesh, g.All(), r, 2560.0);
        // The plane y = 20 + 0.1x - 0.05z along the ray.
        const double a = r.Direction[1] - 0.1 * r.Direction[0] + 0.05 * r.Direction[2];
        const double t = (20.0 + 0.1 * r.Origin[0] - 0.05 * r.Origin[2] - r.Origin[1]) / a;
        const double x = r.Origin[0] + t * r.Direction[0], z = r.Origin[2] + t * r.Direction[2];
        const bool onGrid = t > 0 && std::abs(x) < 507 && std::abs(z) < 507;
        if (!onGrid) continue;
        ++hits;
        ASSERT_TRUE(hit.Hit) << k;
        EXPECT_NEAR(hit.Distance, t, 1e-3) << k;
        EXPECT_NEAR(hit.Point[1], 20.0 + 0.1 * hit.Point[0] - 0.05 * hit.Point[2], 1e-3);
    }
    EXPECT_GT(hits, 100);
}

// Rolling hills: the hit lies within one grid spacing of where the ray meets
// the smooth surface the grid samples.
TEST(PickTerrain, HitsRollingHillsWithinOneSpacingOfTheSurface) {
    auto hills = [](double x, double z) { return 30.0 + 18.0 * std::sin(x / 41.0) * std::cos(z / 57.0) + 0.02 * x; };
    Ground g(256, hills);
    const double spacing = g.terrain.SpacingX;
    int checked = 0;
    for (int k = 0; k < 150; ++k) {
        const CameraState cam = Camera(static_cast<float>(-200 + 2.5 * k), 95.0f, static_cast<float>(180 - 2 * k),
                                       static_cast<float>(k * 23 % 360), static_cast<float>(-15 - k % 50));
        const Ray r = PointerRay(cam, 50 + (k * 61) % 700, 30 + (k * 17) % 540, 800, 600);
        // The first crossing of the smooth surface, marched finely then bisected.
        double t0 = 0.0, found = -1.0;
        for (double t = 0.25; t < 2000.0; t += 0.25) {
            const double x = r.Origin[0] + t * r.Direction[0], z = r.Origin[2] + t * r.Direction[2];
            if (std::abs(x) > 510 || std::abs(z) > 510) break;
            if (r.Origin[1] + t * r.Direction[1] <= hills(x, z)) {
                double lo = t0, hi = t;
                for (int i = 0; i < 60; ++i) {
                    const double m = (lo + hi) / 2, mx = r.Origin[0] + m * r.Direction[0],
                                 mz = r.Origin[2] + m * r.Direction[2];
                    (r.Origin[1] + m * r.Direction[1] <= hills(mx, mz) ? hi : lo) = m;
                }
                found = hi;
                break;
            }
            t0 = t;
        }
        if (found < 0) continue;
        const TerrainHit hit = PickTerrain(g.mesh, g.All(), r, 2560.0);
        ASSERT_TRUE(hit.Hit) << k;
        const double x = r.Origin[0] + found * r.Direction[0], z = r.Origin[2] + found * r.Direction[2];
        EXPECT_LE(std::hypot(hit.Point[0] - x, hit.Point[2] - z), spacing) << k;
        ++checked;
    }
    EXPECT_GT(checked, 60);
}

TEST(PickTerrain, FindsTheNearestOfTwoCrossings) {
    // A ridge in front of a valley: a low ray meets the ridge first.
    Ground g(128, [](double x, double) { return std::abs(x - 50.0) < 12.0 ? 60.0 : 5.0; });
    const Ray r = PointerRay(Camera(0, 40, 0, 270, -5), 400, 300, 800, 600);  // looking toward +X
    const TerrainHit hit = PickTerrain(g.mesh, g.All(), r, 2560.0);
    ASSERT_TRUE(hit.Hit);
    EXPECT_GT(hit.Point[0], 30.0);
    EXPECT_LT(hit.Point[0], 50.0);
}

TEST(PickTerrain, MissesOverTheSkyOffTheTerrainAndBeyondTheFarPlane) {
    Ground g(64, [](double, double) { return 10.0; });
    // Looking up.
    EXPECT_FALSE(PickTerrain(g.mesh, g.All(), PointerRay(Camera(0, 50, 0, 0, 30), 400, 300, 800, 600), 2560.0).Hit);
    // Outside the terrain square, looking away from it.
    EXPECT_FALSE(
        PickTerrain(g.mesh, g.All(), PointerRay(Camera(700, 50, 0, 270, -20), 400, 300, 800, 600), 2560.0).Hit);
    // Looking at it from outside does hit.
    EXPECT_TRUE(PickTerrain(g.mesh, g.All(), PointerRay(Camera(700, 50, 0, 90, -10), 400, 300, 800, 600), 2560.0).Hit);
    // The ground 100 m away, the far plane nearer.
    const Ray down = PointerRay(Camera(0, 110, 0, 0, -90), 400, 300, 800, 600);
    EXPECT_TRUE(PickTerrain(g.mesh, g.All(), down, 2560.0).Hit);
    EXPECT_FALSE(PickTerrain(g.mesh, g.All(), down, 90.0).Hit);
    // Straight down hits under the camera.
    const TerrainHit under = PickTerrain(g.mesh, g.All(), down, 2560.0);
    EXPECT_NEAR(under.Point[0], 0.0, 1e-6);
    EXPECT_NEAR(under.Point[1], 10.0, 1e-6);
}

TEST(PickTerrain, KeepsToTheDrawnCells) {
    Ground g(256, [](double, double) { return 10.0; });
    const CellRange clipped = DrawnCellRange(g.terrain, true);  // the central 440 x 440
    const Ray outside = PointerRay(Camera(400, 60, 0, 0, -90), 400, 300, 800, 600);
    EXPECT_TRUE(PickTerrain(g.mesh, g.All(), outside, 2560.0).Hit);
    EXPECT_FALSE(PickTerrain(g.mesh, clipped, outside, 2560.0).Hit);
    // A slanted ray from outside the clipped square meets it at its edge.
    const TerrainHit edge =
        PickTerrain(g.mesh, clipped, PointerRay(Camera(400, 60, 0, 90, -8), 400, 300, 800, 600), 2560.0);
    ASSERT_TRUE(edge.Hit);
    EXPECT_LE(edge.Point[0], 221.0);
}

TEST(PickTerrain, SeesThroughCellsWithHeightsThatAreNoNumbers) {
    Ground g(64, [](double, double) { return 10.0; });
    const Ray down = PointerRay(Camera(0.3f, 60, 0.3f, 0, -90), 400, 300, 800, 600);
    const TerrainHit before = PickTerrain(g.mesh, g.All(), down, 2560.0);
    ASSERT_TRUE(before.Hit);
    g.mesh.Vertex(before.CellX, before.CellZ).y = NAN;
    g.mesh.Vertex(before.CellX - 1, before.CellZ + 1).y = NAN;
    EXPECT_FALSE(PickTerrain(g.mesh, g.All(), down, 2560.0).Hit);
    // A slanted ray through a hole in a terrace meets the terrace's edge beyond it.
    Ground h(256, [](double, double z) { return z > -20.0 ? 10.0 : -50.0; });
    const Ray slant = PointerRay(Camera(0, 30, 60, 0, -20), 400, 300, 800, 600);
    const TerrainHit first = PickTerrain(h.mesh, h.All(), slant, 2560.0);
    ASSERT_TRUE(first.Hit);
    for (int32_t dz = 0; dz <= 1; ++dz)
        for (int32_t dx = -1; dx <= 0; ++dx) h.mesh.Vertex(first.CellX + dx, first.CellZ + dz).y = NAN;
    const TerrainHit beyond = PickTerrain(h.mesh, h.All(), slant, 2560.0);
    ASSERT_TRUE(beyond.Hit);
    EXPECT_GT(beyond.Distance, first.Distance);
}

TEST(PickTerrain, AGridTooSmallForACellHitsNothing) {
    Terrain t = test::BuildTerrain(1, 1, 2.0f, 2.0f, 5.0f);
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    EXPECT_FALSE(
        PickTerrain(mesh, DrawnCellRange(t, false), PointerRay(Camera(0, 50, 0, 0, -90), 1, 1, 2, 2), 2560.0).Hit);
}

}  // namespace
}  // namespace zq
