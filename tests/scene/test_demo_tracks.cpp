// The demo tracks that ship in data/tracks: what a user opens first must load,
// hold together (every index a record points at exists) and look right (a
// closed circuit over ground that stays below its rails).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "scene/FileSystem.h"
#include "scene/SceneModel.h"
#include "scene/TrackFile.h"

namespace zq {
namespace {

// ZQ_SOURCE_DIR has to be a string literal from the build, so the files checked are those in the
// source tree, whatever folder the test runs from.
std::string DataPath(const std::string& relative) { return std::string(ZQ_SOURCE_DIR) + "/data/" + relative; }

TrackData Load(const std::string& name) {
    TrackData data;
    FileBuffer buffer;
    const Status loaded = LoadTrack(DataPath("tracks/" + name), data, buffer);
    EXPECT_TRUE(loaded) << loaded.Text();
    return data;
}

// Bezier point in double, independent of the geometry module.
Vector3D Bezier(const Vector3D& p0, const Vector3D& h0, const Vector3D& h1, const Vector3D& p1, double t) {
    const double u = 1.0 - t;
    // The double weights lift each float coordinate to double, and rounding happens once, at the
    // end. The weights sum to 1, and at t = 0 and t = 1 the result is exactly p0 and p1.
    auto mix = [&](float a, float b, float c, float d) {
        return static_cast<float>(u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d);
    };
    return {mix(p0.x, h0.x, h1.x, p1.x), mix(p0.y, h0.y, h1.y, p1.y), mix(p0.z, h0.z, h1.z, p1.z)};
}

// Ground height between control points, as the terrain mesh shows it.
float GroundAt(const Terrain& t, float x, float z) {
    // World position turned into grid units: the whole part picks the cell, the rest is the place
    // inside it.
    const float fx = (x - ControlPointX(t, 0)) / t.SpacingX, fz = (z - ControlPointZ(t, 0)) / t.SpacingZ;
    // The upper limit is PointsX - 2 because the blend below also reads column c + 1: with 205
    // points the last cell is 203. The terrain needs at least two points each way, or the clamp
    // bounds cross.
    const int c = std::clamp(static_cast<int>(std::floor(fx)), 0, t.PointsX - 2);
    const int r = std::clamp(static_cast<int>(std::floor(fz)), 0, t.PointsZ - 2);
    // Inside the grid both fractions run from 0 to 1. Past an edge the clamped cell stays put and
    // they leave that range, so the edge cell's slope is extended.
    const float u = fx - c, v = fz - r;
    // Heights takes the row (z) first, then the column (x). Two blends along x, then one along z,
    // give the height; halfway between heights 10 and 14, for instance, the first blend yields 12.
    const float top = t.Heights(r, c) + (t.Heights(r, c + 1) - t.Heights(r, c)) * u;
    const float bottom = t.Heights(r + 1, c) + (t.Heights(r + 1, c + 1) - t.Heights(r + 1, c)) * u;
    return top + (bottom - top) * v;
}

// Tells whether a tube end points at an existing record. The kind decides which list Index refers
// to, and an unknown kind counts as unresolved.
bool Resolves(const TrackData& d, const TubeEnd& e) {
    switch (e.Kind) {
        case TubeEndFoundation:
            return e.Index >= 0 && e.Index < static_cast<int32_t>(d.Foundations.size());
        case TubeEndFreeNode:
            return e.Index >= 0 && e.Index < static_cast<int32_t>(d.FreeNodes.size());
        case TubeEndRailConnector:
            // A connector needs two indexes, its list and its place in that list. The list index
            // is tested first, so short-circuiting keeps ConnectorLists from being read out of
            // range.
            return e.ListIndex >= 0 && e.ListIndex < static_cast<int32_t>(d.ConnectorLists.size()) && e.Index >= 0 &&
                   e.Index <
                       static_cast<int32_t>(d.ConnectorLists[static_cast<std::size_t>(e.ListIndex)].Connectors.size());
        default:
            return false;
    }
}

class ShippedTrack : public ::testing::TestWithParam<const char*> {};

// Runs once per file named in the suite below. The loops over tubes and trees would pass on empty
// lists, hence the assertions that both have entries; catwalks may be absent here.
TEST_P(ShippedTrack, IsAClosedCircuitWhoseRecordsPointAtRecordsThatExist) {
    const TrackData d = Load(GetParam());
    ASSERT_GE(d.Segments.Segments.size(), 2u);
    EXPECT_TRUE(d.Segments.ClosedCircuit);
    EXPECT_EQ(d.Vertices.size(), d.Segments.Segments.size());
    EXPECT_EQ(d.ConnectorLists.size(), d.Segments.Segments.size()) << "one connector list per segment";

    std::set<int32_t> types;
    for (const Segment& s : d.Segments.Segments) types.insert(s.SegmentType);
    for (int32_t wanted : {SegmentNormal, SegmentStation, SegmentLift, SegmentBrake})
        EXPECT_TRUE(types.count(wanted)) << "segment type " << wanted;

    for (const RailConnectorList& list : d.ConnectorLists)
        for (const RailConnector& c : list.Connectors) {
            EXPECT_GE(c.ConnectorType, 0);
            EXPECT_LE(c.ConnectorType, 7);
            EXPECT_GE(c.Fraction, 0.0f);
            EXPECT_LE(c.Fraction, 1.0f);
        }
    ASSERT_FALSE(d.Tubes.empty());
    for (const SupportTube& t : d.Tubes) {
        EXPECT_TRUE(Resolves(d, t.EndA)) << "tube end A kind " << t.EndA.Kind << " index " << t.EndA.Index;
        EXPECT_TRUE(Resolves(d, t.EndB)) << "tube end B kind " << t.EndB.Kind << " index " << t.EndB.Index;
    }
    // Catwalk nodes are indexes into FreeNodes, the same list that free-node tube ends use.
    for (const Catwalk& c : d.Catwalks)
        for (int32_t n : c.Nodes) EXPECT_TRUE(n >= 0 && n < static_cast<int32_t>(d.FreeNodes.size())) << n;
    ASSERT_FALSE(d.Trees.empty());
    for (const Tree& t : d.Trees) EXPECT_TRUE(t.Kind >= 1 && t.Kind <= 3) << t.Kind;
}

INSTANTIATE_TEST_SUITE_P(Data, ShippedTrack, ::testing::Values("Demo.zytrack", "NoTerrain.zytrack"));

// Collecting into sets drops duplicates, and comparing whole sets fails on a missing kind as well
// as on an unexpected one.
TEST(DemoTrack, ShowsEverySupportKindACatwalkAndEveryTreeKind) {
    const TrackData d = Load("Demo.zytrack");
    std::set<int32_t> connectorTypes, tubeKinds, treeKinds;
    for (const RailConnectorList& list : d.ConnectorLists)
        for (const RailConnector& c : list.Connectors) connectorTypes.insert(c.ConnectorType);
    // Both ends go into one set, so a kind counts as shown whichever end of a tube has it.
    for (const SupportTube& t : d.Tubes) tubeKinds.insert({t.EndA.Kind, t.EndB.Kind});
    for (const Tree& t : d.Trees) treeKinds.insert(t.Kind);
    EXPECT_EQ(connectorTypes, (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(tubeKinds, (std::set<int32_t>{1, 2, 3}));
    EXPECT_EQ(treeKinds, (std::set<int32_t>{1, 2, 3}));
    EXPECT_FALSE(d.Catwalks.empty());
    EXPECT_FALSE(d.Foundations.empty());
}

TEST(DemoTrack, StandsOnANormalDetailTerrainWithALakeAndDefaultTextures) {
    const TrackData d = Load("Demo.zytrack");
    const TerrainChunk& t = d.Terra;
    ASSERT_TRUE(t.Present);
    ASSERT_EQ(t.PointsX, 205);
    ASSERT_EQ(t.PointsZ, 205);
    // An exact float comparison: the file must hold the very float that this division gives, about
    // 4.995.
    EXPECT_EQ(t.SpacingX, 1024.0f / 205.0f);
    EXPECT_EQ(t.SpacingZ, 1024.0f / 205.0f);
    EXPECT_EQ(t.GroundTexture, "teratextures\\GrassTerrain.jpg");
    EXPECT_EQ(t.DetailTexture, "teratextures\\GrassDetail.jpg");
    EXPECT_TRUE(t.WaterEnabled);
    EXPECT_EQ(t.WaterTexture, "teratextures\\TropicalWater.jpg");
    for (const std::string& name : {t.GroundTexture, t.DetailTexture, t.WaterTexture}) {
        std::string path = name;
        // The track stores texture names with backslashes, which are not folder separators on
        // every platform, so a copy is converted before the file is looked up under data.
        std::replace(path.begin(), path.end(), '\\', '/');
        EXPECT_TRUE(FileExists(DataPath(path))) << name << " does not ship";
    }

    int underwater = 0;
    float highest = -1e9f;
    for (int r = 0; r < t.PointsZ; ++r)
        for (int c = 0; c < t.PointsX; ++c) {
            // The comparison adds 1 or 0, so points exactly at height 0 do not count as
            // underwater.
            underwater += t.Heights(r, c) < 0.0f;
            highest = std::max(highest, t.Heights(r, c));
        }
    EXPECT_GT(underwater, 100) << "a lake whose bed is below the water plane";
    EXPECT_GT(highest, 20.0f) << "hills";
}

TEST(DemoTrack, RunsAboveTheGroundAllTheWayRound) {
    const TrackData d = Load("Demo.zytrack");
    ASSERT_TRUE(d.Terra.Present);
    const std::size_t n = d.Vertices.size();
    float lowestClearance = 1e9f;
    for (std::size_t i = 0; i < n; ++i) {
        const BezierVertex& a = d.Vertices[i];
        // The modulo joins the last vertex to the first, so the closing segment is measured too.
        const BezierVertex& b = d.Vertices[(i + 1) % n];
        // 41 samples per segment with both ends included; the divisor 40.0 keeps k / 40.0 from
        // being an integer division.
        for (int k = 0; k <= 40; ++k) {
            // The handles are passed as positions in the same space as the vertices, not as
            // offsets from them.
            const Vector3D p = Bezier(a.Position, a.HandleOut, b.HandleIn, b.Position, k / 40.0);
            ASSERT_LT(std::fabs(p.x), 220.0f) << "inside the simulator's scene area";
            ASSERT_LT(std::fabs(p.z), 220.0f);
            // Keeps the smallest gap over the whole circuit. With no vertices it would stay at 1e9
            // and fail the upper limit below.
            lowestClearance = std::min(lowestClearance, p.y - GroundAt(d.Terra, p.x, p.z));
        }
    }
    EXPECT_GT(lowestClearance, 2.0f) << "the rails clear the ground by a few metres";
    EXPECT_LT(lowestClearance, 6.0f) << "and the low parts run close to it";
}

// The tree loop alone would pass on an empty list; the parameterised test above requires trees in
// this file as well.
TEST(DemoTrack, WithoutTerrainCarriesNoTerrainChunk) {
    const TrackData d = Load("NoTerrain.zytrack");
    EXPECT_FALSE(d.Terra.Present);
    for (const Tree& t : d.Trees) EXPECT_EQ(t.Position.y, 0.0f) << "trees stand on the water plane";
}

}  // namespace
}  // namespace zq
