// make_demo_track: builds the demo tracks that ship in data/tracks through the
// editor's own track writer.
//
//   make_demo_track OUTPUT_FOLDER    writes Demo.zytrack and NoTerrain.zytrack
//
// Demo.zytrack is a steel coaster that circles a lake: station and lift hill
// on the north side, a banked turn at the top, the first drop down the east
// side, an airtime hill, banked turns round the south and west and a brake
// run into the station; supports of every connector type, towers of tubes,
// a catwalk beside the lift and trees, over a 205 x 205 terrain with hills.
// NoTerrain.zytrack is a small family coaster with no terrain.
//
// The curves are laid out from a plan of points; the tool traces the result
// with the editor's tracer to place connectors, towers and catwalks where the
// editor will draw the track, and to keep the ground below the rails. It
// checks its own output (banking into the turns, ground clearance) and fails
// rather than write a track that would look wrong. Deterministic: no clock,
// no library random numbers.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "geometry/TrackTrace.h"
#include "geometry/mMath3D.h"
#include "geometry/mMatrix3D.h"
#include "scene/SceneModel.h"
#include "scene/TrackFile.h"

namespace {

using zq::Vector3D;

Vector3D Add(const Vector3D& a, const Vector3D& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3D Sub(const Vector3D& a, const Vector3D& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3D Mul(const Vector3D& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Length(const Vector3D& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
Vector3D Normalised(const Vector3D& v) { return Mul(v, 1.0f / Length(v)); }
float HorizontalDistance(const Vector3D& a, float x, float z) { return std::hypot(a.x - x, a.z - z); }

// Small deterministic generator (xorshift) for scattering trees.
class Scatter {
public:
    explicit Scatter(uint32_t seed) : state_(seed) {}
    float Next() {  // 0..1
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ % 1000000u) / 1000000.0f;
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }

private:
    uint32_t state_;
};

// ---------------------------------------------------------------- layout

// One point of the plan: where a Bezier vertex sits and what the segment that
// starts there is. A fixed direction keeps station, lift and brake straight.
struct PlanPoint {
    Vector3D position;
    int32_t segmentType;
    std::optional<Vector3D> direction;
};

// Handles from Catmull-Rom tangents (or the fixed direction), a third of the
// neighbouring chord long; the roll of each vertex banks the track into its
// turn, in proportion to how sharply the heading turns there.
std::vector<zq::BezierVertex> LayOut(const std::vector<PlanPoint>& plan, float bankPerRadian, float maxBank) {
    const std::size_t n = plan.size();
    std::vector<zq::BezierVertex> vertices(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vector3D& prev = plan[(i + n - 1) % n].position;
        const Vector3D& here = plan[i].position;
        const Vector3D& next = plan[(i + 1) % n].position;
        const Vector3D tangent = plan[i].direction ? Normalised(*plan[i].direction) : Normalised(Sub(next, prev));
        zq::BezierVertex& v = vertices[i];
        v.Position = here;
        v.HandleIn = Sub(here, Mul(tangent, Length(Sub(here, prev)) / 3.0f));
        v.HandleOut = Add(here, Mul(tangent, Length(Sub(next, here)) / 3.0f));
        if (!plan[i].direction) {
            const double headingIn = std::atan2(here.x - prev.x, here.z - prev.z);
            const double headingOut = std::atan2(next.x - here.x, next.z - here.z);
            double turn = headingOut - headingIn;
            while (turn > zq::kPi) turn -= zq::kTwoPi;
            while (turn < -zq::kPi) turn += zq::kTwoPi;
            v.Roll = static_cast<float>(std::clamp(turn * bankPerRadian, -double(maxBank), double(maxBank)));
        }
    }
    return vertices;
}

void SetSegments(zq::TrackData& track, const std::vector<PlanPoint>& plan) {
    track.Segments.ClosedCircuit = true;
    track.Segments.Segments.clear();
    for (const PlanPoint& p : plan) {
        zq::Segment s;
        s.SegmentType = p.segmentType;
        s.Colours = {0xC8281E, 0xE6E6E6, 0x3C3C3C};  // rails, spine, supports as the simulator paints them
        track.Segments.Segments.push_back(s);
    }
}

void SetHeader(zq::TrackData& track, int32_t style, const char* info) {
    track.Track.Style = style;
    zq::TrackEntry train;
    train.Flag = true;
    train.Name = "Train 1";
    train.Colours = {0x1E50C8, 0xF0F0F0, 0x202020, 0xC8C8C8};
    track.Track.Entries = {train};
    track.Track.TrackColours = {0xC8281E, 0xE6E6E6, 0x3C3C3C, 0x1E50C8, 0xF0F0F0, 0x808080, 0x2E6B1E, 0x000000};
    track.Info.Text = info;
}

// ---------------------------------------------------------------- trace lookups

// The trace point a connector at `fraction` attaches to, found as the
// support drawing finds it.
const zq::TracePoint& ConnectorPoint(const zq::TracedSegment& seg, float fraction) {
    const float target = fraction * seg.Length;
    std::size_t k = 0;
    while (k < seg.Points.size() && seg.Points[k].Distance <= target) ++k;
    if (k == 0 || k == seg.Points.size()) return seg.Points.back();
    return seg.Points[k - 1];
}

Vector3D Local(const zq::TracePoint& p, float x, float y) {
    Vector3D out;
    zq::TransformPoint(out, p.Transform, Vector3D{x, y, 0.0f});
    return out;
}

// The track's right, level with the ground.
Vector3D RightOnGround(const zq::TracePoint& p) {
    Vector3D r = Sub(Local(p, 1.0f, 0.0f), p.Position);
    r.y = 0.0f;
    return Normalised(r);
}

bool Trace(const zq::TrackData& track, zq::TrackTrace& trace, const char* name) {
    if (!zq::TraceTrack(track, trace)) {
        std::fprintf(stderr, "make_demo_track: %s does not trace\n", name);
        return false;
    }
    return true;
}

// Every banked point must lean into its turn: the rail on the inside of the
// curve lower than the other. A wrong roll sign shows here, not in a picture.
bool BanksIntoTurns(const zq::TrackTrace& trace, const char* name) {
    for (const zq::TracedSegment& seg : trace.Segments)
        for (std::size_t k = 2; k + 2 < seg.Points.size(); ++k) {
            const zq::TracePoint& p = seg.Points[k];
            if (std::fabs(p.Bank) < 0.25f) continue;
            const Vector3D a = Sub(p.Position, seg.Points[k - 2].Position);
            const Vector3D b = Sub(seg.Points[k + 2].Position, p.Position);
            const Vector3D change = Sub(Normalised(b), Normalised(a));
            const Vector3D right = RightOnGround(p);
            const float towardRight = change.x * right.x + change.z * right.z;
            if (std::fabs(towardRight) < 1e-3f) continue;
            const float rightRailDrop = p.Position.y - Local(p, 1.0f, 0.0f).y;  // > 0: right rail lower
            if ((towardRight > 0) != (rightRailDrop > 0)) {
                std::fprintf(stderr, "make_demo_track: %s banks out of a turn near (%.1f, %.1f, %.1f)\n", name,
                             p.Position.x, p.Position.y, p.Position.z);
                return false;
            }
        }
    return true;
}

// ---------------------------------------------------------------- supports

struct SupportBuilder {
    zq::TrackData& track;
    const zq::TrackTrace& trace;
    float depth;  // where connectors meet the track
    float (*ground)(const zq::Terrain*, float, float);
    const zq::Terrain* terrain;

    int32_t AddConnector(int32_t segment, int32_t type, float fraction) {
        auto& list = track.ConnectorLists[static_cast<std::size_t>(segment)].Connectors;
        list.push_back({type, fraction});
        return static_cast<int32_t>(list.size()) - 1;
    }
    int32_t AddFoundation(float x, float z) {
        zq::Foundation f;
        f.Position = {x, ground(terrain, x, z), z};
        track.Foundations.push_back(f);
        return static_cast<int32_t>(track.Foundations.size()) - 1;
    }
    int32_t AddFreeNode(const Vector3D& p) {
        track.FreeNodes.push_back({p});
        return static_cast<int32_t>(track.FreeNodes.size()) - 1;
    }
    void AddTube(zq::TubeEnd a, zq::TubeEnd b) {
        zq::SupportTube t;
        t.EndA = a;
        t.EndB = b;
        t.Value1 = 1;
        t.Value3 = 0.35f;  // tube diameter in metres as the simulator reads it
        track.Tubes.push_back(t);
    }
    static zq::TubeEnd Foundation(int32_t i) { return {zq::TubeEndFoundation, 0, i}; }
    static zq::TubeEnd Node(int32_t i) { return {zq::TubeEndFreeNode, 0, i}; }
    static zq::TubeEnd Connector(int32_t seg, int32_t i) { return {zq::TubeEndRailConnector, seg, i}; }

    // A tripod of tubes: a leg straight down from the connector and two
    // splayed legs, meeting at a free node a few metres below the track.
    // Returns the free node so neighbouring towers can be braced together.
    int32_t Tower(int32_t segment, float fraction) {
        const zq::TracePoint& p = ConnectorPoint(trace.Segments[static_cast<std::size_t>(segment)], fraction);
        const Vector3D s = Local(p, 0.0f, depth);
        const Vector3D right = RightOnGround(p);
        const int32_t c = AddConnector(segment, 1, fraction);
        const float knee = std::max(ground(terrain, s.x, s.z) + 2.0f, s.y - 4.0f);
        const int32_t node = AddFreeNode({s.x, knee, s.z});
        AddTube(Node(node), Connector(segment, c));
        AddTube(Foundation(AddFoundation(s.x, s.z)), Node(node));
        const float splay = std::clamp((s.y - ground(terrain, s.x, s.z)) * 0.15f, 2.0f, 6.0f);
        for (float side : {-1.0f, 1.0f})
            AddTube(Foundation(AddFoundation(s.x + right.x * splay * side, s.z + right.z * splay * side)), Node(node));
        return node;
    }

    // Connectors spaced about `spacing` metres apart, each of the type
    // `choose` picks for its point.
    template <typename Choose>
    void Along(int32_t segment, float spacing, Choose&& choose) {
        const zq::TracedSegment& seg = trace.Segments[static_cast<std::size_t>(segment)];
        const int count = std::max(1, static_cast<int>(seg.Length / spacing));
        for (int k = 0; k < count; ++k) {
            const float fraction = (static_cast<float>(k) + 0.5f) / static_cast<float>(count);
            choose(segment, fraction, ConnectorPoint(seg, fraction));
        }
    }

    // A walkway on the track's right, one quad of four free nodes per piece,
    // neighbouring pieces sharing their edge nodes; each edge is tied back to
    // the rail by a bracket tube to a connector without a frame of its own.
    void Catwalk(int32_t segment, int pieces) {
        const zq::TracedSegment& seg = trace.Segments[static_cast<std::size_t>(segment)];
        int32_t innerPrev = -1, outerPrev = -1;
        for (int k = 0; k <= pieces; ++k) {
            const float fraction = 0.04f + 0.92f * static_cast<float>(k) / static_cast<float>(pieces);
            const zq::TracePoint& p = ConnectorPoint(seg, fraction);
            const int32_t inner = AddFreeNode(Local(p, 0.9f, depth));
            const int32_t outer = AddFreeNode(Local(p, 1.8f, depth));
            AddTube(Node(inner), Connector(segment, AddConnector(segment, 0, fraction)));
            if (k % 2 == 0) {
                const Vector3D o = track.FreeNodes[static_cast<std::size_t>(outer)].Position;
                AddTube(Node(outer), Foundation(AddFoundation(o.x, o.z)));
            }
            if (k > 0) {
                zq::Catwalk c;
                c.Nodes = {innerPrev, outerPrev, outer, inner};
                c.Value1 = 1;
                track.Catwalks.push_back(c);
            }
            innerPrev = inner;
            outerPrev = outer;
        }
    }
};

// ---------------------------------------------------------------- terrain

constexpr int32_t kPoints = 205;

float Hill(float x, float z, float cx, float cz, float radius, float height) {
    const float d = std::hypot(x - cx, z - cz) / radius;
    return height * std::exp(-d * d);
}

float SmoothStep(float a, float b, float t) {
    t = std::clamp((t - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Rolling meadow a little above the water, a lake in the middle of the
// circuit, a few hills beside it and a ring of high ground at the edge.
float NaturalGround(float x, float z) {
    float h = 2.0f + 0.9f * std::sin(x * 0.031f + 0.7f) * std::cos(z * 0.027f - 0.4f) +
              0.5f * std::sin(x * 0.083f + z * 0.061f);
    h += Hill(x, z, -185.0f, 175.0f, 55.0f, 26.0f) + Hill(x, z, 190.0f, -175.0f, 60.0f, 22.0f) +
         Hill(x, z, 185.0f, 160.0f, 45.0f, 14.0f) + Hill(x, z, -190.0f, -150.0f, 40.0f, 12.0f);
    const float edge = std::max(std::fabs(x), std::fabs(z));
    h += SmoothStep(240.0f, 470.0f, edge) * (45.0f + 12.0f * std::sin(x * 0.02f) * std::sin(z * 0.023f));
    const float lx = (x - 5.0f) / 72.0f, lz = (z + 5.0f) / 56.0f;
    const float e = std::sqrt(lx * lx + lz * lz);  // 1 on the lake's rim
    return h + (-6.5f - h) * (1.0f - SmoothStep(0.55f, 1.15f, e));
}

// The height the editor would show at (x, z): the grid interpolated between
// its control points.
float GridGround(const zq::Terrain* t, float x, float z) {
    if (t == nullptr) return 0.0f;
    const float fx = (x - zq::ControlPointX(*t, 0)) / t->SpacingX, fz = (z - zq::ControlPointZ(*t, 0)) / t->SpacingZ;
    const int c = std::clamp(static_cast<int>(std::floor(fx)), 0, t->PointsX - 2);
    const int r = std::clamp(static_cast<int>(std::floor(fz)), 0, t->PointsZ - 2);
    const float u = std::clamp(fx - c, 0.0f, 1.0f), v = std::clamp(fz - r, 0.0f, 1.0f);
    const auto& H = t->Heights;
    const float top = H(r, c) + (H(r, c + 1) - H(r, c)) * u;
    const float bottom = H(r + 1, c) + (H(r + 1, c + 1) - H(r + 1, c)) * u;
    return top + (bottom - top) * v;
}

// The ground follows nature except near the track, where it is cut down to
// stay a few metres below the lowest rail and rises again in an embankment.
void BuildTerrain(zq::Terrain& t, const zq::TrackTrace& trace) {
    t.PointsX = t.PointsZ = kPoints;
    t.SpacingX = t.SpacingZ = 1024.0f / static_cast<float>(kPoints);
    t.GroundTexture = "teratextures\\GrassTerrain.jpg";
    t.GroundRepeats = 10.0f;
    t.DetailTexture = "teratextures\\GrassDetail.jpg";
    t.DetailRepeats = 160.0f;
    t.WaterEnabled = true;
    t.WaterTexture = "teratextures\\TropicalWater.jpg";
    t.WaterRepeats = 50.0f;
    t.Reflection = 128;
    t.Heights.Allocate(t.PointsX, t.PointsZ);
    for (int32_t row = 0; row < t.PointsZ; ++row)
        for (int32_t col = 0; col < t.PointsX; ++col) {
            const float x = zq::ControlPointX(t, col), z = zq::ControlPointZ(t, row);
            float h = NaturalGround(x, z);
            for (const zq::RailSample& s : trace.RailSamples) {
                const float d = HorizontalDistance(s.Slots[0], x, z);
                if (d > 60.0f) continue;
                const float lowest = std::min({s.Slots[0].y, s.Slots[1].y, s.Slots[2].y});
                h = std::min(h, lowest - 3.0f + std::max(0.0f, d - 7.0f) * 0.6f);
            }
            t.Heights(static_cast<std::size_t>(row), static_cast<std::size_t>(col)) = h;
        }
}

bool ClearOfGround(const zq::Terrain& t, const zq::TrackTrace& trace, float clearance) {
    for (const zq::RailSample& s : trace.RailSamples)
        for (int slot = 0; slot < 3; ++slot) {
            const Vector3D& p = s.Slots[static_cast<std::size_t>(slot)];
            if (GridGround(&t, p.x, p.z) > p.y - clearance) {
                std::fprintf(stderr, "make_demo_track: ground within %.1f m of a rail at (%.1f, %.1f, %.1f)\n",
                             clearance, p.x, p.y, p.z);
                return false;
            }
        }
    return true;
}

float DistanceToTrack(const zq::TrackTrace& trace, float x, float z) {
    float best = 1e9f;
    for (const zq::RailSample& s : trace.RailSamples) best = std::min(best, HorizontalDistance(s.Slots[0], x, z));
    return best;
}

// Groves on the hills and along the shore, never on the track, the water or
// the ground cut for it.
void PlantTrees(zq::TrackData& track, const zq::Terrain* terrain, const zq::TrackTrace& trace, int groves, float spread,
                float minDistance) {
    Scatter rnd(20240611u);
    for (int g = 0; g < groves; ++g) {
        const float cx = rnd.Range(-215.0f, 215.0f), cz = rnd.Range(-215.0f, 215.0f);
        const int trees = 6 + static_cast<int>(rnd.Next() * 10.0f);
        for (int k = 0; k < trees; ++k) {
            const float x = cx + rnd.Range(-spread, spread), z = cz + rnd.Range(-spread, spread);
            const float y = GridGround(terrain, x, z);
            if (terrain != nullptr && y < 1.0f) continue;
            if (DistanceToTrack(trace, x, z) < minDistance) continue;
            zq::Tree tree;
            tree.Position = {x, y, z};
            tree.Kind = 1 + static_cast<int32_t>(rnd.Next() * 3.0f) % 3;
            tree.RandomValue = rnd.Next();
            track.Trees.push_back(tree);
        }
    }
}

// ---------------------------------------------------------------- the tracks

constexpr int32_t kStyle = 3;  // steel coaster: two rails on a spine 0.3 below

std::vector<PlanPoint> DemoPlan() {
    using zq::SegmentBrake, zq::SegmentLift, zq::SegmentNormal, zq::SegmentStation;
    const Vector3D east{1.0f, 0.0f, 0.0f};
    const Vector3D lift = Normalised({65.0f, 33.5f, 0.0f});
    return {
        {{-70.0f, 5.0f, 130.0f}, SegmentStation, east}, {{-30.0f, 5.0f, 130.0f}, SegmentNormal, east},
        {{-15.0f, 6.5f, 130.0f}, SegmentLift, lift},    {{50.0f, 40.0f, 130.0f}, SegmentNormal, lift},
        {{72.0f, 43.0f, 127.0f}, SegmentNormal, {}},    {{102.0f, 39.0f, 104.0f}, SegmentNormal, {}},
        {{116.0f, 31.0f, 70.0f}, SegmentNormal, {}},    {{118.0f, 5.0f, 18.0f}, SegmentNormal, {}},
        {{114.0f, 19.0f, -32.0f}, SegmentNormal, {}},   {{102.0f, 7.0f, -74.0f}, SegmentNormal, {}},
        {{72.0f, 12.0f, -112.0f}, SegmentNormal, {}},   {{22.0f, 9.0f, -126.0f}, SegmentNormal, {}},
        {{-30.0f, 16.0f, -121.0f}, SegmentNormal, {}},  {{-80.0f, 8.0f, -106.0f}, SegmentNormal, {}},
        {{-114.0f, 12.0f, -72.0f}, SegmentNormal, {}},  {{-126.0f, 14.0f, -20.0f}, SegmentNormal, {}},
        {{-122.0f, 10.0f, 30.0f}, SegmentNormal, {}},   {{-122.0f, 7.5f, 78.0f}, SegmentNormal, {}},
        {{-110.0f, 5.5f, 117.0f}, SegmentNormal, {}},   {{-95.0f, 5.0f, 130.0f}, SegmentBrake, east},
    };
}

bool BuildDemo(zq::TrackData& track) {
    const std::vector<PlanPoint> plan = DemoPlan();
    zq::ClearTrackData(track);
    SetHeader(track, kStyle, "ZyntraQuarrex demo: a steel coaster round a lake.");
    track.Vertices = LayOut(plan, 1.1f, 1.15f);
    SetSegments(track, plan);
    zq::TrackTrace trace;
    if (!Trace(track, trace, "Demo") || !BanksIntoTurns(trace, "Demo")) return false;

    zq::TerrainChunk& terrain = track.Terra;
    BuildTerrain(terrain, trace);
    if (!ClearOfGround(terrain, trace, 2.0f)) return false;
    terrain.Present = true;

    track.ConnectorLists.assign(track.Segments.Segments.size(), {});
    SupportBuilder b{track, trace, zq::ConnectorDepth(kStyle), GridGround, &terrain};
    const int32_t segments = static_cast<int32_t>(plan.size());
    for (int32_t i = 0; i < segments; ++i) {
        const int32_t type = plan[static_cast<std::size_t>(i)].segmentType;
        if (type == zq::SegmentStation || type == zq::SegmentBrake) {
            b.Along(i, 6.0f, [&](int32_t s, float f, const zq::TracePoint&) { b.AddConnector(s, 3, f); });
        } else if (type == zq::SegmentLift) {
            b.Along(i, 7.0f, [&](int32_t s, float f, const zq::TracePoint&) { b.AddConnector(s, 4, f); });
            b.Catwalk(i, 12);
        } else if (i >= 4 && i <= 5) {  // the high turn: braced towers of tubes
            int32_t previous = -1;
            b.Along(i, 9.0f, [&](int32_t s, float f, const zq::TracePoint&) {
                const int32_t node = b.Tower(s, f);
                if (previous >= 0) b.AddTube(SupportBuilder::Node(previous), SupportBuilder::Node(node));
                previous = node;
            });
        } else {
            b.Along(i, 8.0f, [&](int32_t s, float f, const zq::TracePoint& p) {
                const float height = p.Position.y - GridGround(&terrain, p.Position.x, p.Position.z);
                int32_t kind = 2;  // plain post
                if (std::fabs(p.Bank) > 0.35f)
                    kind = height > 14.0f ? 6 : 5;  // lean out under a banked rail
                else if (height > 18.0f)
                    kind = 4;  // A frame
                else if (height > 9.0f)
                    kind = 7;  // braced post
                b.AddConnector(s, kind, f);
            });
        }
    }
    PlantTrees(track, &terrain, trace, 26, 22.0f, 12.0f);
    return true;
}

std::vector<PlanPoint> NoTerrainPlan() {
    using zq::SegmentBrake, zq::SegmentLift, zq::SegmentNormal, zq::SegmentStation;
    const Vector3D north{0.0f, 0.0f, -1.0f};
    const Vector3D lift = Normalised({0.0f, 12.0f, -30.0f});
    return {
        {{0.0f, 2.0f, 30.0f}, SegmentStation, north}, {{0.0f, 2.0f, 10.0f}, SegmentLift, lift},
        {{0.0f, 14.0f, -20.0f}, SegmentNormal, lift}, {{12.0f, 15.0f, -38.0f}, SegmentNormal, {}},
        {{32.0f, 4.0f, -28.0f}, SegmentNormal, {}},   {{38.0f, 7.0f, 4.0f}, SegmentNormal, {}},
        {{30.0f, 3.0f, 36.0f}, SegmentNormal, {}},    {{14.0f, 2.5f, 50.0f}, SegmentBrake, {}},
    };
}

bool BuildNoTerrain(zq::TrackData& track) {
    const std::vector<PlanPoint> plan = NoTerrainPlan();
    zq::ClearTrackData(track);
    SetHeader(track, 0, "ZyntraQuarrex demo: a family coaster without terrain.");
    track.Vertices = LayOut(plan, 0.9f, 0.9f);
    SetSegments(track, plan);
    zq::TrackTrace trace;
    if (!Trace(track, trace, "NoTerrain") || !BanksIntoTurns(trace, "NoTerrain")) return false;

    track.ConnectorLists.assign(track.Segments.Segments.size(), {});
    SupportBuilder b{track, trace, zq::ConnectorDepth(0), GridGround, nullptr};
    for (int32_t i = 0; i < static_cast<int32_t>(plan.size()); ++i) {
        b.Along(i, 5.0f, [&](int32_t s, float f, const zq::TracePoint& p) {
            b.AddConnector(s, std::fabs(p.Bank) > 0.3f ? 5 : (p.Position.y > 8.0f ? 7 : 2), f);
        });
    }
    b.Tower(2, 0.5f);
    PlantTrees(track, nullptr, trace, 8, 15.0f, 8.0f);
    std::erase_if(track.Trees, [](const zq::Tree& t) { return std::hypot(t.Position.x, t.Position.z) > 120.0f; });
    return true;
}

bool Save(zq::TrackData& track, const std::string& path) {
    zq::FileBuffer buffer;
    if (const zq::Status saved = zq::SaveTrack(path, track, buffer); !saved) {
        std::fprintf(stderr, "make_demo_track: cannot write %s: %s\n", path.c_str(), saved.Message().c_str());
        return false;
    }
    std::printf("%s: %zu segments, %zu foundations, %zu free nodes, %zu tubes, %zu catwalks, %zu trees\n", path.c_str(),
                track.Segments.Segments.size(), track.Foundations.size(), track.FreeNodes.size(), track.Tubes.size(),
                track.Catwalks.size(), track.Trees.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_track OUTPUT_FOLDER\n");
        return 64;
    }
    const std::string folder = argv[1];
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    zq::TrackData demo, plain;
    if (!BuildDemo(demo) || !BuildNoTerrain(plain)) return 1;
    return Save(demo, folder + "/Demo.zytrack") && Save(plain, folder + "/NoTerrain.zytrack") ? 0 : 2;
}
