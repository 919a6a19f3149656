#include "render/TrackDraw.h"

#include <GL/gl.h>

#include <cmath>

#include "render/modRender.h"

namespace zq {
namespace {

Vector3D At(const Vector3D& p, double h) { return {p.x, static_cast<float>(h), p.z}; }
// Drops a point to Y = 0, the water plane, not to the terrain height: support legs and guide lines
// end there even where the ground is higher or lower.
Vector3D Ground(const Vector3D& p) { return {p.x, 0.0f, p.z}; }

Vector3D Offset(const Vector3D& base, float dx, float dy, float dz) {
    return {base.x + dx, base.y + dy, base.z + dz};
}

// Indices come from the document and may be stale or negative, so callers test them here before
// the cast to size_t. An empty vector rejects every index.
template <typename T>
bool ValidIndex(const std::vector<T>& v, int32_t i) {
    return i >= 0 && static_cast<std::size_t>(i) < v.size();
}

// Finds the world position of one tube end. For a rail connector, ListIndex is the segment and
// Index the connector within it; the other kinds use Index alone. On false, out is left untouched.
bool ResolveTubeEnd(const TrackDrawInputs& in, const TubeEnd& end, Vector3D& out) {
    switch (end.Kind) {
        case TubeEndFoundation:
            if (!ValidIndex(in.track.Foundations, end.Index)) return false;
            out = in.track.Foundations[static_cast<std::size_t>(end.Index)].Position;
            return true;
        case TubeEndFreeNode:
            if (!ValidIndex(in.track.FreeNodes, end.Index)) return false;
            out = in.track.FreeNodes[static_cast<std::size_t>(end.Index)].Position;
            return true;
        case TubeEndRailConnector:
            return RailAttachPoint(in.track, in.trace, end.ListIndex, end.Index, out);
        default:
            return false;
    }
}

void Emit(const PrimitiveList& list, GLenum mode, const Vector3D* subtract) {
    std::size_t mark = 0;
    glBegin(mode);
    for (std::size_t i = 0; i < list.Vertices.size(); ++i) {
        for (; mark < list.Colours.size() && list.Colours[mark].At == i; ++mark) {
            const EditorColor& c = list.Colours[mark].Colour;
            glColor3f(c.r, c.g, c.b);
        }
        const Vector3D& v = list.Vertices[i];
        glTexCoord2f(0.0f, 0.0f);  // for the white texture after a textured ground (EndGroundTexture)
        if (subtract)
            glVertex3f(v.x - subtract->x, v.y - subtract->y, v.z - subtract->z);
        else
            glVertex3f(v.x, v.y, v.z);
    }
    glEnd();
}

// Sets one colour for the whole pass. The scenery lists carry no colour marks, so this colour
// stays current through each Emit that follows.
void BeginScenery(const TrackDrawInputs& in, std::size_t colour) {
    LoadCameraRotation(in.camera);
    glLineWidth(1.0f);
    glNormal3f(0.0f, 1.0f, 0.0f);
    const EditorColor& c = in.colors[colour];
    glColor3f(c.r, c.g, c.b);
}

}  // namespace

EditorColor SegmentColour(const EditorColorTable& colors, int32_t type) {
    if (type < 0 || type > 4) return {1.0f, 1.0f, 1.0f};
    return colors[static_cast<std::size_t>(type)];
}

// The half colours lie in the same order as the full ones, starting at kHalfColorBase: type 3
// reads entry kHalfColorBase + 3.
EditorColor HalfSegmentColour(const EditorColorTable& colors, int32_t type) {
    if (type < 0 || type > 4) return {0.5f, 0.5f, 0.5f};
    return colors[kHalfColorBase + static_cast<std::size_t>(type)];
}

bool FindConnectorFrame(const TrackData& track, const TrackTrace& trace, int32_t segment, int32_t connector,
                        ConnectorFrame& frame) {
    // The connector lists and the traced segments are separate arrays and can differ in length, so
    // the segment index must fit both.
    if (!ValidIndex(track.ConnectorLists, segment) || !ValidIndex(trace.Segments, segment)) return false;
    const auto& connectors = track.ConnectorLists[static_cast<std::size_t>(segment)].Connectors;
    if (!ValidIndex(connectors, connector)) return false;
    const TracedSegment& traced = trace.Segments[static_cast<std::size_t>(segment)];
    if (traced.Points.empty()) return false;

    const double target =
        static_cast<double>(connectors[static_cast<std::size_t>(connector)].Fraction) * traced.Length;
    // Takes the last trace point at or before the target distance, without interpolating. With
    // points at 0, 2 and 4 and a target of 3, the scan stops at the point at 4 and chooses the one
    // at 2. A target at or past the end never stops the scan and keeps the last point.
    std::size_t chosen = traced.Points.size() - 1;
    for (std::size_t k = 0; k < traced.Points.size(); ++k) {
        if (traced.Points[k].Distance > target) {
            if (k > 0) chosen = k - 1;
            break;
        }
    }
    const TracePoint& p = traced.Points[chosen];
    frame.Transform = p.Transform;
    frame.Bank = p.Bank;
    frame.Depth = ConnectorDepth(track.Track.Style);
    return true;
}

bool RailAttachPoint(const TrackData& track, const TrackTrace& trace, int32_t segment, int32_t connector,
                     Vector3D& out) {
    ConnectorFrame f;
    if (!FindConnectorFrame(track, trace, segment, connector, f)) return false;
    // The attach point lies on the centre line of the track's own frame, shifted by the connector
    // depth along the local Y axis, so it follows banking and slope.
    TransformPoint(out, f.Transform, Vector3D{0.0f, f.Depth, 0.0f});
    return true;
}

void DrawRailConnector(const TrackData& track, const TrackTrace& trace, int32_t segment, int32_t connector,
                       PrimitiveList& lines) {
    ConnectorFrame f;
    if (!FindConnectorFrame(track, trace, segment, connector, f)) return;
    const int32_t type =
        track.ConnectorLists[static_cast<std::size_t>(segment)].Connectors[static_cast<std::size_t>(connector)]
            .ConnectorType;
    // Point a units sideways from the attach point, in the tilted local frame. On banked track its
    // height therefore differs from S.y, which is why most callers replace it through At or
    // Ground.
    auto P = [&](double a) {
        Vector3D out;
        TransformPoint(out, f.Transform, Vector3D{static_cast<float>(a), f.Depth, 0.0f});
        return out;
    };
    const Vector3D S = P(0.0);
    const double s = f.Bank < 0.0f ? 1.0 : -1.0;  // the side arms and struts go to
    switch (type) {
        case 2:  // plain post
            lines.Line(S, Ground(S));
            break;
        case 3: {  // portal frame with cross-braced bays 7 high
            const double y0 = static_cast<double>(S.y) - 0.25;
            const Vector3D R = At(P(1.0), y0);
            const Vector3D L = At(P(-1.0), y0);
            // Highest multiple of 7 not above the crossbar. With S.y = 20.25 the bar is at 20 and
            // h0 is 14: the top bay spans 20 to 14, and the loop adds full bays 14 to 7 and 7 to
            // 0. A bar between 0 and 7 gives h0 = 0, so its diagonals run to the water plane and
            // the loop adds nothing.
            const double h0 = std::floor(y0 / 7.0) * 7.0;
            lines.Line(S, At(S, y0));
            lines.Line(R, L);
            lines.Line(R, Ground(R));
            lines.Line(L, Ground(L));
            lines.Line(R, At(L, h0));
            lines.Line(L, At(R, h0));
            for (double h = h0; h >= 7.0; h -= 7.0) {
                lines.Line(At(R, h), At(L, h));
                lines.Line(At(R, h), At(L, h - 7.0));
                lines.Line(At(L, h), At(R, h - 7.0));
            }
            break;
        }
        case 4: {  // A frame
            const double y1 = static_cast<double>(S.y) + 0.5;
            const Vector3D R = At(P(1.8), y1);
            const Vector3D L = At(P(-1.8), y1);
            // The feet spread by one unit for each 20 of height: a bar at 20 puts them 3.75 from
            // the centre, against 1.8 at the top.
            const double w = y1 / 20.0 + 2.75;
            lines.Line(S, At(S, y1));
            lines.Line(R, L);
            lines.Line(R, Ground(P(w)));
            lines.Line(L, Ground(P(-w)));
            break;
        }
        case 5: {  // side arm
            const double y2 = static_cast<double>(S.y) + 0.25;
            const Vector3D K = At(P(s), y2);
            // The strut's foot moves outwards with height and carries the sign of s, so it stays
            // on the arm's side. At y2 = 10 it stands 4 units out, while the arm ends at 1.
            const double w = s * (y2 / 5.0 + 2.0);
            lines.Line(S, K);
            lines.Line(K, Ground(K));
            lines.Line(At(K, y2 - 1.0), Ground(P(w)));
            break;
        }
        case 6: {  // cantilever
            const double y1 = static_cast<double>(S.y) + 0.5;
            const Vector3D J = At(P(1.8 * s), y1);
            const Vector3D K = At(P(2.5 * s), y1);
            // Same scheme with a gentler slope: y1 = 10 puts the outer foot 4 units out, beyond
            // the arm's end at 2.5.
            const double w = s * (y1 / 10.0 + 3.0);
            lines.Line(S, At(S, y1));
            lines.Line(J, Ground(J));
            lines.Line(K, At(S, y1));
            lines.Line(K, Ground(P(w)));
            break;
        }
        case 7: {  // braced post
            // The brace leaves the post one unit below the track. For S.y = 11 its foot is 10 / 10
            // + 1.5 = 2.5 units to the side.
            const double w = s * ((static_cast<double>(S.y) - 1.0) / 10.0 + 1.5);
            lines.Line(S, Ground(S));
            lines.Line(At(S, static_cast<double>(S.y) - 1.0), Ground(P(w)));
            break;
        }
        default:  // 0, 1 and anything above 7 have no frame
            break;
    }
}

// The height is that of a single control point, not interpolated across the cell. The index is
// also checked against the vertex array, so point counts without a filled array cannot cause a
// read past its end.
float TreeBaseHeight(const TrackDrawInputs& in, const Tree& tree) {
    if (!in.doc.TerrainPresent && !in.track.Terra.Present) return 0.0f;
    const int32_t cx = WorldToControlPoint(tree.Position.x, in.terrain.SpacingX);
    const int32_t cz = WorldToControlPoint(tree.Position.z, in.terrain.SpacingZ);
    // Off the mesh (or with no mesh at all) the tree stands on the water plane.
    if (!in.mesh.HasPoint(cx, cz) || in.mesh.VertexIndex(cx, cz) >= in.mesh.TerrainVertices.size()) return 0.0f;
    return in.mesh.Vertex(cx, cz).y;
}

// Each tree is a trunk line from 5 below its base to 8 above, and a four-sided crown whose 6 x 6
// base sits 2 above the ground. The corners are joined in the order c1, c3, c4, c2 to trace the
// square's edge, not its diagonals.
void TreeLines(const TrackDrawInputs& in, PrimitiveList& lines) {
    for (const Tree& tree : in.track.Trees) {
        const Vector3D b{tree.Position.x, TreeBaseHeight(in, tree), tree.Position.z};
        const Vector3D top = Offset(b, 0, 8, 0);
        const Vector3D c1 = Offset(b, 3, 2, 3), c2 = Offset(b, 3, 2, -3), c3 = Offset(b, -3, 2, 3),
                       c4 = Offset(b, -3, 2, -3);
        lines.Line(Offset(b, 0, -5, 0), top);
        lines.Line(top, c1);
        lines.Line(top, c2);
        lines.Line(top, c3);
        lines.Line(top, c4);
        lines.Line(c1, c3);
        lines.Line(c3, c4);
        lines.Line(c4, c2);
        lines.Line(c2, c1);
    }
}

void TubeLines(const TrackDrawInputs& in, PrimitiveList& lines) {
    for (const SupportTube& tube : in.track.Tubes) {
        Vector3D a, b;
        if (ResolveTubeEnd(in, tube.EndA, a) && ResolveTubeEnd(in, tube.EndB, b)) lines.Line(a, b);
    }
}

void RailConnectorLines(const TrackDrawInputs& in, PrimitiveList& lines) {
    for (std::size_t i = 0; i < in.track.ConnectorLists.size(); ++i)
        for (std::size_t j = 0; j < in.track.ConnectorLists[i].Connectors.size(); ++j)
            DrawRailConnector(in.track, in.trace, static_cast<int32_t>(i), static_cast<int32_t>(j), lines);
}

void CatwalkQuads(const TrackDrawInputs& in, PrimitiveList& quads) {
    for (const Catwalk& walk : in.track.Catwalks) {
        bool complete = true;
        // All nodes are checked before any is appended: a partly written catwalk would shift the
        // grouping by fours of every quad after it. The node order becomes the corner order of the
        // quad.
        for (int32_t n : walk.Nodes) complete = complete && ValidIndex(in.track.FreeNodes, n);
        if (!complete) continue;
        for (int32_t n : walk.Nodes) quads.Vertices.push_back(in.track.FreeNodes[static_cast<std::size_t>(n)].Position);
    }
}

void GuidelineLines(const TrackDrawInputs& in, PrimitiveList& lines) {
    const float d = ConnectorDepth(in.track.Track.Style);
    const auto& segments = in.track.Segments.Segments;
    bool first = true;
    int32_t last = 0;
    for (std::size_t i = 0; i < segments.size() && i < in.trace.Segments.size(); ++i) {
        const int32_t type = segments[i].SegmentType;
        for (const TracePoint& p : in.trace.Segments[i].Points) {
            // A mark is added only when the type changes, also across segment borders. The first
            // flag is needed because last starts at 0, itself a valid type, and a track starting
            // with type 0 would otherwise get no colour.
            if (first || type != last) {
                lines.SetColour(HalfSegmentColour(in.colors, type));
                first = false;
                last = type;
            }
            Vector3D g;
            TransformPoint(g, p.Transform, Vector3D{0.0f, d, 0.0f});
            lines.Line(g, Ground(g));
        }
    }
}

void TrackLines(const TrackDrawInputs& in, PrimitiveList& lines) {
    const auto& samples = in.trace.RailSamples;
    const std::size_t n = samples.size();
    if (n < 1) return;
    bool coloured = false;
    int32_t last = 0;
    auto colour = [&](int32_t type, bool half) {
        if (coloured && type == last) return;
        lines.SetColour(half ? HalfSegmentColour(in.colors, type) : SegmentColour(in.colors, type));
        coloured = true;
        last = type;
    };
    // Starts at 1 because each rail piece joins a sample to the one before it and takes the later
    // sample's colour. A single sample draws nothing.
    for (std::size_t k = 1; k < n; ++k) {
        colour(samples[k].SegmentType, false);
        for (int slot = 0; slot < 3; ++slot) lines.Line(samples[k - 1].Slots[slot], samples[k].Slots[slot]);
    }
    // Forces a new mark at the start of the ties. Without it a track of one type would keep the
    // full rail colour, since the type alone has not changed.
    coloured = false;
    const int32_t style = in.track.Track.Style;
    for (std::size_t k = 1; k < n; ++k) {
        colour(samples[k].SegmentType, true);
        const auto& s = samples[k].Slots;
        switch (style) {
            case 0:
                lines.Line(s[1], s[0]);
                lines.Line(s[2], s[0]);
                break;
            case 1: case 2: case 3: case 4: case 6: case 7: case 8:
                lines.Line(s[1], s[3]);
                lines.Line(s[3], s[4]);
                lines.Line(s[4], s[2]);
                break;
            case 5:
                lines.Line(s[1], s[0]);
                lines.Line(s[2], s[0]);
                lines.Line(s[1], s[2]);
                break;
            case 9: case 10: case 11: case 12:
                lines.Line(s[5], s[1]);
                lines.Line(s[1], s[3]);
                lines.Line(s[3], s[4]);
                lines.Line(s[4], s[2]);
                lines.Line(s[2], s[6]);
                break;
            default:
                break;
        }
    }
}

void DrawTrees(const TrackDrawInputs& in) {
    BeginScenery(in, ColorTrees);
    PrimitiveList lines;
    TreeLines(in, lines);
    Emit(lines, GL_LINES, &in.camera.CameraPos);
}

void DrawSupports(const TrackDrawInputs& in) {
    BeginScenery(in, ColorSupports);
    // Catwalks need a list of their own because they are drawn as GL_QUADS, while tubes and frames
    // are vertex pairs.
    PrimitiveList tubes, frames, walks;
    TubeLines(in, tubes);
    Emit(tubes, GL_LINES, &in.camera.CameraPos);
    RailConnectorLines(in, frames);
    Emit(frames, GL_LINES, &in.camera.CameraPos);
    CatwalkQuads(in, walks);
    Emit(walks, GL_QUADS, &in.camera.CameraPos);
}

// The full camera transform is loaded, so vertices are sent unshifted. The colour comes entirely
// from the marks in the list.
void DrawGuidelines(const TrackDrawInputs& in) {
    LoadCameraTransform(in.camera);
    PrimitiveList lines;
    GuidelineLines(in, lines);
    Emit(lines, GL_LINES, nullptr);
}

void DrawTrack(const TrackDrawInputs& in) {
    PrimitiveList lines;
    TrackLines(in, lines);
    if (!lines.Vertices.empty()) Emit(lines, GL_LINES, nullptr);
}

}  // namespace zq
