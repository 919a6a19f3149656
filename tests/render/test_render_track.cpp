// The scenery passes' geometry: trees, tubes, rail-connector frames, catwalks,
// guide lines and rails, built as plain primitive lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "TerrainBuilder.h"
#include "render/TrackDraw.h"

namespace zq {
namespace {

struct Scenery {
    TrackData track;
    TrackTrace trace;
    Terrain terrain;
    TerrainMesh mesh;
    DocumentState doc;
    EditorColorTable colors = DefaultEditorColors();
    CameraState camera;

    TrackDrawInputs Inputs() const { return {track, trace, terrain, mesh, doc, colors, camera}; }

    // Segment 0 traced as points along -Z at height y, with a bank.
    void TraceStraight(float y, float bank, int points = 11, int32_t segmentType = SegmentNormal) {
        // Every call appends one entry to both the track and the trace, so the two lists keep
        // matching indices. A second call adds segment 1, which starts again at z = 0 instead of
        // where segment 0 ended.
        Segment seg;
        seg.SegmentType = segmentType;
        track.Segments.Segments.push_back(seg);
        TracedSegment s;
        for (int i = 0; i < points; ++i) {
            TracePoint p;
            p.Position = {0.0f, y, -static_cast<float>(i)};
            p.Distance = static_cast<float>(i);
            p.Bank = bank;
            // The bank is stored in its own field and not turned into the transform, so a test can
            // change the bank without moving or tilting the points.
            MatrixTranslate(p.Transform, p.Position.x, p.Position.y, p.Position.z);
            s.Points.push_back(p);
        }
        s.PointCount = points;
        // Points lie one unit apart, so 11 of them span a length of 10. A connector's fraction is
        // measured against this length.
        s.Length = static_cast<float>(points - 1);
        trace.Segments.push_back(s);
    }
    void AddConnector(int32_t type, float fraction) {
        // The single list is made on first use and connectors are appended to it, so successive
        // calls fill indices 0, 1, 2 and so on of list 0, the one that belongs to segment 0.
        if (track.ConnectorLists.empty()) track.ConnectorLists.resize(1);
        track.ConnectorLists[0].Connectors.push_back({type, fraction});
    }
};

using Line = std::pair<Vector3D, Vector3D>;
// Pairs up the flat vertex list: vertices 0 and 1 make the first line, 2 and 3 the second. The
// bound is written as i + 1 < size because size - 1 would wrap round on an empty list. An odd last
// vertex is dropped.
std::vector<Line> Lines(const PrimitiveList& l) {
    std::vector<Line> out;
    for (std::size_t i = 0; i + 1 < l.Vertices.size(); i += 2) out.push_back({l.Vertices[i], l.Vertices[i + 1]});
    return out;
}

// Compares each axis within 1e-4, which absorbs float rounding from sums such as 20.3 - 0.3.
bool Near(const Vector3D& a, const Vector3D& b) {
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}

// The attach point is 20.3 - 0.3 = 20. From there a short drop of 0.25 reaches the crossbar at
// 19.75, and the legs run at x = 1 and x = -1 down to the ground. Lines are compared by index and
// end by end, so a change in drawing order or direction also fails this test.
TEST(RailConnector, PortalFrameAtTwentyHasCrossbarBraceAndTwoBays) {
    Scenery s;
    s.track.Track.Style = 0;  // connector depth -0.3
    s.TraceStraight(20.3f, 0.0f);
    s.AddConnector(3, 0.0f);
    PrimitiveList lines;
    DrawRailConnector(s.track, s.trace, 0, 0, lines);
    const std::vector<Line> got = Lines(lines);
    const Vector3D S{0, 20, 0};
    auto R = [](double h) { return Vector3D{1, static_cast<float>(h), 0}; };
    auto L = [](double h) { return Vector3D{-1, static_cast<float>(h), 0}; };
    const std::vector<Line> want = {
        {S, {0, 19.75f, 0}}, {R(19.75), L(19.75)}, {R(19.75), R(0)}, {L(19.75), L(0)},
        {R(19.75), L(14)},   {L(19.75), R(14)},                                       // the X brace down to 14
        {R(14), L(14)},      {R(14), L(7)},       {L(14), R(7)},                     // bay 14-7
        {R(7), L(7)},        {R(7), L(0)},        {L(7), R(0)},                      // bay 7-0
    };
    // Stops the test on a wrong count, since the loop below indexes got by the size of want.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_TRUE(Near(got[i].first, want[i].first) && Near(got[i].second, want[i].second)) << "line " << i;
    }
}

TEST(RailConnector, SideFramesGoRightOnANegativeBankAndLeftOtherwise) {
    for (int32_t type : {5, 6, 7}) {
        for (float bank : {-0.2f, 0.0f, 0.3f}) {
            // The scene and the line list are built anew for each pair, because the helpers
            // append: a reused scene would keep its first bank and connector at index 0.
            Scenery s;
            s.TraceStraight(10.3f, bank);
            s.AddConnector(type, 0.5f);
            PrimitiveList lines;
            DrawRailConnector(s.track, s.trace, 0, 0, lines);
            ASSERT_FALSE(lines.Vertices.empty()) << type;
            // The strut's foot is the last vertex; its side is the sign of x.
            const float footX = lines.Vertices.back().x;
            EXPECT_EQ(footX > 0.0f, bank < 0.0f) << "type " << type << " bank " << bank;
            EXPECT_FLOAT_EQ(lines.Vertices.back().y, 0.0f);
        }
    }
}

TEST(RailConnector, TypesWithoutFrameAndMissingConnectorsDrawNothing) {
    Scenery s;
    s.TraceStraight(10.0f, 0.0f);
    for (int32_t type : {0, 1, 8, -3}) s.AddConnector(type, 0.5f);
    PrimitiveList lines;
    // Four connectors exist, so indices 0 to 3 cover the types without a frame, while 4 and 5 ask
    // for connectors past the end of the list.
    for (int32_t j = 0; j < 6; ++j) DrawRailConnector(s.track, s.trace, 0, j, lines);
    DrawRailConnector(s.track, s.trace, 1, 0, lines);  // no such segment
    EXPECT_TRUE(lines.Vertices.empty());
}

// A fraction times the segment length gives the target distance, and the attach point is the
// traced point just before the first one beyond it, with no interpolation: 0.45 * 10 = 4.5 gives z
// = -4, not -4.5. The style's depth then lowers it from 10 to 9.
TEST(RailConnector, AttachPointUsesThePointBeforeTheTargetDistance) {
    Scenery s;
    s.track.Track.Style = 5;  // depth -1
    s.TraceStraight(10.0f, 0.0f, 11);
    s.AddConnector(2, 0.45f);  // target 4.5: the point at distance 4
    s.AddConnector(2, 1.0f);   // nothing beyond 10: the last point
    Vector3D p;
    ASSERT_TRUE(RailAttachPoint(s.track, s.trace, 0, 0, p));
    EXPECT_TRUE(Near(p, {0, 9, -4}));
    ASSERT_TRUE(RailAttachPoint(s.track, s.trace, 0, 1, p));
    EXPECT_TRUE(Near(p, {0, 9, -10}));
    // Two connectors were added, so index 2 does not exist and the lookup reports failure.
    EXPECT_FALSE(RailAttachPoint(s.track, s.trace, 0, 2, p));
}

// A tube end is a kind and two numbers. Kind 1 picks a foundation and kind 2 a free node, both by
// the last number; kind 3 names a connector list and an entry in it. Both ends must resolve before
// anything is added: a lone vertex would shift the pairing of every line after it.
TEST(Supports, TubeWithOneUnresolvableEndIsLeftOutWhole) {
    Scenery s;
    s.track.Foundations.resize(2);
    s.track.Foundations[0].Position = {1, 0, 1};
    s.track.Foundations[1].Position = {2, 0, 2};
    s.track.FreeNodes = {FreeNode{{1, 5, 1}}, FreeNode{{2, 5, 2}}};
    auto tube = [](TubeEnd a, TubeEnd b) {
        SupportTube t;
        t.EndA = a;
        t.EndB = b;
        return t;
    };
    // The broken tubes stand between two good ones, which shows that skipping one does not end the
    // loop. Some fail at the first end and some at the second.
    s.track.Tubes = {
        tube({1, 0, 0}, {2, 0, 0}),
        tube({1, 0, 1}, {9, 0, 0}),   // unknown kind on one end
        tube({1, 0, 7}, {2, 0, 1}),   // no foundation 7
        tube({3, 4, 0}, {2, 0, 1}),   // no connector list 4
        tube({1, 0, 1}, {2, 0, 1}),
    };
    PrimitiveList lines;
    TubeLines(s.Inputs(), lines);
    const std::vector<Line> got = Lines(lines);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(Near(got[0].first, {1, 0, 1}) && Near(got[0].second, {1, 5, 1}));
    EXPECT_TRUE(Near(got[1].first, {2, 0, 2}) && Near(got[1].second, {2, 5, 2}));
}

// Nodes are indices into the four free nodes, so 4 is one past the end. The bad catwalk comes
// first, so the good one must still be drawn after it, as a single quad of four vertices.
TEST(Supports, CatwalkWithAMissingNodeIsLeftOut) {
    Scenery s;
    s.track.FreeNodes = {FreeNode{{0, 1, 0}}, FreeNode{{1, 1, 0}}, FreeNode{{1, 1, 1}}, FreeNode{{0, 1, 1}}};
    Catwalk good;
    good.Nodes = {0, 1, 2, 3};
    Catwalk bad;
    bad.Nodes = {0, 1, 2, 4};
    s.track.Catwalks = {bad, good};
    PrimitiveList quads;
    CatwalkQuads(s.Inputs(), quads);
    ASSERT_EQ(quads.Vertices.size(), 4u);
    EXPECT_TRUE(Near(quads.Vertices[2], {1, 1, 1}));
}

TEST(Trees, StandOnTheMeshOrAtZeroOffIt) {
    Scenery s;
    s.terrain = test::BuildTerrain(8, 8, 128.0f, 128.0f);
    s.terrain.GroundRepeats = s.terrain.WaterRepeats = 1.0f;
    s.terrain.Heights(2, 3) = 7.5f;
    BuildTerrainMesh(s.terrain, s.mesh);
    // Heights takes the z index first, so (2, 3) is the control point at x = 3 * 128 - 512 = -128
    // and z = 2 * 128 - 512 = -256. The stored height of 99 is there to be ignored and must not
    // appear in a result.
    const Tree onGrid{{3 * 128.0f - 512.0f, 99.0f, 2 * 128.0f - 512.0f}, 1, 0};
    const Tree offGrid{{900.0f, 99.0f, 0.0f}, 1, 0};
    const Tree farOff{{-5000.0f, 99.0f, 4000.0f}, 1, 0};

    s.doc.TerrainPresent = true;
    EXPECT_FLOAT_EQ(TreeBaseHeight(s.Inputs(), onGrid), 7.5f);
    EXPECT_FLOAT_EQ(TreeBaseHeight(s.Inputs(), offGrid), 0.0f);
    EXPECT_FLOAT_EQ(TreeBaseHeight(s.Inputs(), farOff), 0.0f);

    // Only the file's terrain chunk marked present, and no mesh at all.
    s.doc.TerrainPresent = false;
    s.track.Terra.Present = true;
    s.mesh = TerrainMesh{};
    s.terrain = Terrain{};
    EXPECT_FLOAT_EQ(TreeBaseHeight(s.Inputs(), onGrid), 0.0f);
    // No terrain anywhere: Y = 0, whatever the tree's stored height.
    s.track.Terra.Present = false;
    EXPECT_FLOAT_EQ(TreeBaseHeight(s.Inputs(), onGrid), 0.0f);

    s.track.Trees = {offGrid};
    PrimitiveList lines;
    TreeLines(s.Inputs(), lines);
    ASSERT_EQ(lines.Vertices.size(), 18u);  // nine lines
    // The first line runs from 5 below the base to 8 above it. With a base of 0 that is -5 to 8;
    // had the stored height been used, it would start at 94.
    EXPECT_TRUE(Near(lines.Vertices[0], {900, -5, 0}));
    EXPECT_TRUE(Near(lines.Vertices[1], {900, 8, 0}));
}

// Each traced point gives one vertical line from the attach height, 10.6 - 0.6 = 10, down to 0.
// Three points and then two make five lines, or ten vertices. At counts vertices, not lines, so
// the second segment's colour begins at 3 * 2 = 6.
TEST(Guidelines, FirstLinesTakeTheHalfColourOfTheFirstSegment) {
    Scenery s;
    s.track.Track.Style = 1;  // depth -0.6
    s.TraceStraight(10.6f, 0.0f, 3, SegmentNormal);
    s.TraceStraight(12.6f, 0.0f, 2, SegmentBrake);
    PrimitiveList lines;
    GuidelineLines(s.Inputs(), lines);
    ASSERT_EQ(lines.Vertices.size(), 10u);
    ASSERT_EQ(lines.Colours.size(), 2u);
    EXPECT_EQ(lines.Colours[0].At, 0u);
    EXPECT_EQ(lines.Colours[0].Colour, s.colors[11]);
    EXPECT_EQ(lines.Colours[1].At, 6u);
    EXPECT_EQ(lines.Colours[1].Colour, s.colors[15]);
    EXPECT_TRUE(Near(lines.Vertices[0], {0, 10, 0}));
    EXPECT_TRUE(Near(lines.Vertices[1], {0, 0, 0}));
}

TEST(TrackRails, CrossTiesFollowTheStyleAndColoursChangeWithTheType) {
    struct Case {
        int32_t style;
        std::size_t tieLines;
    };
    const Case cases[] = {{0, 2}, {3, 3}, {5, 3}, {10, 5}, {13, 0}, {-1, 0}};
    for (const Case& c : cases) {
        Scenery s;
        s.track.Track.Style = c.style;
        // All slots are zero, so the lines have no length. They are still emitted, which is enough
        // for a test of counts and colours.
        std::array<Vector3D, kRailSlots> slots{};
        AddRailSample(s.trace, slots, SegmentStation);
        AddRailSample(s.trace, slots, SegmentStation);
        AddRailSample(s.trace, slots, 7);  // an unknown type
        PrimitiveList lines;
        TrackLines(s.Inputs(), lines);
        // Three samples leave two steps between them, each with three rail lines plus the style's
        // tie lines. Style 10 gives 2 * 3 + 2 * 5 = 16 lines, and style 13 just the 6 rail lines.
        EXPECT_EQ(lines.Vertices.size() / 2, 2 * 3 + 2 * c.tieLines) << "style " << c.style;
        // Rails come first in full colour, then ties in half colour, each with one change for the
        // station and one for the unknown type, which falls back to white or grey. The four
        // entries are there even for styles without ties.
        ASSERT_EQ(lines.Colours.size(), 4u);
        EXPECT_EQ(lines.Colours[0].Colour, s.colors[ColorStation]);
        EXPECT_EQ(lines.Colours[1].Colour, (EditorColor{1, 1, 1}));
        EXPECT_EQ(lines.Colours[2].Colour, s.colors[kHalfColorBase + ColorStation]);
        EXPECT_EQ(lines.Colours[3].Colour, (EditorColor{0.5f, 0.5f, 0.5f}));
    }
    Scenery empty;
    PrimitiveList none;
    TrackLines(empty.Inputs(), none);
    EXPECT_TRUE(none.Vertices.empty());
}

}  // namespace
}  // namespace zq
