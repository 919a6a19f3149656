/*
 * Gathers the warning dots and the underground stretches of track as world positions, then draws
 * them with fixed-function GL. DrawClearance fills both lists before it changes any GL state, so a
 * frame with nothing to show returns early. The two collectors append and clear nothing, so the
 * caller passes empty lists.
 */
#include "render/ClearanceDraw.h"

#include <GL/gl.h>

#include <cstddef>

#include "editing/Clearance.h"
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

void DrawClearance(const RenderInputs& in) {
    if (!in.view.ViewClearance || !in.doc.TrackLoaded || !in.doc.TerrainPresent) return;
    std::vector<Vector3D> dots;
    ClearanceDots(in, dots);
    PrimitiveList tunnels;
    TunnelLines(in, tunnels);
    if (dots.empty() && tunnels.Vertices.empty()) return;

    // Covers the switches, colour, point size and line width changed below; no return may come
    // between this and glPopAttrib.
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
    glPopAttrib();
}

}  // namespace zq
