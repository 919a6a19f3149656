#include "render/ClearanceDraw.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstddef>

#include "editing/Clearance.h"
#include "editing/FitTerrain.h"
#include "render/modRender.h"

namespace zq {
namespace {

constexpr float kDotLift = 0.25f;  // keeps a dot clear of the ground it marks

}  // namespace

void ClearanceDots(const RenderInputs& in, std::vector<Vector3D>& dots) {
    const std::vector<uint8_t> flags =
        ClearanceWarningPoints(in.terrain, in.trace, in.view.ClearanceThreshold, kClearanceReach);
    if (flags.empty()) return;
    const int32_t C = in.terrain.PointsX;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        if (!flags[i]) continue;
        // The flags run row by row, C to a row: with C = 5, index 13 is x = 3, z = 2.
        const int32_t x = static_cast<int32_t>(i % static_cast<std::size_t>(C));
        const int32_t z = static_cast<int32_t>(i / static_cast<std::size_t>(C));
        if (!in.mesh.HasPoint(x, z)) continue;
        Vector3D p = in.mesh.Vertex(x, z);
        p.y += kDotLift;
        dots.push_back(p);
    }
}

void TunnelLines(const RenderInputs& in, PrimitiveList& lines) {
    for (const TracedSegment& segment : in.trace.Segments) {
        // Starts anew for each segment, so no line joins one segment's end to the next one's
        // start.
        bool previousUnder = false;
        for (std::size_t j = 0; j < segment.Points.size(); ++j) {
            const Vector3D& p = segment.Points[j].Position;
            double ground = 0.0;
            // A point exactly at ground height, or where GroundHeightAt returns false, counts as
            // above ground.
            const bool under = GroundHeightAt(in.terrain, p.x, p.z, ground) && p.y - ground < 0.0;
            if (j > 0 && (under || previousUnder)) lines.Line(segment.Points[j - 1].Position, p);
            previousUnder = under;
        }
    }
}

Envelope ViewEnvelope(const ViewOptions& v) { return Envelope{v.EnvelopeWidth, v.EnvelopeHeight}; }

void EnvelopeLines(const RenderInputs& in, PrimitiveList& lines) {
    const Envelope e = ViewEnvelope(in.view);
    if (!EnvelopeValid(e)) return;
    const float threshold = in.view.ClearanceThreshold;
    const ClearanceReport r = MeasureEnvelopeClearance(in.terrain, in.trace, e, threshold);
    if (r.Ranges.empty()) return;
    // Where the centre line is close too, its dots say so already: the
    // marks are for the train's edges alone.
    std::size_t k = 0;
    for (const TracedSegment& segment : in.trace.Segments) {
        bool previous = false;
        for (std::size_t j = 0; j < segment.Points.size(); ++j, ++k) {
            const PointClearance& c = r.Samples[k];
            const Vector3D& p = segment.Points[j].Position;
            double ground = 0.0;
            const bool centreClose = GroundHeightAt(in.terrain, p.x, p.z, ground) && p.y - ground < threshold;
            const bool mark = c.HasGround && c.Clearance < threshold && !centreClose;
            if (j > 0 && (mark || previous)) lines.Line(segment.Points[j - 1].Position, p);
            previous = mark;
        }
    }
}

void PortalFrames(const RenderInputs& in, PrimitiveList& lines) {
    PortalSettings s;
    s.Train = ViewEnvelope(in.view);
    if (!PortalSettingsValid(s)) return;
    std::vector<const TracePoint*> order;
    for (const TracedSegment& segment : in.trace.Segments)
        for (const TracePoint& tp : segment.Points) order.push_back(&tp);
    const auto frame = [&](const TracePoint& tp) {
        const float half = s.Train.Width * 0.5f, h = s.Train.Height;
        const float* f = tp.Frame.m;
        const auto at = [&](float x, float y) {
            return Vector3D{tp.Position.x + f[0] * x + f[1] * y, tp.Position.y + f[4] * x + f[5] * y,
                            tp.Position.z + f[8] * x + f[9] * y};
        };
        const Vector3D c[4] = {at(half, 0.0f), at(-half, 0.0f), at(-half, h), at(half, h)};
        for (int i = 0; i < 4; ++i) lines.Line(c[i], c[(i + 1) % 4]);
    };
    for (const TunnelStretch& t : FindTunnels(in.terrain, in.trace, s)) {
        frame(*order[static_cast<std::size_t>(t.First)]);
        if (t.Last != t.First) frame(*order[static_cast<std::size_t>(t.Last)]);
    }
}

void DrawClearance(const RenderInputs& in) {
    if (!in.view.ViewClearance || !in.doc.TrackLoaded || !in.doc.TerrainPresent) return;
    std::vector<Vector3D> dots;
    ClearanceDots(in, dots);
    PrimitiveList tunnels, close, portals;
    TunnelLines(in, tunnels);
    EnvelopeLines(in, close);
    PortalFrames(in, portals);
    if (dots.empty() && tunnels.Vertices.empty() && close.Vertices.empty() && portals.Vertices.empty()) return;

    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POINT_BIT | GL_LINE_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    LoadCameraTransform(in.camera);
    if (!dots.empty()) {
        const EditorColor& c = in.view.ClearanceColour;
        glColor3f(c.r, c.g, c.b);
        glPointSize(5.0f);
        glBegin(GL_POINTS);
        for (const Vector3D& p : dots) glVertex3f(p.x, p.y, p.z);
        glEnd();
    }
    if (!tunnels.Vertices.empty()) {
        // Underground by definition: drawn through the ground.
        glDisable(GL_DEPTH_TEST);
        const EditorColor& c = in.view.TunnelColour;
        glColor3f(c.r, c.g, c.b);
        glLineWidth(3.0f);
        glBegin(GL_LINES);
        for (const Vector3D& p : tunnels.Vertices) glVertex3f(p.x, p.y, p.z);
        glEnd();
    }
    // The close stretches and the portals are drawn through what hides
    // them: a close stretch is often in a cutting, a portal in the hill.
    glDisable(GL_DEPTH_TEST);
    const auto draw = [](const PrimitiveList& lines, const EditorColor& c, float width) {
        if (lines.Vertices.empty()) return;
        glColor3f(c.r, c.g, c.b);
        glLineWidth(width);
        glBegin(GL_LINES);
        for (const Vector3D& p : lines.Vertices) glVertex3f(p.x, p.y, p.z);
        glEnd();
    };
    draw(close, in.view.EnvelopeColour, 3.0f);
    draw(portals, in.view.PortalColour, 2.0f);
    glPopAttrib();
}

}  // namespace zq
